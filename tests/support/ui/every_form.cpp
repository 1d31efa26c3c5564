#include "tests/support/ui/every_form.hpp"

#include "ui/forms/maintenance_forms.hpp"
#include "ui/forms/memory_forms.hpp"
#include "ui/forms/options_forms.hpp"
#include "ui/forms/performance_forms.hpp"
#include "ui/forms/select_forms.hpp"
#include "ui/forms/status_forms.hpp"
#include "ui/forms/symbol_forms.hpp"
#include "ui/forms/trace_forms.hpp"

namespace tarvex::test {

std::vector<const ui::forms::Form*> everyForm() {
    using namespace ui::forms;
    return {&generationChooserForm(),   &iapForm(),
            &copyFillForm(),            &saveMemoryForm(),
            &optionsForm(),             &optionsPreferencesPage(),
            &optionsInterfacePage(),    &optionsProcessorPage(),
            &optionsHardwarePage(),     &optionsBankingPage(),
            &optionsWatchdogPage(),     &lpcConfigForm(),
            &lpcUcfg1Page(),            &lpcPartConfigPage(),
            &performanceDefineForm(),   &performanceAnalyseForm(),
            &basicBreakForm(),          &mapForm(),
            &breakForm(),               &traceSettingsForm(),
            &errorForm(),               &noticeForm(),
            &readingTraceForm(),        &loadStatusForm(),
            &saveStatusForm(),          &stopErrorForm(),
            &symbolBrowserForm(),       &saveTraceForm(),
            &traceColumnsForm(),        &gotoForm(),
            &frameSearchForm()};
}

namespace {

// The first radio button of the box a radio button sits in: the buttons of
// one box are one choice, which the keys treat as one. Null for any other
// control.
const ui::forms::Control* runOf(const ui::forms::Form& form, const ui::forms::Control& c) {
    if (c.kind != ui::forms::Kind::RadioButton) return nullptr;
    for (const auto& other : form.controls)
        if (other.kind == ui::forms::Kind::RadioButton && other.group == c.group) return &other;
    return &c;
}

}  // namespace

ui::FormModel bareModel(const ui::forms::Form& form) {
    ui::FormModel model;
    for (const auto& c : form.controls) {
        if (c.kind == ui::forms::Kind::RadioGroup) model.setItems(c.name, {"one", "two", "three"}, 0);
        // A box's radio buttons have their choice, as every model gives one.
        if (runOf(form, c) == &c) model.setChecked(c.name, true);
    }
    return model;
}

std::string stopOf(const ui::forms::Form& form, const std::string& name) {
    const ui::forms::Control* c = form.find(name);
    const ui::forms::Control* first = c ? runOf(form, *c) : nullptr;
    return first ? first->name : name;
}

std::vector<std::string> tabStops(const ui::forms::Form& form) {
    std::vector<std::string> stops;
    for (const auto& c : form.controls) {
        switch (c.kind) {
            case ui::forms::Kind::Label:
            case ui::forms::Kind::GroupBox:
            case ui::forms::Kind::Custom: continue;
            case ui::forms::Kind::ListBox:
                if (c.flags & ui::forms::NoSelection) continue;
                break;
            default: break;
        }
        if (const auto* first = runOf(form, c); first && first != &c) continue;
        stops.push_back(c.name);
    }
    return stops;
}

std::vector<std::string> tabWalk(const ui::forms::Form& form, const std::function<void(const std::string&)>& focusFirst,
                                 const std::function<void()>& tab, const std::function<std::string()>& focused) {
    const auto stops = tabStops(form);
    if (stops.empty()) return {};
    focusFirst(stops.front());
    std::vector<std::string> walk{stopOf(form, focused())};
    // Round to the first stop again; a toolkit may stop at every radio
    // button, but never this often.
    for (std::size_t step = 0; step < 8 * stops.size() + 8; ++step) {
        tab();
        const std::string now = stopOf(form, focused());
        if (now == stops.front() && walk.back() != now) break;
        walk.push_back(now);
    }
    return collapsed(walk);
}

std::vector<std::string> collapsed(const std::vector<std::string>& walk) {
    std::vector<std::string> out;
    for (const auto& name : walk)
        if (out.empty() || out.back() != name) out.push_back(name);
    return out;
}

}  // namespace tarvex::test
