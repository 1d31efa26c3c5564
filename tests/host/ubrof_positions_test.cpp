// Where a UBROF file's code, lines and code labels land, for code positions across the
// whole 32-bit range and banking declared before, after or never: the board's
// code planes equal those of the same program written as Intel HEX and
// loaded the same way, and the line table holds the file's lines where the
// file puts them; or the file is refused and nothing of it is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "core/errors.hpp"
#include "tests/host/loader_rig.hpp"
#include "tests/host/ubrof_test_writer.hpp"

namespace tarvex::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The test's own description of a file: what each record says.
struct Op {
    enum Kind : std::uint8_t { Position, DataPosition, Code, Line, Banking, BankLow, BankHigh, Label } kind;
    std::uint32_t value = 0;  // position, line number, bank limit or a code label's value
    Bytes bytes;              // code
};
using Module = std::vector<Op>;
using Program = std::vector<Module>;

// The rig's banking before the load: its banked area.
constexpr std::uint16_t RigAreaStart = 0x8000, RigAreaEnd = 0xFFFF;
constexpr int SpaceBanks = 4;

// A code label's name tells its value.
std::string labelName(std::uint32_t value) { return "L" + std::to_string(value); }

Bytes ubrofOf(const Program& program) {
    UbrofBytes f;
    int number = 0;
    for (const Module& m : program) {
        f.bytes({0x00, 0, 0, 0, 0, 0, 0}).l("M" + std::to_string(++number));
        for (const Op& op : m) {
            switch (op.kind) {
            case Op::Position: f.bytes({0x51, 0x01}).d(op.value); break;
            case Op::DataPosition: f.bytes({0x51, 0x02}).d(op.value); break;
            case Op::Code:
                f.b(0x39).b(static_cast<std::uint32_t>(op.bytes.size()));
                for (const std::uint8_t b : op.bytes) f.b(b);
                break;
            case Op::Line: f.b(0x47).w(op.value).w(0).w(0).w(0).b(0); break;
            case Op::Banking: f.bytes({0x53, 0x00, 0x02}); break;
            case Op::BankLow: f.bytes({0x4C, 2, 0, 1}).d(op.value).l("?BANK_LOW").w(0).l(""); break;
            case Op::BankHigh: f.bytes({0x4C, 2, 0, 1}).d(op.value).l("?bank_high").w(0).l(""); break;
            case Op::Label: f.bytes({0x4C, 2, 0, 1}).d(op.value).l(labelName(op.value)).w(0).l(""); break;
            }
        }
        f.bytes({0x3D, 0, 0, 0, 0, 0, 0, 0, 0});
    }
    return f.data();
}

// Where the program's bytes and lines belong, from the records alone.
struct Expected {
    bool refused = false;
    // (bank, offset) of each byte; bank -1 for an unbanked file (the load
    // address's bank). Common-area bytes stand in every bank of the space.
    std::map<std::pair<int, std::uint16_t>, std::uint8_t> image;
    struct Line {
        std::int32_t line;
        bool allBanks;
        int bank;  // -1: unbanked
        std::uint16_t offset;
    };
    std::vector<Line> lines;
    struct Range {
        std::uint16_t low = 0xFFFF, high = 0;
        bool used = false;
        void add(std::uint16_t o) { low = std::min(low, o), high = std::max(high, o), used = true; }
    };
    std::vector<Range> modules;  // the entered ones, in number order
    struct Label {
        std::string name;
        bool allBanks;
        int bank;
        std::uint16_t offset;
    };
    std::vector<Label> labels;
};

Expected model(const Program& program) {
    bool banked = false;
    std::uint16_t areaStart = RigAreaStart, areaEnd = RigAreaEnd;
    for (const Module& m : program)
        for (const Op& op : m) {
            if (op.kind == Op::Banking) banked = true;
            if (op.kind == Op::BankLow) banked = true, areaStart = static_cast<std::uint16_t>(op.value);
            if (op.kind == Op::BankHigh) {
                banked = true;
                areaEnd = static_cast<std::uint16_t>(op.value) == 0 ? 0xFFFF : static_cast<std::uint16_t>(op.value);
            }
        }
    Expected e;
    Expected refusal;
    refusal.refused = true;
    // A position of the file: bank, offset, whether it is in every bank;
    // nothing when the file's addresses cannot name it.
    struct Place {
        int bank;
        std::uint16_t offset;
        bool all;
    };
    const auto place = [&](std::uint64_t position, std::uint64_t runStart) -> std::optional<Place> {
        const auto offset = static_cast<std::uint16_t>(position & 0xFFFF);
        if (!banked) {
            if (position > 0xFFFF) return std::nullopt;
            return Place{-1, offset, false};
        }
        // A bank's code does not go on into the next bank.
        if ((position >> 16) != (runStart >> 16) || (position >> 24) != 0) return std::nullopt;
        if (offset < areaStart || offset > areaEnd) return Place{0, offset, true};
        return Place{static_cast<int>(position >> 16), offset, false};
    };
    std::uint64_t runStart = 0, next = 0;
    bool inCode = false;
    std::int32_t lineCount = 0;
    for (const Module& m : program) {
        Expected::Range range;
        for (const Op& op : m) {
            if (op.kind == Op::Position) runStart = next = op.value, inCode = true;
            if (op.kind == Op::DataPosition) inCode = false;
            if (op.kind == Op::Label) {
                // A label is placed as code at its value is.
                const auto at = place(op.value, op.value);
                if (!at) return refusal;
                e.labels.push_back({labelName(op.value), at->all, at->all ? 0 : at->bank, at->offset});
            }
            if (op.kind == Op::Line) {
                const auto at = place(next, runStart);
                if (!at) return refusal;
                e.lines.push_back({static_cast<std::int32_t>(op.value), at->all, at->all ? 0 : at->bank, at->offset});
                range.add(at->offset);
                ++lineCount;
            }
            if (op.kind != Op::Code || !inCode) continue;
            for (const std::uint8_t b : op.bytes) {
                const auto at = place(next++, runStart);
                if (!at || (!at->all && at->bank >= SpaceBanks && banked)) return refusal;
                range.add(at->offset);
                if (!at->all) {
                    e.image[{at->bank, at->offset}] = b;
                    continue;
                }
                for (int bank = 0; bank < SpaceBanks; ++bank) e.image[{bank, at->offset}] = b;
            }
        }
        if (range.used) e.modules.push_back(range);
    }
    return e;
}

// The same bytes as an Intel HEX file: an unbanked file's at their 16-bit
// addresses, a banked file's at bank * 64 KiB + offset (an extended address
// first, so that even bank 0 alone is placed by bank).
std::string hexOf(const Expected& e, bool banked) {
    std::string text;
    if (banked) text += test::hexLine(4, 0, {0, 1});
    int bank = -2;
    Bytes data;
    std::uint16_t from = 0;
    const auto flush = [&] {
        if (!data.empty()) text += test::hexLine(0, from, data);
        data.clear();
    };
    for (const auto& [at, byte] : e.image) {
        if (at.first != bank) {
            flush();
            bank = at.first;
            if (banked) text += test::hexLine(4, 0, {0, static_cast<std::uint8_t>(bank)});
        }
        if (data.size() == 16 || (!data.empty() && from + data.size() != at.second)) flush();
        if (data.empty()) from = at.second;
        data.push_back(byte);
    }
    flush();
    return text + ":00000001FF\r\n";
}

using Planes = std::vector<std::uint8_t>;

Planes planes(LoaderRig& r) {
    Planes out(sim::EmulationMemory::Banks * sim::EmulationMemory::PlaneSize);
    r.board.withTarget([&out](sim::Target& t, sim::TraceRecorder&) {
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = t.code(i >> 16, static_cast<std::uint16_t>(i & 0xFFFF));
    });
    return out;
}

// The first difference of two images, for the failure's text.
std::string firstDifference(const Planes& a, const Planes& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) {
            char text[64];
            std::snprintf(text, sizeof text, "hardware bank %zu at %04zX: %02X, expected %02X", i >> 16, i & 0xFFFF,
                          a[i], b[i]);
            return text;
        }
    return "none";
}

// A program space on the simulated board, and a second one for the HEX
// model, loaded the same way: unbanked, or four banks with an all-banks load
// address. Each case starts from erased code memory, empty tables and the
// rig's banked area.
struct Space {
    explicit Space(bool fourBanks, std::uint16_t start = RigAreaStart) : banks(fourBanks), areaStart(start) {
        for (LoaderRig* r : {&ubrof, &hex})
            if (banks) r->fourBanks();
        seen[0] = planes(ubrof);
        seen[1] = planes(hex);
    }
    // Erased as far as the last look showed anything.
    void erase() {
        LoaderRig* rigs[] = {&ubrof, &hex};
        for (std::size_t n = 0; n < 2; ++n) {
            Planes& p = seen[n];
            rigs[n]->board.withTarget([&p](sim::Target& t, sim::TraceRecorder&) {
                for (std::size_t i = 0; i < p.size(); ++i)
                    if (p[i] != 0xFF) t.setCode(i >> 16, static_cast<std::uint16_t>(i & 0xFFFF), 0xFF), p[i] = 0xFF;
            });
            if (!banks) continue;
            rigs[n]->banking->SetBankedAreaStart(areaStart);
            rigs[n]->banking->SetBankedAreaEnd(RigAreaEnd);
        }
    }
    TKommandoStruktur request(LoaderRig& r, const std::string& file, std::uint8_t format,
                              bool symbolsOnly = false) const {
        TKommandoStruktur q = r.request(file, symbolsOnly ? memkind::Symbol : memkind::Program, format,
                                        loadflag::ClearSymbols, banks ? AllBanksAdresse(0) : UnbankedAdresse(0));
        if (symbolsOnly) q.code = cmd::LoadSymbols;
        return q;
    }
    bool banks;
    std::uint16_t areaStart;  // 0: left at the default
    LoaderRig ubrof, hex;
    std::array<Planes, 2> seen;  // what each rig's planes held at the last look
};

bool declaresBanking(const Program& p) {
    for (const Module& m : p)
        for (const Op& op : m)
            if (op.kind == Op::Banking || op.kind == Op::BankLow || op.kind == Op::BankHigh) return true;
    return false;
}

// A symbols-only load writes no code but enters the same lines, and refuses
// the same files.
void expectLandsAsModelled(const Program& program, Space& space, const std::string& what, bool symbolsOnly = false) {
    const Bytes file = ubrofOf(program);
    const Expected e = model(program);
    space.erase();
    LoaderRig& r = space.ubrof;
    ASSERT_EQ(r.programMax(), 0xFFFF);
    const Planes erased(space.seen[0].size(), 0xFF);
    bool refused = false;
    std::string message;
    try {
        r.run(space.request(r, r.file("p.r03", file), fileformat::Ubrof, symbolsOnly));
    } catch (const EVokWinAddressError& x) {
        refused = true;
        message = x.message();
    }
    ASSERT_EQ(refused, e.refused) << what << ": " << message;
    const Planes& after = space.seen[0] = planes(r);
    if (refused || symbolsOnly) {
        EXPECT_EQ(firstDifference(after, erased), "none") << what;
    }
    if (refused) {
        EXPECT_EQ(r.lines.Count(), 0u) << what;
        return;
    }
    if (!symbolsOnly) {
        // The same program as Intel HEX, loaded the same way.
        LoaderRig& h = space.hex;
        // A HEX file declares no banked area: it is loaded with the one the
        // UBROF file declared.
        if (space.banks) {
            h.banking->SetBankedAreaStart(r.banking->BankedAreaStart());
            h.banking->SetBankedAreaEnd(r.banking->BankedAreaEnd());
        }
        const std::string hex = hexOf(e, declaresBanking(program));
        ASSERT_TRUE(h.run(space.request(h, h.file("p.hex", hex), fileformat::IntelHex))) << what << "\n" << hex;
        space.seen[1] = planes(h);
        EXPECT_EQ(firstDifference(after, space.seen[1]), "none") << what << "\n" << hex;
    }

    ASSERT_EQ(r.lines.Count(), e.lines.size()) << what;
    for (std::size_t i = 0; i < e.lines.size(); ++i) {
        const TZeilennummer* l = r.lines.Items(i);
        const Expected::Line& x = e.lines[i];
        const std::string where = what + ", line " + std::to_string(x.line);
        EXPECT_EQ(l->line, x.line) << where;
        EXPECT_EQ(l->address.offset, x.offset) << where;
        EXPECT_EQ(l->address.allBanks, x.allBanks) << where;
        EXPECT_EQ(l->address.banked, x.bank >= 0 || x.allBanks) << where;
        if (x.bank >= 0 && !x.allBanks) {
            EXPECT_EQ(l->address.bank, x.bank) << where;
        }
    }
    for (const Expected::Label& x : e.labels) {
        const TSymbol* label = r.symbols.KindList(sspProgram)->FindByName(x.name, 0, 0);
        ASSERT_NE(label, nullptr) << what << ", label " << x.name;
        EXPECT_EQ(label->address.offset, x.offset) << what << ", label " << x.name;
        EXPECT_EQ(label->address.allBanks, x.allBanks) << what << ", label " << x.name;
        if (x.bank >= 0 && !x.allBanks) {
            EXPECT_EQ(label->address.bank, x.bank) << what << ", label " << x.name;
        }
    }
    for (std::size_t m = 0; m < e.modules.size(); ++m) {
        const TSymbol* module = r.symbols.FunctionRecord(static_cast<std::uint16_t>(m + 1), 0);
        ASSERT_NE(module, nullptr) << what << ", module " << m + 1;
        EXPECT_EQ(module->address.offset, e.modules[m].low) << what << ", module " << m + 1;
        EXPECT_EQ(module->size, e.modules[m].high) << what << ", module " << m + 1;
    }
}

Op position(std::uint32_t at) { return {Op::Position, at, {}}; }
Op line(std::uint32_t n) { return {Op::Line, n, {}}; }
Op code(std::size_t n, std::uint8_t first) {
    Op op{Op::Code, 0, {}};
    for (std::size_t i = 0; i < n; ++i) op.bytes.push_back(static_cast<std::uint8_t>(first + i));
    return op;
}
const Op Banked{Op::Banking, 0, {}};

// The shapes seen on the board, one each.
TEST(UbrofPositions, NamedShapesLandWhereTheFilePutsThem) {
    const struct {
        const char* what;
        Program program;
        bool banks;
    } cases[] = {
        {"four bytes at 0x10000 in an unbanked file", {{position(0x10000), line(1), code(4, 0x11)}}, false},
        {"a code label at 0x12345 in an unbanked file", {{position(0x2345), code(4, 0x11), {Op::Label, 0x12345, {}}}},
         false},
        {"a code label at 0x12345 in a banked file", {{Banked, position(0x018000), {Op::Label, 0x12345, {}}}}, true},
        {"a code label at 0x1000000 in a banked file", {{Banked, {Op::Label, 0x1000000, {}}}}, true},
        {"banked code placed before the module that declares banking",
         {{position(0x018000), line(1), code(4, 0x11)}, {position(0x028000), line(2), code(4, 0x21)}, {Banked}},
         true},
        {"bank limits declared by a later module",
         {{position(0x018000), code(4, 0x11)},
          {position(0x028000), code(4, 0x21)},
          {{Op::BankLow, 0x8000, {}}, {Op::BankHigh, 0, {}}}},
         true},
        {"a run ending at 0xFFFF, then a line", {{position(0xFFF8), code(8, 0x11), line(7)}}, false},
        {"a run ending at 0xFFFF, then a line and a refused record",
         {{position(0xFFF8), code(8, 0x11), line(7), code(1, 0x31)}},
         false},
        {"a common-area run crossing the banked area's start",
         {{Banked, position(0x017FF8), line(1), code(16, 0x11)}},
         true},
        {"a banked run ending at 0xFFFF, then a line", {{Banked, position(0x01FFF8), code(8, 0x11), line(3)}}, true},
    };
    Space unbanked(false), banked(true);
    int i = 0;
    for (const auto& c : cases) {
        WriteSeed("fuzz_ubrof_load", "positions" + std::to_string(i), ubrofOf(c.program));
        WriteSeed("fuzz_ubrof_reader", "positions" + std::to_string(i++), ubrofOf(c.program));
        expectLandsAsModelled(c.program, c.banks ? banked : unbanked, c.what);
        expectLandsAsModelled(c.program, c.banks ? banked : unbanked, std::string(c.what) + ", symbols only", true);
    }
}

// Generated programs: several modules of runs whose positions cover the
// whole 32-bit range, runs that end at or cross 0xFFFF, the banked area's
// start and its end, lines among them, code in data segments, and the
// banking declared before the code, after it, by a later module or never.
TEST(UbrofPositions, GeneratedProgramsLandAsTheirHexOrAreRefusedWhole) {
    std::mt19937 random(47);
    const auto pick = [&random](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
    const std::uint16_t lows[] = {0x8000, 0x4000, 0xC000};
    const std::uint16_t highs[] = {0, 0xFFFF, 0xEFFF};
    constexpr int Programs = 200;
    int refused = 0;
    Space unbankedSpace(false), bankedSpace(true);
    for (int n = 0; n < Programs; ++n) {
        const int banking = static_cast<int>(pick(5));  // never, 0x53 first, 0x53 last, limits first, limits last
        const bool banked = banking != 0;
        std::uint16_t areaStart = RigAreaStart, areaEnd = RigAreaEnd;
        std::vector<Op> limits;
        if (banking >= 3) {
            areaStart = lows[pick(3)];
            limits.push_back({Op::BankLow, areaStart, {}});
            if (pick(2) != 0) {
                const std::uint16_t high = highs[pick(3)];
                limits.push_back({Op::BankHigh, high, {}});
                areaEnd = high == 0 ? 0xFFFF : high;
            }
        }
        // A position: near the interesting edges mostly.
        const auto near = [&](std::uint32_t edge) { return edge - 12 + pick(24); };
        const auto at = [&]() -> std::uint32_t {
            if (!banked) {
                switch (pick(12)) {
                case 0: case 1: case 2: return pick(0x10000);
                case 3: case 4: case 5: return near(0x10000) & 0xFFFF;
                case 6: return near(0x10000);
                case 7: return static_cast<std::uint32_t>(random());
                case 8: return 0xFFFFFFF0u + pick(16);
                default: return pick(0x100);
                }
            }
            const std::uint32_t bank = pick(16) == 0 ? pick(256) : pick(SpaceBanks);
            const std::uint32_t high = pick(24) == 0 ? (pick(255) + 1) << 24 : 0;
            std::uint32_t offset = 0;
            switch (pick(5)) {
            case 0: offset = pick(0x10000); break;
            case 1: offset = near(areaStart); break;
            case 2: offset = near(areaEnd + 1u); break;
            case 3: offset = near(0x10000); break;
            default: offset = pick(0x100); break;
            }
            return high | ((bank << 16) + offset);
        };
        Program program(1 + pick(3));
        std::uint32_t lineNumber = 0;
        std::uint8_t fill = 1;
        for (Module& m : program) {
            for (std::uint32_t runs = 1 + pick(3); runs > 0; --runs) {
                const std::uint32_t start = at();
                m.push_back(pick(8) == 0 ? Op{Op::DataPosition, start, {}} : position(start));
                std::uint32_t offset = start & 0xFFFF;
                for (std::uint32_t records = 1 + pick(3); records > 0; --records) {
                    if (pick(3) == 0) m.push_back(line(++lineNumber));
                    // Often just up to the end of the bank (where the run
                    // then ends), or up to or across the common area's end.
                    std::size_t size = 1 + pick(24);
                    const std::int64_t toEnd = 0x10000 - std::int64_t{offset}, toArea = areaStart - std::int64_t{offset};
                    const bool toTop = pick(3) == 0 && toEnd >= 1 && toEnd <= 255;
                    if (toTop) size = static_cast<std::size_t>(toEnd);
                    if (!toTop && pick(5) == 0 && toArea >= 1 && toArea <= 240)
                        size = static_cast<std::size_t>(toArea) + pick(9);
                    m.push_back(code(size, fill));
                    offset += static_cast<std::uint32_t>(size);
                    fill = static_cast<std::uint8_t>(fill + 37);
                    if (fill == 0xFF) ++fill;  // erased memory reads 0xFF
                    if (toTop && pick(4) != 0) break;
                }
                if (pick(3) == 0) m.push_back(line(++lineNumber));
                if (pick(4) == 0) m.push_back({Op::Label, at(), {}});
            }
        }
        if (banking == 1) program.front().insert(program.front().begin(), Banked);
        if (banking == 2) program.push_back({Banked});
        if (banking == 3) program.front().insert(program.front().begin(), limits.begin(), limits.end());
        if (banking == 4) program.push_back(limits);
        Space& space = banked || pick(2) == 0 ? bankedSpace : unbankedSpace;
        const Bytes file = ubrofOf(program);
        if (n % 40 == 0) {
            WriteSeed("fuzz_ubrof_load", "generated" + std::to_string(n), file);
            WriteSeed("fuzz_ubrof_reader", "generated" + std::to_string(n), file);
        }
        if (model(program).refused) ++refused;
        expectLandsAsModelled(program, space, "program " + std::to_string(n));
        if (HasFatalFailure()) return;
    }
    // The family holds both outcomes in good measure.
    EXPECT_GT(refused, Programs / 5);
    EXPECT_LT(refused, Programs * 4 / 5);
}

// Banked code (banks 0 to 3, at 0x8000 and above) of files that declare
// banking but no limits, with the project's banked area left at its default:
// the code and the lines land as they do with the banked area 0x8000-0xFFFF,
// each in the bank the file names, and the load neither fails nor reports an
// error.
TEST(UbrofPositions, BankedCodeWithTheDefaultAreaLandsInItsOwnBank) {
    std::mt19937 random(124);
    const auto pick = [&random](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
    Space rigArea(true), defaultArea(true, 0);
    for (int n = 0; n < 40; ++n) {
        Program program(1 + pick(3));
        std::uint32_t lineNumber = 0;
        std::uint8_t fill = 1;
        for (Module& m : program) {
            for (std::uint32_t runs = 1 + pick(3); runs > 0; --runs) {
                const std::uint32_t offset = 0x8000 + pick(0x7F00);
                m.push_back(position(pick(SpaceBanks) << 16 | offset));
                m.push_back(line(++lineNumber));
                m.push_back(code(1 + pick(24), fill));
                fill = static_cast<std::uint8_t>(fill == 0xDB ? 1 : fill + 37);
            }
        }
        program.front().insert(program.front().begin(), Banked);
        const Bytes file = ubrofOf(program);
        const std::string what = "program " + std::to_string(n);
        std::array<Planes, 2> seen;
        std::array<std::vector<std::tuple<std::int32_t, bool, int, std::uint16_t>>, 2> lines;
        Space* spaces[] = {&rigArea, &defaultArea};
        for (std::size_t i = 0; i < 2; ++i) {
            Space& space = *spaces[i];
            space.erase();
            LoaderRig& r = space.ubrof;
            ASSERT_TRUE(r.run(space.request(r, r.file("p.r03", file), fileformat::Ubrof))) << what;
            // "File loaded" (the rigs share one status window).
            EXPECT_FALSE(r.loader->Failed()) << what;
            EXPECT_EQ(r.loader->ErrorCount(), 0) << what;
            seen[i] = space.seen[0] = planes(r);
            for (std::size_t k = 0; k < r.lines.Count(); ++k) {
                const TZeilennummer* l = r.lines.Items(k);
                lines[i].emplace_back(l->line, l->address.allBanks, l->address.bank, l->address.offset);
            }
            EXPECT_EQ(space.ubrof.banking->BankedAreaStart(), space.areaStart) << what;
        }
        EXPECT_EQ(firstDifference(seen[1], seen[0]), "none") << what;
        EXPECT_EQ(lines[1], lines[0]) << what;
    }
}

}  // namespace
}  // namespace tarvex::test
