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

// A check box: the flag it edits (the flag's row, options_target.hpp, gives
// the field it shows; the apply writes the flag by it), or, for a box that is
// part of a setting its step writes whole, that part's field.
struct CheckRow {
    OptionsPage page;
    const char* control;
    std::optional<OptionFlag> flag;
    bool OptionsSnapshot::*part = nullptr;
};
extern const std::array<CheckRow, 9> kCheckRows;
// What the box shows of the snapshot.
bool shownChecked(const CheckRow& row, const OptionsSnapshot& s);
// The box that edits the flag; null for a flag without one.
const CheckRow* checkRowOf(OptionFlag flag);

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
