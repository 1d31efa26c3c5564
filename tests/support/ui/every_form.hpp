#pragma once
// Every form the driver describes, with what a renderer's test needs to read
// one bare: a model that gives each radio group its items, and the controls
// the keyboard reaches, in the order the Tab key is to visit them.
#include <functional>
#include <string>
#include <vector>

#include "ui/forms/form_description.hpp"
#include "ui/model/form_model.hpp"

namespace tarvex::test {

// The forms and pages of ui/forms/, each on its own.
std::vector<const ui::forms::Form*> everyForm();

// A model that leaves every control as the description draws it, gives
// each radio group three items and checks the first radio button of each
// box.
ui::FormModel bareModel(const ui::forms::Form& form);

// The controls the Tab key is to visit, in the description's order: every
// control the user can work, a radio group and the radio buttons of one box
// each as one choice (named by its first button; a toolkit may stop at each
// of its buttons), a list that only shows its lines and the places a view
// fills with its own widget not at all.
std::vector<std::string> tabStops(const ui::forms::Form& form);
// The stop a control's focus counts as: its own name, or the first radio
// button of its box.
std::string stopOf(const ui::forms::Form& form, const std::string& name);

// The stops the Tab key visits from the form's first stop round to it
// again: `focusFirst` focuses that control, `tab` presses the key once,
// `focused` names the control with the focus (a radio item its group's).
std::vector<std::string> tabWalk(const ui::forms::Form& form, const std::function<void(const std::string&)>& focusFirst,
                                 const std::function<void()>& tab, const std::function<std::string()>& focused);

// The names of a walk, one per control: a control entered twice in a row
// (a radio group's items, a combo box and its edit) counts once.
std::vector<std::string> collapsed(const std::vector<std::string>& walk);

}  // namespace tarvex::test
