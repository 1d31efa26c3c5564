#pragma once
// What the parts of the select table share: the refusals more than one part
// raises and the register codes of a cycle mode and of a break mode. Only
// the select table's own sources include it.
#include <cstdint>
#include <string>

#include "core/errors.hpp"
#include "core/messages.hpp"
#include "emulator/debug/select_table.hpp"

namespace tarvex::select_detail {

inline constexpr int kMsgValueNotValid = 211, kMsgAccessDenied = 272;

[[noreturn]] inline void accessDenied() { throw ESelectError(std::string(LoadStr(kMsgAccessDenied))); }
[[noreturn]] inline void valueNotValid(const char* what) { throw ESelectError(FmtLoadStr(kMsgValueNotValid, what)); }

inline int cycleCode(int mode) {
    static constexpr std::uint8_t codes[6] = {5, 6, 4, 1, 2, 3};
    return mode >= 0 && mode <= 5 ? codes[mode] : 7;
}

inline std::uint8_t breakModeCode(int mode) {
    switch (mode) {
        case bmBreak2: return 1;
        case bmBreak1orBreak2: return 2;
        case bmBreak1andBreak2: return 3;
        case bmBreak1nachBreak2: return 4;
        case bmBreak2nachBreak1: return 5;
        case bmKeinBreak: return 7;
        case bmHllSingleStep: return 6;
        default: return 0;  // bmBreak1, bmLogicProbes, bmTraceOverflow
    }
}

}  // namespace tarvex::select_detail
