#include "ui/win32/driver/driver_windows.hpp"

#include <functional>

#include "emulator/emulator.hpp"
#include "host/agdi_object.hpp"
#include "ui/model/driver_session.hpp"
#include "ui/model/window_routing.hpp"
#include "ui/win32/driver/copy_fill.hpp"
#include "ui/win32/driver/dialog_runner.hpp"
#include "ui/win32/driver/maintenance.hpp"
#include "ui/win32/driver/options.hpp"
#include "ui/win32/driver/performance.hpp"
#include "ui/win32/driver/save_memory.hpp"
#include "ui/win32/driver/select.hpp"
#include "ui/win32/driver/symbol_browser.hpp"
#include "ui/win32/driver/trace_dialogs.hpp"
#include "ui/win32/stop_error.hpp"
#include "ui/win32/platform_ui.hpp"

namespace tarvex::ui::win32 {

namespace {

// The menu's forms, modal over the IDE's window of the moment.
class Win32MenuForms final : public MenuForms {
public:
    Win32MenuForms(platform::SettingsStore& store, std::function<HWND()> owner)
        : store_(store), owner_(std::move(owner)) {}
    bool copyFill(CopyFillFormModel& model) override { return runCopyFillDialog(model, store_, owner_()); }
    bool saveMemory(SaveMemoryFormModel& model) override { return runSaveMemoryDialog(model, store_, owner_()); }
    bool map(MapFormModel& model) override { return select(model); }
    bool basicBreak(BasicBreakFormModel& model) override { return select(model); }
    bool breaks(BreakFormModel& model) override { return select(model); }
    bool traceSettings(TraceSettingsFormModel& model) override { return select(model); }
    bool saveTrace(SaveTraceModel& model) override { return runSaveTraceDialog(model, store_, owner_()); }
    bool performanceDefinitions(PerfDefineModel& model) override {
        PerformanceDefineWin32 view(model, store_, owner_());
        return runDialog(view.form(), model) == IDOK;
    }
    bool performanceAnalysis(PerfAnalyseModel& model) override {
        PerformanceAnalyseWin32 view(model, owner_());
        return runDialog(view.form(), model) == IDOK;
    }
    std::unique_ptr<platform::BusyCursor> busyCursor() override { return std::make_unique<Win32BusyCursor>(); }

private:
    template <typename Model>
    bool select(Model& model) {
        SelectWin32 view(model, store_, owner_());
        return runSelectDialog(view, model);
    }

    platform::SettingsStore& store_;
    std::function<HWND()> owner_;
};

}  // namespace

struct Win32DriverWindows::TraceState : TraceWindowSlot<Win32TraceWindow> {};

Win32DriverWindows::Win32DriverWindows(platform::SettingsStore& store)
    : DriverWindowsBase(store), trace_(std::make_unique<TraceState>()) {
    menuForms_ = std::make_unique<Win32MenuForms>(store, [this] { return ownerOf(object_->HostWindow()); });
    attachment_ = std::make_unique<DriverAttachment>([this](TAgdiObject& object) {
        SessionForms forms;
        // The IDE's window of the moment owns them.
        auto owner = [&object] { return ownerOf(object.HostWindow()); };
        forms.picker = std::make_unique<Win32SymbolPicker>(symbolSourcesOf(object), owner, store_);
        forms.maintenance = std::make_unique<Win32MaintenanceForms>(owner, &object.Emulator(), store_);
        return forms;
    });
}

Win32DriverWindows::~Win32DriverWindows() {
    // The window reads the object's board and ends its on-the-fly trace.
    FreeTraceWindow();
    attachment_.reset();
}

platform::StopErrorForm* Win32DriverWindows::stopErrorForm() {
    if (!stopError_) stopError_ = std::make_unique<Win32StopErrorForm>();
    return stopError_.get();
}

bool Win32DriverWindows::runOptionsDialog(IOptionsTarget& target) {
    return win32::runOptionsDialog(target, store_, ownerOf(object_->HostWindow()));
}

Win32TraceWindow* Win32DriverWindows::traceWindow() const { return trace_->open(); }

ITraceWindowSlot& Win32DriverWindows::traceSlot() const { return *trace_; }

void* Win32DriverWindows::raiseTraceWindow() {
    Win32TraceWindow* w = trace_->open();
    ShowWindow(w->handle(), SW_SHOW);
    SetForegroundWindow(w->handle());
    return w->handle();
}

void* Win32DriverWindows::openTraceWindow(ITraceSource& source, void* activeWindowVar) {
    // The reading dialog first: making the model reads the trace already.
    // Until its trace window stands it holds the IDE's window.
    const HWND owner = ownerOf(object_->HostWindow());
    auto reading = std::make_unique<ReadingTraceWin32>(owner);
    auto model = makeTraceWindowModel(*object_, source, activeWindowVar, reading.get(), store_);
    Win32TraceWindow& w = trace_->set(
        std::make_unique<Win32TraceWindow>(std::move(model), store_, owner, nullptr, std::move(reading)));
    // Destroyed with the IDE's window before anyone closed it: the
    // on-the-fly trace ends as it does when the window is freed.
    w.onDestroyed = [object = object_] { stopFlyingTrace(*object); };
    w.show();
    return w.handle();
}

}  // namespace tarvex::ui::win32
