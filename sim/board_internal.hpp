#pragma once
// What the board's sources share: the wire's big-endian words and the
// addresses and bytes its memory commands name. Only the board's own sources
// include it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/emulation_memory.hpp"

namespace tarvex::sim::board_detail {

inline std::uint16_t wordAt(const std::vector<std::uint8_t>& bytes, std::size_t i) {
    return static_cast<std::uint16_t>((bytes[i] << 8) | bytes[i + 1]);
}

// Bits 0-2 of the banking control byte name the hardware bank.
inline constexpr std::uint16_t BankControlAddress = 0xF400;
// "DN"/"PN" reach system memory while monitor variable 1 is 0 and bit 7 of
// the configuration byte (internal RAM 0x22) is clear; bit 6 then chooses
// the system-high plane.
inline constexpr std::uint16_t SystemSwitchVariable = 1;
inline constexpr std::uint8_t ConfigByteAddress = 0x22;
inline constexpr std::uint8_t ConfigMaster = 0x80, ConfigSystemHigh = 0x40;
// The bank byte of "RM"/"DM"/"WM"/"q".
inline constexpr std::uint8_t BankByteCode = 0x80, BankByteSystemHigh = 0x40;
inline constexpr std::uint8_t RoutineKey = 0x55;

using Plane = EmulationMemory::Plane;

inline Plane planeOfBankByte(std::uint8_t bank) {
    if (bank & BankByteCode) return Plane::Code;
    return (bank & BankByteSystemHigh) ? Plane::SystemHigh : Plane::Code;
}

inline std::uint16_t plus(std::uint16_t address, std::size_t offset) {
    return static_cast<std::uint16_t>(address + offset);
}

}  // namespace tarvex::sim::board_detail
