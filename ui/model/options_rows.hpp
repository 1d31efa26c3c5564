#pragma once
// What the parts of the options form share: the plain settings as rows, each
// declared once with its page, its control, the components' value it shows
// and the step of the apply that writes it back; and the few names of the
// frame.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "ui/model/options_form.hpp"

namespace tarvex::ui::options {

inline constexpr unsigned kExclamation = 0x30, kErrorIcon = 0x10;
inline constexpr const char* kTabs = "PageControl";

// The state of one item of a radio group: "<group>#<index>".
std::string item(const char* group, int index);
std::string addressText(std::uint16_t address);

// A check box that shows one flag of the components and, where a step of the
// apply is named, is written back as its flag in that step; the others are
// written with the rest of their step.
struct CheckRow {
    OptionsPage page;
    const char* control;
    bool OptionsSnapshot::*value;
    OptionFlag flag;
    const char* step;
};
extern const std::array<CheckRow, 9> kCheckRows;

// An edit whose text is checked when it is left: its page and the check of
// its text; none where only a rule of the form judges it (the SFR port
// against the processor's group) or nothing does (the boot loader's file).
// The banked area's end is also checked against its start.
struct EditRow {
    OptionsPage page;
    const char* control;
    std::optional<OptionsEdit> check;
};
extern const std::array<EditRow, 16> kEditRows;
// Null for a control that is no such edit.
const EditRow* editRow(const std::string& control);

}  // namespace tarvex::ui::options
