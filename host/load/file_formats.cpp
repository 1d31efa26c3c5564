#include "host/load/file_formats.hpp"

#include <array>

#include "host/load/loader.hpp"

namespace tarvex {

namespace {

constexpr std::uint8_t CodeLoaded = 1, ObjectLoaded = 8;

constexpr std::array<FileFormatRow, fileformat::Last + 1> kFormats = {{
    {fileformat::Binary, 215, &LoadBinary, false, DialectOfCompiler, CodeLoaded},
    {fileformat::IntelHex, 216, &LoadIntelHex, false, DialectOfCompiler, CodeLoaded},
    {fileformat::Object, 217, nullptr, true, DialectOfCompiler, ObjectLoaded},
    {fileformat::Omf51, 218, &LoadOmf, true, DialectOfCompiler, ObjectLoaded},
    {fileformat::Ubrof, 219, &LoadUbrof, true, 1, ObjectLoaded},
    {fileformat::HexDump, 220, nullptr, false, DialectOfCompiler, CodeLoaded},
    {fileformat::AssemblerList, 221, nullptr, false, DialectOfCompiler, CodeLoaded},
    {fileformat::AssemblerSource, 222, nullptr, false, DialectOfCompiler, CodeLoaded},
    {fileformat::AvrObject, 223, &LoadAvrObject, true, DialectOfCompiler, ObjectLoaded},
    {fileformat::Cdb, 0, &LoadCdb, true, 3, ObjectLoaded},
}};

constexpr bool inCodeOrder() {
    for (std::size_t i = 0; i < kFormats.size(); ++i)
        if (kFormats[i].code != i) return false;
    return true;
}
static_assert(inCodeOrder());

constexpr FileFormatRow kUnknown{0xFF, 0, nullptr, false, DialectOfCompiler, CodeLoaded};

}  // namespace

std::span<const FileFormatRow> FileFormats() { return kFormats; }

const FileFormatRow& FileFormatOf(std::uint8_t code) { return code < kFormats.size() ? kFormats[code] : kUnknown; }

std::uint8_t FormatOfCompiler(TCompiler compiler) {
    switch (compiler) {
    case TCompiler::C51_IAR: return fileformat::Ubrof;
    case TCompiler::C51_SDCC: return fileformat::Cdb;
    default: return fileformat::Omf51;
    }
}

int SymbolDialect(std::uint8_t format, TCompiler compiler) {
    const int dialect = FileFormatOf(format).dialect;
    if (dialect != DialectOfCompiler) return dialect;
    return compiler == TCompiler::C51_KSC || compiler == TCompiler::Pascal51_KSC ? 4 : 0;
}

}  // namespace tarvex
