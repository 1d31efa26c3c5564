#pragma once
// What the memory spaces' sources share: the kinds of the spaces, where the
// monitor keeps internal data and bits, and the arithmetic of banked
// addresses. Only the memory spaces' own sources include it.
#include <cstdint>
#include <string>

#include "core/bank_adressen.hpp"
#include "core/errors.hpp"
#include "core/format.hpp"
#include "core/messages.hpp"

namespace tarvex::space_detail {

inline constexpr std::uint8_t KindProgram = 0, KindIntData = 1, KindExtData = 2, KindBit = 3, KindSfr = 4,
                              KindSystem = 5, KindTrace = 6, KindEmul = 9, KindEmulHigh = 10, KindSelect = 11;
inline constexpr std::uint16_t IntDataBase = 0x7A00, BitBase = 0x7A20;
// Program pieces go out with a one-byte count.
inline constexpr std::int32_t ProgramPiece = 255;
// How often a read begins again after the link lost the board's trust in it.
inline constexpr int MaxRereads = 3;

// Where an address lies: its bank (all banks as 0xFE, unbanked as 0) above
// its offset.
inline std::uint32_t posOf(const TBankAdresse& a) {
    const std::uint32_t bank = a.allBanks ? BankAll : a.banked ? a.bank : 0;
    return (bank << 16) | a.offset;
}

inline bool sameClass(const TBankAdresse& a, const TBankAdresse& b) {
    return a.banked == b.banked && a.allBanks == b.allBanks;
}

inline std::uint64_t orderKey(const TBankAdresse& a) {
    return (static_cast<std::uint64_t>(posOf(a)) << 2) | (a.banked ? 2u : 0u) | (a.allBanks ? 1u : 0u);
}

// count elements further; a banked address runs on into the next bank.
inline TBankAdresse advanced(TBankAdresse a, std::int32_t count) {
    const std::uint32_t next = a.offset + static_cast<std::uint32_t>(count);
    if (next > 0xFFFF && a.banked && !a.allBanks && a.bank < BankAll - 1) ++a.bank;
    a.offset = static_cast<std::uint16_t>(next);
    return a;
}

inline TBankAdresse withOffset(TBankAdresse a, std::uint16_t offset) {
    a.offset = offset;
    return a;
}

[[noreturn]] inline void accessError(int id) { throw ETarvexAccessError(std::string(LoadStr(id))); }

[[noreturn]] inline void linkFailed() { throw EEmulatorTimeoutError(std::string(LoadResStr(rs::CommunicationError))); }

inline std::string hex6(std::uint32_t value) { return Format("%.6x", value & 0xFFFFFF); }

inline bool bankedExtDataMode(int mode) { return mode == 1 || mode == 4 || mode == 5 || mode == 8 || mode == 9; }

}  // namespace tarvex::space_detail
