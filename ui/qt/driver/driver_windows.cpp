#include "ui/qt/driver/driver_windows.hpp"

#include <QApplication>

#include "emulator/emulator.hpp"
#include "host/agdi_object.hpp"
#include "ui/model/driver_session.hpp"
#include "ui/model/trace_window.hpp"
#include "ui/model/window_routing.hpp"
#include "ui/qt/driver/copy_fill.hpp"
#include "ui/qt/driver/generation_chooser.hpp"
#include "ui/qt/driver/options.hpp"
#include "ui/qt/driver/performance.hpp"
#include "ui/qt/driver/save_memory.hpp"
#include "ui/qt/driver/select.hpp"
#include "ui/qt/driver/symbol_browser.hpp"
#include "ui/qt/driver/trace_dialogs.hpp"
#include "ui/qt/driver/trace_window.hpp"
#include "ui/qt/platform_ui.hpp"
#include "ui/qt/status_forms.hpp"

namespace tarvex::ui::qt {

namespace {

QWidget* dialogParent() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

// Shows the dialog modally; true for OK.
template <typename Dialog, typename Model>
bool accepted(Model& model, platform::SettingsStore& store) {
    Dialog dialog(model, store, dialogParent());
    return dialog.exec() == QDialog::Accepted;
}

// The menu's forms, modal over the active window.
class QtMenuForms final : public MenuForms {
public:
    explicit QtMenuForms(platform::SettingsStore& store) : store_(store) {}
    bool copyFill(CopyFillFormModel& model) override { return accepted<CopyFillDialog>(model, store_); }
    bool saveMemory(SaveMemoryFormModel& model) override { return accepted<SaveMemoryDialog>(model, store_); }
    bool map(MapFormModel& model) override { return accepted<MapDialog>(model, store_); }
    bool basicBreak(BasicBreakFormModel& model) override { return accepted<BasicBreakDialog>(model, store_); }
    bool breaks(BreakFormModel& model) override { return accepted<BreakSettingsDialog>(model, store_); }
    bool traceSettings(TraceSettingsFormModel& model) override {
        return accepted<TraceSettingsDialog>(model, store_);
    }
    bool saveTrace(SaveTraceModel& model) override { return accepted<SaveTraceDialog>(model, store_); }
    bool performanceDefinitions(PerfDefineModel& model) override {
        return accepted<PerformanceDefineDialog>(model, store_);
    }
    bool performanceAnalysis(PerfAnalyseModel& model) override {
        PerformanceAnalyseDialog dialog(model, dialogParent());
        return dialog.exec() == QDialog::Accepted;
    }
    std::unique_ptr<platform::BusyCursor> busyCursor() override { return std::make_unique<QtBusyCursor>(); }

private:
    platform::SettingsStore& store_;
};

}  // namespace

struct QtDriverWindows::State : TraceWindowSlot<TraceWindow> {};

QtDriverWindows::QtDriverWindows(platform::SettingsStore& store)
    : DriverWindowsBase(store), state_(std::make_unique<State>()) {
    menuForms_ = std::make_unique<QtMenuForms>(store);
    attachment_ = std::make_unique<DriverAttachment>([this](TAgdiObject& object) {
        SessionForms forms;
        forms.picker = std::make_unique<QtSymbolPicker>(symbolSourcesOf(object), store_);
        forms.maintenance = std::make_unique<QtMaintenanceForms>(&object.Emulator(), store_);
        if (!loadStatus_) loadStatus_ = std::make_unique<LoadStatusForm>();
        if (!saveStatus_) saveStatus_ = std::make_unique<SaveStatusForm>();
        forms.loadStatus = loadStatus_.get();
        forms.saveStatus = saveStatus_.get();
        return forms;
    });
}

platform::StopErrorForm* QtDriverWindows::stopErrorForm() {
    if (!stopError_) stopError_ = std::make_unique<StopErrorForm>();
    return stopError_.get();
}

QtDriverWindows::~QtDriverWindows() {
    // The session's forms go before the windows that own them.
    attachment_.reset();
}

TraceWindow* QtDriverWindows::traceWindow() const {
    return state_->open();
}

ITraceWindowSlot& QtDriverWindows::traceSlot() const { return *state_; }

void* QtDriverWindows::raiseTraceWindow() {
    TraceWindow* w = state_->open();
    w->raise();
    w->activateWindow();
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(w->winId()));
}

void* QtDriverWindows::openTraceWindow(ITraceSource& source, void* activeWindowVar) {
    // The reading dialog first: making the model reads the trace already.
    auto reading = std::make_unique<ReadingTraceDialog>();
    auto model = makeTraceWindowModel(*object_, source, activeWindowVar, reading.get(), store_);
    TraceWindow& w =
        state_->set(std::make_unique<TraceWindow>(std::move(model), store_, nullptr, std::move(reading)));
    w.show();
    w.rowsChanged();
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(w.winId()));
}

bool QtDriverWindows::runOptionsDialog(IOptionsTarget& target) { return qt::runOptionsDialog(target, store_); }

}  // namespace tarvex::ui::qt
