// A UBROF conversion of arbitrary bytes into fresh tables and fresh UBROF
// tables, its code into a sink over four banks. The format error and code
// without a place are the only failures it may report, and code without a
// place is refused before any byte or line of the file is entered.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/errors.hpp"
#include "host/load/ubrof_load.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarvex;
    TSymboltabelle symbols;
    TZeilennummertabelle lines(symbols);
    TUbrofTables tables;
    TUbrofLoad load(symbols, lines, tables);
    std::size_t written = 0;
    load.SetCodeSink([&written](const TBankAdresse& at, std::uint8_t) {
        if (at.banked && !at.allBanks && at.bank > 3) __builtin_trap();
        ++written;
    });
    load.SetRangeCheck([](const TBankAdresse& at, std::uint32_t count) {
        if (count == 0 || at.offset + count > 0x10000u) __builtin_trap();
        if (at.banked && !at.allBanks && at.bank > 3) throw EVokWinAddressError("bank");
    });
    try {
        load.Load(std::vector<std::uint8_t>(data, data + size), "fuzz");
    } catch (const EVokWinFileError&) {
    } catch (const EVokWinAddressError&) {
        if (written != 0 || lines.Count() != 0) __builtin_trap();
    }
    return 0;
}
