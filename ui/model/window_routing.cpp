#include "ui/model/window_routing.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "emulator/debug/kdo_select_table.hpp"
#include "emulator/debug/performance.hpp"
#include "emulator/debug/trace_board.hpp"
#include "host/agdi_object.hpp"
#include "host/agdi_records.hpp"
#include "host/command.hpp"
#include "host/options.hpp"
#include "host/run_port.hpp"
#include "platform/clock.hpp"
#include "ui/model/break_form.hpp"
#include "ui/model/copy_fill_form.hpp"
#include "ui/model/performance_forms.hpp"
#include "ui/model/save_memory_form.hpp"
#include "ui/model/save_trace_model.hpp"
#include "ui/model/select_form.hpp"
#include "ui/model/symbol_browser.hpp"
#include "ui/model/trace_settings_form.hpp"

namespace tarvex::ui {

namespace {

// The trace board's frames when the object has no board of its own: the
// smallest trace memory.
constexpr std::uint32_t kDefaultTraceCapacity = 32768;

// What one menu dialog's way works on. The offline select table a select
// form edits lives as long as the way.
struct Route {
    TAgdiObject& object;
    MenuForms& forms;
    platform::SettingsStore& store;
    // Answers as the build without windows does, under the menu's caption.
    std::function<void()> fallback;
    std::unique_ptr<TKdoSelectTabelle> offline;
};

// ------------------------------------------------------------ the models

template <TCFAufgabe task>
std::unique_ptr<CopyFillFormModel> copyFill(Route& r) {
    auto model = std::make_unique<CopyFillFormModel>(tablesOf(r.object), r.store);
    model->SetAufgabe(task);
    return model;
}

std::unique_ptr<SaveMemoryFormModel> saveMemory(Route& r) {
    return std::make_unique<SaveMemoryFormModel>(tablesOf(r.object), r.store, r.object.Options().ObjectDirName());
}

std::unique_ptr<SaveTraceModel> saveTrace(Route& r) {
    return std::make_unique<SaveTraceModel>(r.store, r.object.Options().ObjectDirName());
}

// A select form edits a copy of the object's table; its chain sends the
// difference.
template <typename Model, typename... Args>
std::unique_ptr<Model> onOfflineTable(Route& r, Args&&... args) {
    r.offline = r.object.OfflineSelectTable();
    auto model = std::make_unique<Model>(r.store, std::forward<Args>(args)...);
    model->SetSettings(r.offline.get());
    return model;
}

std::unique_ptr<MapFormModel> map(Route& r) {
    // Refused with code banking on, or without external data to map; the
    // model shows why.
    if (!MapFormModel::MayOpen(&r.object.Banking(), r.object.SelectTable())) return nullptr;
    return onOfflineTable<MapFormModel>(r);
}

std::unique_ptr<BasicBreakFormModel> basicBreak(Route& r) { return onOfflineTable<BasicBreakFormModel>(r); }

std::unique_ptr<BreakFormModel> breaks(Route& r) {
    // The full dialog is offered with a trace board: its trigger hardware
    // drives the logic probes and the trace overflow.
    return onOfflineTable<BreakFormModel>(r, r.object.TracePlatine());
}

std::unique_ptr<TraceSettingsFormModel> traceSettings(Route& r) { return onOfflineTable<TraceSettingsFormModel>(r); }

// The definitions on a copy of the measurement's ranges. Without a
// measurement the build without windows answers.
std::unique_ptr<PerfDefineModel> performanceDefinitions(Route& r) {
    TPerformance* perf = r.object.Performance();
    if (!perf) {
        r.fallback();
        return nullptr;
    }
    const IPerformanceTrace* trace = r.object.PerformanceTrace();
    const auto capacity =
        trace ? static_cast<std::uint32_t>(std::max(trace->capacity(), 1)) : kDefaultTraceCapacity;
    auto model = std::make_unique<PerfDefineModel>(tablesOf(r.object), r.store, perfSettingsOf(*perf, capacity));
    model->SetDefinitionen(perf->Definitionen());
    return model;
}

// The measurement's result, worked out under the busy cursor.
std::unique_ptr<PerfAnalyseModel> performanceAnalysis(Route& r) {
    if (!r.object.Performance()) {
        r.fallback();
        return nullptr;
    }
    auto model =
        std::make_unique<PerfAnalyseModel>(r.store, r.object.DialogContext().banking, r.object.PerformanceTrace());
    const auto busy = r.forms.busyCursor();
    model->SetErgebnis(r.object.PerformanceErgebnis(busy.get()));
    return model;
}

// ------------------------------------------------------- what OK starts

// The closed form's command runs; with `refresh` the IDE redraws its views
// after it, for a command that changed memory.
template <typename Model, bool refresh>
void runCommand(Route& r, Model& model) {
    auto command = model.commandAfterOk();
    if (!command) return;
    if (refresh) r.object.SetRefreshPending(true);
    r.object.RunMenuCommand(std::move(command));
}

// The measurement takes the list, the frame count, the time base and the
// mode (switching on may raise the first range's conversion error).
void applyDefinitions(Route& r, PerfDefineModel& model) { model.ApplyTo(*r.object.Performance()); }

void nothing(Route&, PerfAnalyseModel&) {}

// ------------------------------------------------------------- the table

// One menu dialog: its model made on the object (none: it does not open),
// the form that shows it, and what follows its OK.
template <typename Model, std::unique_ptr<Model> (*make)(Route&), bool (MenuForms::*show)(Model&),
          void (*afterOk)(Route&, Model&)>
void way(Route& r) {
    const std::unique_ptr<Model> model = make(r);
    if (model && (r.forms.*show)(*model)) afterOk(r, *model);
}

struct MenuRoute {
    MenuDialog dialog;
    void (*run)(Route&);
};

// clang-format off
constexpr MenuRoute kRoutes[] = {
    {MenuDialog::Fill, way<CopyFillFormModel, copyFill<cfFuellen>, &MenuForms::copyFill,
                           runCommand<CopyFillFormModel, true>>},
    {MenuDialog::Copy, way<CopyFillFormModel, copyFill<cfKopieren>, &MenuForms::copyFill,
                           runCommand<CopyFillFormModel, true>>},
    {MenuDialog::SaveMemory, way<SaveMemoryFormModel, saveMemory, &MenuForms::saveMemory,
                                 runCommand<SaveMemoryFormModel, false>>},
    {MenuDialog::Map, way<MapFormModel, map, &MenuForms::map, runCommand<MapFormModel, true>>},
    {MenuDialog::BasicBreak, way<BasicBreakFormModel, basicBreak, &MenuForms::basicBreak,
                                 runCommand<BasicBreakFormModel, false>>},
    {MenuDialog::Break, way<BreakFormModel, breaks, &MenuForms::breaks, runCommand<BreakFormModel, false>>},
    {MenuDialog::TraceSettings, way<TraceSettingsFormModel, traceSettings, &MenuForms::traceSettings,
                                    runCommand<TraceSettingsFormModel, false>>},
    // The command runs the export under the save-status form, whose Cancel
    // ends it with the lines so far kept.
    {MenuDialog::SaveTrace, way<SaveTraceModel, saveTrace, &MenuForms::saveTrace,
                                runCommand<SaveTraceModel, false>>},
    {MenuDialog::PerformanceDefinitions, way<PerfDefineModel, performanceDefinitions,
                                             &MenuForms::performanceDefinitions, applyDefinitions>},
    {MenuDialog::PerformanceAnalysis, way<PerfAnalyseModel, performanceAnalysis, &MenuForms::performanceAnalysis,
                                          nothing>},
};
// clang-format on

}  // namespace

DialogTables tablesOf(TAgdiObject& object) {
    DialogTables tables;
    tables.symbols = &object.Symbols();
    tables.lines = &object.Lines();
    tables.registers = object.Registers();
    tables.trace = object.TracePlatine();
    tables.context = object.DialogContext();
    tables.systemMode = object.Options().SystemMode();
    return tables;
}

void runMenuDialog(TAgdiObject* object, MenuDialog which, const std::string& caption, MenuForms& forms,
                   platform::SettingsStore& store, IDriverWindows& fallback) {
    const auto answer = [&] { fallback.RunMenuDialog(which, caption); };
    const auto row = std::find_if(std::begin(kRoutes), std::end(kRoutes),
                                  [which](const MenuRoute& r) { return r.dialog == which; });
    if (!object || row == std::end(kRoutes)) return answer();
    Route route{*object, forms, store, answer, nullptr};
    row->run(route);
}

std::function<SymbolBrowserSources()> symbolSourcesOf(TAgdiObject& object) {
    return [&object] {
        return SymbolBrowserSources{&object.Symbols(), &object.Lines(), object.Registers(),
                                    object.Options().SystemMode()};
    };
}

TTracePlatine* traceBoardOf(TAgdiObject* object) { return object ? object->TracePlatine() : nullptr; }

void stopFlyingTrace(TAgdiObject& object) {
    if (IRunControl* run = object.RunControl(); run && run->FlyingTrace()) run->SetFlyingTrace(false);
}

std::unique_ptr<TraceWindowModel> makeTraceWindowModel(TAgdiObject& object, ITraceSource& source,
                                                       void* activeWindowVar, TraceReadingDialog* reading,
                                                       platform::SettingsStore& store) {
    TraceContext context;
    context.lines = &object.Lines();
    context.symbols = &object.Symbols();
    context.select = object.Commands().selectTable;
    context.sourceFile = traceSourceFile(object.Symbols(), object.Options());
    context.clock = &platform::systemClock();
    context.reading = reading;
    TraceWindowHost host;
    // The IDE's variable holds a window handle: one pointer wide.
    host.activeWindowSlot = static_cast<std::uintptr_t*>(activeWindowVar);
    TAgdiObject* o = &object;
    host.dialogClosed = [o](int tag) { o->SendDialogClosed(static_cast<std::uint32_t>(tag)); };
    host.runState = [o]() -> std::pair<bool, bool> {
        IRunControl* run = o->RunControl();
        return {run && run->IsRunning(), run && run->FlyingTrace()};
    };
    host.stopFlyingTrace = [o] { stopFlyingTrace(*o); };
    return std::make_unique<TraceWindowModel>(source, context, store, std::move(host));
}

bool notifyTraceWindow(TraceWindowModel& model, std::uint32_t id, std::uint32_t code) {
    if (id != agdi::code::NotifyId) return false;
    model.notify(static_cast<int>(code));
    return true;
}

bool queryTraceWindow(TraceWindowModel& model, TAgdiObject* object, std::uint32_t message, std::uintptr_t wParam) {
    if (message != agdi::code::TraceWindowId || wParam != 4) return false;
    IRunControl* run = object ? object->RunControl() : nullptr;
    model.setRunState(run && run->IsRunning(), run && run->FlyingTrace());
    return true;
}

}  // namespace tarvex::ui
