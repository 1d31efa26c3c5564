#pragma once
// The program file formats, one row each: what the loader, the command
// texts and the load notification know of a format code comes from its row.
#include <cstdint>
#include <span>

#include "host/command_record.hpp"
#include "host/options.hpp"

namespace tarvex {

class TVokWinLoader;
using FormatLoader = void (*)(TVokWinLoader&);

// A symbol dialect that the tool chain decides (KSC or the others).
inline constexpr int DialectOfCompiler = -1;

struct FileFormatRow {
    std::uint8_t code;
    int nameString;          // string-table number of its name; 0 none
    FormatLoader loader;     // null: not loaded as it is (saved only, or resolved first)
    bool carriesSymbols;     // an object format: loads as symbols only too, into no data memory
    int dialect;             // the symbol dialect of its load, or DialectOfCompiler
    std::uint8_t notification;  // sent after a program load of it
};

// Every format code 0 to fileformat::Last, in code order.
std::span<const FileFormatRow> FileFormats();
// The row of a code; a row of no name, loader or symbols for any other.
const FileFormatRow& FileFormatOf(std::uint8_t code);
// The format code "Object" stands for with the tool chain.
std::uint8_t FormatOfCompiler(TCompiler compiler);
// The symbol dialect of a load of a resolved format.
int SymbolDialect(std::uint8_t format, TCompiler compiler);

}  // namespace tarvex
