// The cycle modes of the channels, the break mode, and the break counters
// with the limits they set each other.
#include "core/errors.hpp"
#include "emulator/debug/select_table_internal.hpp"
#include "emulator/trace_info.hpp"

namespace tarvex {

using namespace select_detail;

// ---------------------------------------------------------------- modes

int TSelectTabelle::GetSelectMode(int kind) const {
    kind = modeChannel(kind);
    if (kind < 0) accessDenied();
    const int mode = StoredSelectMode(kind);
    return mode == select_mode::Channel1Taken ? savedChannel1Mode_ : mode;
}

void TSelectTabelle::SetSelectMode(int kind, int mode) {
    const int channel = modeChannel(kind);
    checkSelectMode(channel, mode);
    // The ranges of a channel lie in the space of its mode: moved between
    // code and data they would stay on the planes of the old space, where
    // neither the list nor a later clear reaches them. They leave board and
    // list; the new space starts empty.
    // The IDE's breakpoints stay theirs: back in a code mode, the board
    // holds them again.
    const bool toCode = mode <= select_mode::Program;
    const bool moves = mode <= select_mode::ReadWrite && toCode != codeMode(channel);
    if (moves) dropRanges(channel);
    storeSelectMode(channel, mode);
    if (moves && toCode && hasHostBreaks(channel)) {
        transmitList(channel);
        listChanged(channel);
    }
}

void TSelectTabelle::checkSelectMode(int kind, int mode) const {
    if (kind < 0 || mode < 0 || mode > select_mode::Unused) accessDenied();
    if (mode == select_mode::Channel1Taken && kind != select_kind::Break1) accessDenied();
    if (HasSelectRole(kind, SelectRole::Trace) && mode >= select_mode::Channel1Taken) accessDenied();
    if (kind == select_kind::Filter1 && mode >= select_mode::Read) accessDenied();
}

void TSelectTabelle::dropRanges(int kind) {
    TSelectList& target = list(kind);
    if (BoardRanges(kind).empty()) return;
    clearBoardSpace(kind);
    if (!target.Empty()) {
        target.Clear();
        target.SetChanged(true);
    }
    listChanged(kind);
}

void TSelectTabelle::storeSelectMode(int kind, int mode) {
    checkSelectMode(kind, mode);
    if (kind == select_kind::Break1 && BreakModeTakesChannel1(breakMode_) && mode != select_mode::Channel1Taken) {
        if (mode != select_mode::Unused) savedChannel1Mode_ = static_cast<std::uint8_t>(mode);
        return;
    }
    const auto before = registers_;
    const int old = StoredSelectMode(kind);
    if (HasSelectRole(kind, SelectRole::Break)) {
        auto& r = registers_[static_cast<std::size_t>(ChannelIndex(kind))];
        r = static_cast<std::uint8_t>((r & ~7) | cycleCode(mode));
    } else if (mode >= select_mode::Read) {
        if (kind == select_kind::Filter2) {
            static constexpr std::uint8_t bits[3] = {0x02, 0x01, 0x03};
            registers_[11] = static_cast<std::uint8_t>((registers_[11] & ~0x03) | bits[mode - 3]);
        } else {
            static constexpr std::uint8_t bits[3] = {0x20, 0x10, 0x30};
            registers_[11] = static_cast<std::uint8_t>((registers_[11] & ~0x30) | bits[mode - 3]);
        }
    } else {
        static constexpr std::uint8_t codes[3] = {1, 2, 0};
        const bool system = trace_ != nullptr && trace_->systemMode();
        registers_[12] = static_cast<std::uint8_t>((registers_[12] & ~0x03) | (system ? 3 : codes[mode]));
        if (kind != select_kind::Filter1) {
            registers_[11] = static_cast<std::uint8_t>(registers_[11] & (kind == select_kind::Filter2 ? ~0x03 : ~0x30));
            StoreSelectMode(select_kind::Filter1, mode);
        }
    }
    if (kind == select_kind::Break1 && mode == select_mode::Channel1Taken && old != select_mode::Channel1Taken)
        savedChannel1Mode_ = static_cast<std::uint8_t>(old);
    if (mode != select_mode::Unused) StoreSelectMode(kind, mode);
    if (registers_ != before || old != StoredSelectMode(kind)) registersDirty_ = true;
}

void TSelectTabelle::SetBreakMode(int mode) {
    if (mode < bmBreak1 || mode > bmHllSingleStep) accessDenied();
    if (mode == breakMode_) return;
    const TBreakMode old = breakMode_;
    if (old == bmLogicProbes) {
        logicProbeText_.clear();
        logicProbesDirty_ = true;
    }
    breakMode_ = static_cast<TBreakMode>(mode);
    registers_[4] = static_cast<std::uint8_t>((registers_[4] & ~7) | breakModeCode(mode));
    registersDirty_ = true;
    if (BreakModeTakesChannel1(mode) && !BreakModeTakesChannel1(old)) SetSelectMode(select_kind::Break1, select_mode::Channel1Taken);
    if (!BreakModeTakesChannel1(mode) && BreakModeTakesChannel1(old)) SetSelectMode(select_kind::Break1, savedChannel1Mode_);
    if (BreakModeTakesChannel1(mode)) SetTriggerBit(true);
    if (live_) notifier_.send(notify::BreakTablesChanged, this);
}

void TSelectTabelle::SaveBreakMode() {
    lineStepBreakMode_ = breakMode_;
    // Leaving the logic-probe mode clears the pattern; a line step only
    // borrows the break logic, so the user's pattern comes back with it.
    lineStepProbeText_ = logicProbeText_;
    SetBreakMode(bmHllSingleStep);
    TransmitBreakTraceRegister();
}

void TSelectTabelle::RestoreBreakMode() {
    SetBreakMode(lineStepBreakMode_);
    if (breakMode_ == bmLogicProbes && logicProbeText_ != lineStepProbeText_) {
        logicProbeText_ = lineStepProbeText_;
        logicProbesDirty_ = true;
    }
}

// ---------------------------------------------------------------- counters

std::int32_t TSelectTabelle::GetSelectValue(int kind) const {
    if (kind >= select_kind::Break1 && kind <= select_kind::Break2) return counters_[static_cast<std::size_t>(kind - select_kind::Break1)];
    if (kind == select_kind::Clear2) return 1;
    accessDenied();
}

std::int32_t TSelectTabelle::CounterLimit(int kind) const {
    if (!HasSelectRole(kind, SelectRole::Break)) accessDenied();
    return limits_[static_cast<std::size_t>(kind - select_kind::Break1)];
}

void TSelectTabelle::ApplyCounterLimits(int kind, std::int32_t value) {
    if (kind < select_kind::Break1 || kind > select_kind::Break2) accessDenied();
    if (value < 1 || value > limits_[static_cast<std::size_t>(kind - select_kind::Break1)]) valueNotValid("Break counter");
    counters_[static_cast<std::size_t>(kind - select_kind::Break1)] = value;
    switch (kind) {
        case 10:
            limits_[1] = value < 65536 ? 255 : 0;
            limits_[2] = value < 256 ? 255 : 0;
            break;
        case 11:
            if (limits_[0] >= 256) limits_[0] = value > 1 ? 65535 : 0xFFFFFF;
            break;
        default:
            limits_[0] = value > 1 ? 255 : counters_[1] == 1 ? 0xFFFFFF : 65535;
            break;
    }
}

void TSelectTabelle::SetCounter(int kind, std::int32_t value) {
    if (kind < select_kind::Break1 || kind > select_kind::Break2) accessDenied();
    if (counters_[static_cast<std::size_t>(kind - select_kind::Break1)] == value) return;
    ApplyCounterLimits(kind, value);
    computeCounterRegisters();
    registersDirty_ = true;
}

void TSelectTabelle::computeCounterRegisters() {
    const auto c10 = static_cast<std::uint32_t>(counters_[0]);
    const std::uint32_t t10 = (0x1000000u - c10) & 0xFFFFFF;
    const int chain = c10 < 256 ? 0 : c10 < 65536 ? 1 : 3;
    registers_[8] = static_cast<std::uint8_t>((registers_[8] & ~3) | chain);
    registers_[9] = static_cast<std::uint8_t>(t10);
    const auto c11 = static_cast<std::uint32_t>(counters_[1]), c12 = static_cast<std::uint32_t>(counters_[2]);
    registers_[10] = static_cast<std::uint8_t>(chain == 0 ? 0x100u - c12 : t10 >> 8);
    registers_[7] = static_cast<std::uint8_t>(chain == 3 ? t10 >> 16 : 0x100u - c11);
    registers_[5] = registers_[9];
    registers_[6] = registers_[10];
}

void TSelectTabelle::SetTriggerCounter(std::uint32_t count) {
    const std::uint32_t stored = 0xFFFFFF - (count & 0xFFFFFF);
    for (std::size_t i = 0; i < 3; ++i) triggerCounter_[i] = static_cast<std::uint8_t>(stored >> (8 * i));
    counterDirty_ = true;
}

std::uint32_t TSelectTabelle::GetTriggerCounter() const {
    const std::uint32_t stored = triggerCounter_[0] | (triggerCounter_[1] << 8) | (triggerCounter_[2] << 16);
    return 0xFFFFFF - stored;
}

}  // namespace tarvex
