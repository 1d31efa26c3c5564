#pragma once
// What the emulator's sources share: the master-memory cells and the option
// bits of the monitor that the driver itself knows, and the small helpers of
// its commands and answers. Only the emulator's own sources include it.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "core/errors.hpp"
#include "core/messages.hpp"

namespace tarvex::emulator_detail {

// Master-memory cells of the monitor that the driver itself knows.
inline constexpr std::uint16_t MemoryTestCell = 0x7F00;
inline constexpr std::uint16_t ConfirmC1 = 0x7C74, ConfirmC2 = 0x7C86;
inline constexpr std::uint16_t WaitTimeCell = 0x7BFD;
inline constexpr std::uint16_t OkiCell = 0x7BF3, OkiMirror = 0xF108;
inline constexpr std::uint16_t ConfigMirror = 0xF0FF;
inline constexpr std::uint16_t OptionByteCell = 0xF600;
inline constexpr std::uint8_t ConfigAddress = 0x22;
inline constexpr std::uint8_t ConfigInternalClock = 0x20, ConfigPodFlag = 0x08;
inline constexpr std::uint16_t PcHighCell = 0x7EFF, PcLowCell = 0x7F00;
// Monitor mode 1 keeps the program counter split over paged cells.
inline constexpr std::uint16_t PagedPcHigh = 0x76F4, PagedPcBits = 0x76FF, PagedPcLow = 0x7700;
inline constexpr std::uint16_t PellunarP0 = 0xA4D6, PellunarP2 = 0xA4B6;
// The largest image the transfer reads at all.
inline constexpr std::uintmax_t MaxImageFile = 16u * 1024u * 1024u;

inline constexpr std::uint8_t OptionPellunars = 0x01, OptionBit1 = 0x02, OptionBit2 = 0x04;

inline std::string bytes(std::initializer_list<std::uint8_t> list) {
    std::string s;
    for (std::uint8_t b : list) s += static_cast<char>(b);
    return s;
}

inline std::uint8_t firstOr(const std::string& answer, std::uint8_t fallback) {
    return answer.empty() ? fallback : static_cast<std::uint8_t>(answer[0]);
}

[[noreturn]] inline void noReaction() { throw ETarvexResetError(std::string(LoadResStr(rs::NoReactionOfTarget))); }

}  // namespace tarvex::emulator_detail
