// The trace triggers and the control bytes they decide, the time base,
// the overflow counter, the logic-probe pattern and break on return.
#include <algorithm>
#include <charconv>
#include <string>

#include "core/errors.hpp"
#include "core/message_box.hpp"
#include "core/messages.hpp"
#include "emulator/banking.hpp"
#include "emulator/debug/select_table_internal.hpp"
#include "emulator/trace_info.hpp"

namespace tarvex {

using namespace select_detail;

namespace {

constexpr int kMsgTriggerA = 281;

}  // namespace

// ---------------------------------------------------------------- triggers

bool TSelectTabelle::GetTriggerBit() const { return (registers_[4] & 0x20) != 0; }

void TSelectTabelle::DropDisallowedTriggers(bool triggerBit) {
    for (std::uint8_t* source : {&endTrigger_, &startTrigger_})
        if ((*source == 0 && triggerBit) || (*source == 2 && !triggerBit)) *source = 3;
}

void TSelectTabelle::SetTriggerBit(bool on) {
    if (!on && BreakModeTakesChannel1(breakMode_)) throw ESelectError(std::string(LoadStr(kMsgTriggerA)));
    registers_[4] = static_cast<std::uint8_t>(on ? registers_[4] | 0x20 : registers_[4] & ~0x20);
    registersDirty_ = true;
    DropDisallowedTriggers(on);
    ComputeControlBytes();
}

void TSelectTabelle::SetTrigger(int which, int source) {
    if ((which != 0 && which != 1) || source < 0 || source > 3) accessDenied();
    const bool triggerBit = GetTriggerBit();
    if ((source == 0 && triggerBit) || (source == 2 && !triggerBit)) valueNotValid("Trace trigger");
    if (source == 0 && BreakModeTakesChannel1(breakMode_)) throw ESelectError(std::string(LoadStr(kMsgTriggerA)));
    // One source serves one trigger; "off" is no source.
    if (source != 3 && which == 1 && source == endTrigger_) {
        endTrigger_ = 3;
        Beep();
    }
    if (source != 3 && which == 0 && source == startTrigger_) {
        Beep();
        return;
    }
    (which == 0 ? endTrigger_ : startTrigger_) = static_cast<std::uint8_t>(source);
    ComputeControlBytes();
}

void TSelectTabelle::SetFilterSwitch(bool on) {
    filterSwitch_ = on;
    ComputeControlBytes();
}

void TSelectTabelle::ComputeControlBytes() {
    const int e = endTrigger_, s = startTrigger_;
    const bool triggerBit = GetTriggerBit();
    const bool anyOn = e != 3 || s != 3;
    auto r11 = static_cast<std::uint8_t>(registers_[11] & 0x33);
    auto r12 = static_cast<std::uint8_t>(registers_[12] & 0x03);
    if (anyOn) r12 |= 0x80;
    if (s == 3) r12 |= 0x70;
    if (filterSwitch_ && e == 3) r12 |= 0x40;
    if (s == 0 || (s == 1 && triggerBit)) {
        r12 |= 0x04;
        r11 |= 0x44;
    }
    if (s == 2 || (s == 1 && !triggerBit)) {
        r12 |= 0x08;
        r11 |= 0x88;
    }
    registers_[11] = r11;
    registers_[12] = r12;
    const auto setCode = [this](int kind, int code) {
        auto& r = registers_[static_cast<std::size_t>(ChannelIndex(kind))];
        r = static_cast<std::uint8_t>((r & ~7) | code);
    };
    for (int kind : {select_kind::Break1, select_kind::Clear1, select_kind::Clear2}) setCode(kind, cycleCode(StoredSelectMode(kind)));
    if (anyOn) {
        // Trigger inputs that no trigger uses are switched off.
        const std::pair<int, int> inputs[2] = {triggerBit ? std::pair{11, 1} : std::pair{10, 0},
                                               triggerBit ? std::pair{13, 2} : std::pair{11, 1}};
        for (const auto& [kind, source] : inputs)
            if (e != source && s != source) setCode(kind, 7);
    }
    auto r4 = static_cast<std::uint8_t>(registers_[4] & ~0x18);
    if (e != 1 && s != 1) r4 |= 0x08;
    if (e != 2 && s != 2) r4 |= 0x10;
    registers_[4] = r4;
    registersDirty_ = true;
}

// ---------------------------------------------------------------- time base, overflow, logic probes

int TSelectTabelle::GetTimeBase() const { return timeBase_; }

void TSelectTabelle::SetTimeBase(int timeBase) {
    if (timeBase < 0 || timeBase > 2) valueNotValid("Time base");
    timeBase_ = static_cast<std::uint8_t>(timeBase);
    if (trace_ != nullptr && trace_->timeBase() != timeBase) timeBaseChanged_ = true;
}

std::string TSelectTabelle::GetOverflowText() const {
    if (breakMode_ != bmTraceOverflow || trace_ == nullptr) return {};
    return std::to_string(trace_->overflowCounter());
}

void TSelectTabelle::SetOverflowText(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    const std::string_view digits = first == std::string_view::npos ? text : text.substr(first, last - first + 1);
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
        throw ETraceError(FmtLoadStr(kMsgValueNotValid, "Trace counter"));
    if (trace_ != nullptr) trace_->setOverflowCounter(value);
}

void TSelectTabelle::SetLogicProbeText(std::string_view text) {
    validator_->SetKonvertierung(TVokWinKonvertierung::vwkString2LogicProbe);
    validator_->Konvertieren(text);
    const std::string& pattern = validator_->OutLogicProbe();
    if (pattern == logicProbeText_) return;
    logicProbeText_ = pattern;
    logicProbesDirty_ = true;
    TransmitLogicProbes();
}

std::string TSelectTabelle::GetLogicProbeText() const {
    return breakMode_ == bmLogicProbes ? logicProbeText_ : std::string();
}

void TSelectTabelle::buildLogicProbeImage() {
    logicProbes_.fill(0);
    if (logicProbeText_.empty()) return;
    std::string t = logicProbeText_;
    if (t.size() < 12) t.insert(0, 12 - t.size(), 'X');
    const auto match = [](char c, int value) { return c == 'X' || (c == '1') == (value != 0); };
    std::uint8_t first = 0;
    for (int k = 0; k < 8; ++k)
        if (match(t[9], (k >> 2) & 1) && match(t[10], (k >> 1) & 1) && match(t[11], k & 1))
            first = static_cast<std::uint8_t>(first | (1 << k));
    logicProbes_[0] = first;
    // Characters 9 down to 1 select the bits of the byte index, 9 bit 0.
    std::size_t block = 1;
    for (int c = 8; c >= 0; --c, block *= 2) {
        for (std::size_t i = 0; i < block; ++i) {
            std::uint8_t& lower = logicProbes_[i];
            std::uint8_t& upper = logicProbes_[block + i];
            switch (t[static_cast<std::size_t>(c)]) {
                case '1': upper = lower; lower = 0; break;
                case 'X': upper = lower; break;
                default: upper = 0; break;
            }
        }
    }
    // The bank lines share the top inputs.
    const int mode = banking_.bankingMode();
    if (mode == 1) std::copy_n(logicProbes_.begin(), 256, logicProbes_.begin() + 256);
    if (mode >= 2 && mode <= 4)
        for (std::size_t i = 1; i < 8; ++i) std::copy_n(logicProbes_.begin(), 64, logicProbes_.begin() + 64 * i);
}

void TSelectTabelle::SetBreakOnReturn(bool on) {
    for (auto& b : breakData_) b = static_cast<std::uint8_t>(b & ~0x20);
    if (on) {
        breakData_[0x22] |= 0x20;  // RET
        breakData_[0x32] |= 0x20;  // RETI
    } else {
        for (auto& b : breakData_) b |= 0x20;
    }
    breakDataDirty_ = true;
}

}  // namespace tarvex
