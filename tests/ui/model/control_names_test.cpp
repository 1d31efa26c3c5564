// Every control name a form's model sets is a control of the form's
// description, which both renderers build: a name the model sets but no
// description holds is a state nobody sees. "<group>#<index>" is the state of
// a radio group's item, which both renderers make from the group.
#include <gtest/gtest.h>

#include "core/line_table.hpp"
#include "core/register_table.hpp"
#include "core/symbol_table.hpp"
#include "emulator/validator.hpp"
#include "platform/settings.hpp"
#include "platform/ui.hpp"
#include "tests/support/target/fake_performance_trace.hpp"
#include "tests/support/target/sim_target.hpp"
#include "ui/forms/maintenance_forms.hpp"
#include "ui/forms/memory_forms.hpp"
#include "ui/forms/options_forms.hpp"
#include "ui/forms/performance_forms.hpp"
#include "ui/forms/select_forms.hpp"
#include "ui/forms/status_forms.hpp"
#include "ui/forms/symbol_forms.hpp"
#include "ui/forms/trace_forms.hpp"
#include "ui/model/break_form.hpp"
#include "ui/model/copy_fill_form.hpp"
#include "ui/model/frame_pattern.hpp"
#include "ui/model/generation_chooser.hpp"
#include "ui/model/iap_form.hpp"
#include "ui/model/lpc_config.hpp"
#include "ui/model/options_form.hpp"
#include "ui/model/performance_forms.hpp"
#include "ui/model/save_memory_form.hpp"
#include "ui/model/save_trace_model.hpp"
#include "ui/model/select_form.hpp"
#include "ui/model/status_forms.hpp"
#include "ui/model/symbol_browser.hpp"
#include "ui/model/trace_dialogs.hpp"
#include "ui/model/trace_settings_form.hpp"

namespace tarvex::ui {
namespace {

// The names the model sets that the description lacks.
std::vector<std::string> missing(const FormModel& model, const forms::Form& form) {
    std::vector<std::string> out;
    for (const auto& [name, state] : model.controls()) {
        // Not a control: the frame search's lower part, which its views fold away.
        if (name == "BottomPanel") continue;
        const auto hash = name.find('#');
        const forms::Control* described = form.find(name.substr(0, hash));
        if (!described || (hash != std::string::npos && described->kind != forms::Kind::RadioGroup))
            out.push_back(form.name + ": " + name);
    }
    return out;
}

TEST(ControlNames, TheOptionsPagesAndTheLpcPagesHaveEveryControlTheirModelsSet) {
    RecordingOptionsTarget t;
    t.manufacturerOfProcessor = {{"80C51", "Intel"}, {"DS80C390", "Dallas"}};
    t.entries = {{"80C51", {2, 0}}, {"DS80C390", {10, 1}}};
    platform::MemorySettingsStore store;
    platform::ScriptedMessageBoxes boxes;
    platform::ScopedUi ui{&boxes};
    OptionsFormModel model(t, store);
    model.fill();
    // Every rule once more, so that their controls are set too.
    model.chooseManufacturer(0);
    model.chooseLinkKind(2);
    model.refreshUsb();
    model.chooseGeneration(2);
    const FormModel* pages[] = {&model.preferences, &model.interface, &model.processor,
                                &model.hardware,    &model.banking,   &model.watchdog};
    for (std::size_t i = 0; i < std::size(pages); ++i) {
        EXPECT_EQ(missing(*pages[i], *forms::optionsPages()[i]), std::vector<std::string>{});
        EXPECT_EQ(forms::optionsPages()[i]->name, kOptionsPageNames[i]);
        EXPECT_EQ(forms::optionsPages()[i]->caption, kOptionsPageCaptions[i]);
    }
    EXPECT_EQ(missing(model, forms::optionsForm()), std::vector<std::string>{});

    LpcConfigModel lpc(store);
    forms::Form lpcForm = forms::lpcConfigForm();
    for (const forms::Form* page : {&forms::lpcUcfg1Page(), &forms::lpcPartConfigPage()}) {
        // A page's name is the tab that shows it.
        lpcForm.controls.push_back(forms::Control{forms::Kind::Label, page->name, "", 0, 0, 0, 0});
        lpcForm.controls.insert(lpcForm.controls.end(), page->controls.begin(), page->controls.end());
    }
    EXPECT_EQ(missing(lpc, lpcForm), std::vector<std::string>{});
}

// Every other form of the driver, each over a model in a state that sets
// its controls.
TEST(ControlNames, EveryOtherFormHasEveryControlItsModelSets) {
    platform::MemorySettingsStore store;
    platform::ScriptedMessageBoxes boxes;
    platform::ScopedUi ui{&boxes};
    int forms = 0;
    const auto check = [&forms](const FormModel& model, const forms::Form& form) {
        ++forms;
        EXPECT_EQ(missing(model, form), std::vector<std::string>{}) << form.name;
        EXPECT_FALSE(model.controls().empty()) << form.name;
    };

    TSymboltabelle symbols;
    DialogTables tables;
    tables.symbols = &symbols;
    tables.systemMode = true;
    {
        CopyFillFormModel model(tables, store);
        for (TCFAufgabe task : {cfKopieren, cfEpromKopieren, cfFuellen}) model.SetAufgabe(task);
        check(model, forms::copyFillForm());
    }
    {
        SaveMemoryFormModel model(tables, store, "/objects");
        check(model, forms::saveMemoryForm());
    }

    test::SimTarget target;
    target.start();
    TSelectWiring wiring{*target.emu, *target.banking, *target.spaces, target.options, target.notifier};
    TSelectTabelle live(wiring);
    live.InitEmulStart();
    TKdoSelectTabelle offline(wiring);
    offline.CopyFrom(live);
    {
        BasicBreakFormModel basic(store);
        MapFormModel map(store);
        BreakFormModel breaks(store, nullptr);
        TraceSettingsFormModel trace(store);
        for (SelectFormModel* model : std::initializer_list<SelectFormModel*>{&basic, &map, &breaks, &trace})
            model->SetSettings(&offline);
        check(basic, forms::basicBreakForm());
        check(map, forms::mapForm());
        check(breaks, forms::breakForm());
        check(trace, forms::traceSettingsForm());
    }
    {
        test::FakePerformanceTrace trace;
        TPerformance perf(std::make_unique<TVokWinValidator>(&symbols, nullptr, nullptr, nullptr),
                          TPerformanceWiring{&trace});
        PerfDefineModel define(tables, store, perfSettingsOf(perf, 131072));
        check(define, forms::performanceDefineForm());
        PerfAnalyseModel analyse(store, nullptr, &trace);
        check(analyse, forms::performanceAnalyseForm());
    }
    {
        TZeilennummertabelle lines{symbols};
        TRegisterTabelle registers;
        SymbolBrowserModel model(SymbolBrowserSources{&symbols, &lines, &registers, true}, store);
        check(model, forms::symbolBrowserForm());
    }
    {
        SaveTraceModel save(store, "/tmp");
        check(save, forms::saveTraceForm());
        TraceColumnsModel columns(store, tdMixedMode);
        check(columns, forms::traceColumnsForm());
        GotoModel go(store, GotoBanking{3, -1, 15});
        check(go, forms::gotoForm());
        TVokWinValidator validator(nullptr, nullptr, nullptr, nullptr);
        FramePatternModel search(store, validator);
        check(search, forms::frameSearchForm());
    }
    {
        GenerationChooserModel chooser;
        check(chooser, forms::generationChooserForm());
        for (int form = 0; form < 3; ++form) {
            IapFormModel iap(form, *target.emu, store);
            check(iap, forms::iapForm());
        }
    }
    {
        LoadStatusModel load;
        check(load, forms::loadStatusForm());
        SaveStatusModel save;
        check(save, forms::saveStatusForm());
        StopErrorModel stop;
        check(stop, forms::stopErrorForm());
    }
    // With the options and LPC pages above, and the error and notice forms
    // (a message and its buttons, set by no model), all 30.
    EXPECT_EQ(forms, 20);
}

}  // namespace
}  // namespace tarvex::ui
