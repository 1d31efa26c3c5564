// Watches of SDCC programs compiled here and run on the simulated board:
// every variable of the CDB file either shows what the program computed, or
// shows no value and refuses a write without touching the target.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/ansi_case.hpp"
#include "core/errors.hpp"
#include "core/line_table.hpp"
#include "emulator/debug/watch_types.hpp"
#include "emulator/debug/watches.hpp"
#include "host/load/loader.hpp"
#include "host/options.hpp"
#include "sim/cpu8051.hpp"
#include "tests/support/host/sim_host.hpp"
#include "tests/support/test_support.hpp"

namespace tarvex {
namespace {

// The programs are compiled by sdcc at test time; a build without it (the
// cross builds) has nothing to run them on.
#ifdef TARVEX_SDCC

constexpr const char* NoAddress = "No address in the program file";

struct SdccHost : test::SimHost {
    SdccHost() { open(environment()); }
    ~SdccHost() { object.reset(); }
    test::TempDir work;
};

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void writeLines(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream out(path);
    for (const auto& l : lines) out << l << '\n';
}

// Compiles <name>.c of the folder with the flags.
void compileIn(const std::filesystem::path& dir, const std::string& name, const std::string& flags) {
    const std::string command = "cd '" + dir.string() + "' && '" TARVEX_SDCC "' --debug " + flags + " " + name +
                                ".c > sdcc.log 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// Compiles tests/host/data/<name>.c with the flags into its own folder of
// the work folder; answers the folder.
std::filesystem::path compile(SdccHost& h, const std::string& name, const std::string& folder,
                              const std::string& flags) {
    const std::filesystem::path dir = h.work.path() / folder;
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(test::sourceDir() / "tests" / "host" / "data" / (name + ".c"), dir / (name + ".c"));
    compileIn(dir, name, flags);
    return dir;
}

void load(SdccHost& h, const std::string& cdb) {
    h.object->Options().SetHochsprachenTyp(TCompiler::C51_SDCC);
    ASSERT_NO_FATAL_FAILURE(h.loadObject(cdb));
    ASSERT_FALSE(h.object->Loader().Failed());
}

// From a reset, runs the program to the first address of the line.
void runFromResetToLine(SdccHost& h, std::int32_t line) {
    TVokWinKommando reset(cmd::ResetCpu);
    ASSERT_TRUE(Execute(reset, h.object->Commands()));
    const std::uint32_t until = h.runToLine(line);
    ASSERT_NE(until, 0u);
    std::uint16_t pc = 0;
    h.board.withCpu([&](const sim::Cpu8051& cpu) { pc = cpu.pc(); });
    ASSERT_EQ(pc, until & 0xFFFF) << line;
}

// The watch text of a bare name; a name the table does not know answers
// the resolution's message.
std::string watchText(SdccHost& h, const std::string& name) {
    auto item = TWatchTabelle::NewItem();
    item->expression = name;
    try {
        h.object->Watches().Resolve(*item);
    } catch (const EWatchError& e) {
        return e.message();
    }
    return h.object->Watches().ItemValueText(item.get());
}

// The Modify command of the name: "done" when it answers true, else what
// refused it.
std::string modify(SdccHost& h, const std::string& name, const std::string& value) {
    TVokWinKommando c(cmd::Modify);
    c.text1 = name;
    c.text2 = value;
    try {
        return Execute(c, h.object->Commands()) ? "done" : "false";
    } catch (const EVokWinError& e) {
        return e.message();
    }
}

// Everything of the simulated target a write could change: the CPU's
// internal data, SFRs, external data and program counter.
struct TargetState {
    std::array<std::uint8_t, 256> idata{};
    std::array<std::uint8_t, 128> sfr{};
    std::vector<std::uint8_t> xdata = std::vector<std::uint8_t>(0x10000);
    std::uint16_t pc = 0;
    bool operator==(const TargetState&) const = default;
};

TargetState snapshot(SdccHost& h) {
    TargetState s;
    for (unsigned a = 0; a < 256; ++a) s.idata[a] = h.board.internal(static_cast<std::uint8_t>(a));
    for (unsigned a = 0; a < 128; ++a) s.sfr[a] = h.board.sfr(static_cast<std::uint8_t>(0x80 + a));
    for (unsigned a = 0; a < 0x10000; ++a) s.xdata[a] = h.board.xdata(static_cast<std::uint16_t>(a));
    h.board.withCpu([&](const sim::Cpu8051& cpu) { s.pc = cpu.pc(); });
    return s;
}

bool isNoAddressText(const std::string& text) {
    return text.rfind("Error in watch variable ", 0) == 0 && text.size() > std::string(NoAddress).size() &&
           text.compare(text.size() - std::string(NoAddress).size(), std::string::npos, NoAddress) == 0;
}

// What the CDB file says of the program's locals, read here by pattern so
// that the table of cases does not come from the loader under test.
struct CdbLocal {
    std::string function, name, chain;
    char space = 0;
    std::vector<std::string> registers;
    bool placed = false;  // an "L:" record gives its address
};
struct CdbFacts {
    std::vector<CdbLocal> locals;
    std::map<std::string, std::pair<unsigned, unsigned>> functions;  // name: first and last address
    std::map<int, unsigned> lineAddress;                             // C line: its first address
};

// The text of s between the first `from` at or after `at` and the next
// `to`; `at` moves past it. Empty when either is missing.
std::string cut(const std::string& s, std::size_t& at, char from, char to) {
    const std::size_t begin = s.find(from, at);
    if (begin == std::string::npos) return at = std::string::npos, std::string();
    const std::size_t end = s.find(to, begin + 1);
    if (end == std::string::npos) return at = std::string::npos, std::string();
    at = end;
    return s.substr(begin + 1, end - begin - 1);
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

unsigned hexAfterColon(const std::string& s) {
    return static_cast<unsigned>(std::stoul(s.substr(s.rfind(':') + 1), nullptr, 16));
}

CdbFacts readCdb(const std::vector<std::string>& cdb) {
    CdbFacts facts;
    std::set<std::pair<std::string, std::string>> placed;
    for (const auto& line : cdb) {
        std::size_t at = 0;
        if (startsWith(line, "S:L")) {
            // S:L<module>.<function>$<name>$<level>_<block>$<n>(<chain>),<space>,<on stack>,<offset>[,[<registers>]]
            CdbLocal l;
            l.function = cut(line, at, '.', '$');
            l.name = cut(line, at, '$', '$');
            const std::size_t open = line.find('('), close = line.find("),", open);
            if (at == std::string::npos || open == std::string::npos || close == std::string::npos) continue;
            l.chain = line.substr(open + 1, close - open - 1);
            l.space = line.at(close + 2);
            if (const std::size_t list = line.find('[', close); list != std::string::npos) {
                std::stringstream registers(line.substr(list + 1, line.find(']', list) - list - 1));
                for (std::string r; std::getline(registers, r, ',');) l.registers.push_back(r);
            }
            facts.locals.push_back(l);
        } else if (startsWith(line, "L:L")) {
            const std::string function = cut(line, at, '.', '$');
            placed.emplace(function, cut(line, at, '$', '$'));
        } else if (startsWith(line, "L:G$") || startsWith(line, "L:XG$")) {
            const std::string name = cut(line, at, '$', '$');
            if (at == std::string::npos || line.compare(at, 5, "$0$0:") != 0) continue;  // a variable
            auto& range = facts.functions[name];
            (line[2] == 'X' ? range.second : range.first) = hexAfterColon(line);
        } else if (startsWith(line, "L:C$")) {
            cut(line, at, '$', '$');  // the file
            const int number = std::stoi(cut(line, at, '$', '$'));
            const unsigned address = hexAfterColon(line);
            auto [found, added] = facts.lineAddress.emplace(number, address);
            if (!added) found->second = std::min(found->second, address);
        }
    }
    for (auto& l : facts.locals) l.placed = placed.count({l.function, l.name}) != 0;
    return facts;
}

// The lines of the source marked "stop".
std::vector<int> stopLines(const std::string& source) {
    std::vector<int> out;
    const auto lines = readLines(source);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find("/* stop */") != std::string::npos) out.push_back(static_cast<int>(i + 1));
    return out;
}

// The storages a local of the CDB file has.
std::string storageOf(const CdbLocal& l) {
    if (l.space == 'R') return l.registers.empty() ? "none" : l.registers.size() == 1 ? "one register" : "registers";
    switch (l.space) {
    case 'E': return "data";
    case 'G': return "idata";
    case 'F': return "xdata";
    case 'H': return "bit";
    case 'A':
    case 'B': return "stack";
    default: return std::string("space ") + l.space;
    }
}

// A local holds a value only where the file gives it registers or an
// address. One on the stack has an offset from SDCC's frame pointer, which
// the file does not place.
bool hasPlace(const CdbLocal& l) {
    if (l.space == 'A' || l.space == 'B') return false;
    return l.space == 'R' ? !l.registers.empty() : l.placed;
}

// The symbol table leaves out a local of no registers ("Ignore symbol" of
// the load) and keeps those on the stack apart, where a watch of a name
// does not look: the watch finds no such symbol.
bool notEntered(const CdbLocal& l) {
    return l.space == 'A' || l.space == 'B' || (l.space == 'R' && l.registers.empty());
}

// sdcclocals.c, compiled as it is and with --stack-auto, stopped at each
// line marked "stop" (one in each function). For every local of every
// function that the CDB file lists: inside its function at the stop it
// shows what the program computed there, or, where the file gives it no
// place (no "L:" record, an empty register list), it shows no value and
// says why; outside its function it shows no value. Every local that shows
// no value refuses a Modify, and the refusal leaves every byte of the
// target (internal data, SFRs, external data, program counter) as it was.
TEST(SdccWatches, EveryLocalShowsItsValueInItsFunctionAndNoneOutside) {
    // What the program computes: one(5), several(9), mem(3), params(1, 2, 3).
    const std::map<std::string, std::string> computed = {
        {"one_p", "05"},  {"one_c", "10"}, {"sev_q", "9"},   {"sev_l", "52"},  {"mem_m", "03"},
        {"mem_d", "05"},  {"mem_i", "07"}, {"mem_x", "09"},  {"mem_b", "1"},   {"par_a", "01"},
        {"par_b", "02"},  {"par_c", "03"}, {"par_s", "06"},  {"par_t", "07"},  {"main_c", "10"},
    };
    std::set<std::string> storagesSeen;
    std::size_t inScope = 0, outOfScope = 0, refused = 0;
    for (const std::string flags : {"", "--stack-auto"}) {
        SCOPED_TRACE(flags.empty() ? "static locals" : flags);
        SdccHost h;
        ASSERT_EQ(h.object->AG_Init(0x100, 0), 0u);
        const auto dir = compile(h, "sdcclocals", flags.empty() ? "static" : "stack", flags);
        const CdbFacts facts = readCdb(readLines((dir / "sdcclocals.cdb").string()));
        ASSERT_NO_FATAL_FAILURE(load(h, (dir / "sdcclocals.cdb").string()));
        const auto stops = stopLines((dir / "sdcclocals.c").string());
        ASSERT_FALSE(facts.locals.empty());
        for (const int line : stops) {
            if (!facts.lineAddress.count(line)) continue;  // in a function this compilation leaves out
            const unsigned at = facts.lineAddress.at(line);
            std::string function;
            for (const auto& [name, range] : facts.functions)
                if (range.first <= at && at <= range.second) function = name;
            ASSERT_FALSE(function.empty()) << line;
            SCOPED_TRACE("stopped in " + function + " at line " + std::to_string(line));
            ASSERT_NO_FATAL_FAILURE(runFromResetToLine(h, line));
            for (const CdbLocal& l : facts.locals) {
                SCOPED_TRACE(l.function + "." + l.name + " (" + storageOf(l) + ")");
                storagesSeen.insert(storageOf(l));
                const std::string text = watchText(h, l.name);
                bool showsNothing = false;
                if (!hasPlace(l)) {
                    // Entered without a place, or not found: either way it
                    // says why.
                    if (notEntered(l))
                        EXPECT_EQ(AnsiUpperCase(text), AnsiUpperCase("Symbol " + l.name + " not found"));
                    else
                        EXPECT_TRUE(isNoAddressText(text)) << text;
                    showsNothing = true;
                } else if (l.function == function) {
                    ASSERT_TRUE(computed.count(l.name)) << "no computed value for " << l.name;
                    EXPECT_EQ(text, computed.at(l.name));
                    ++inScope;
                } else {
                    EXPECT_EQ(text, "");
                    showsNothing = true;
                    ++outOfScope;
                }
                if (!showsNothing) continue;
                const TargetState before = snapshot(h);
                const std::string answer = modify(h, l.name, "1");
                EXPECT_NE(answer, "done");
                EXPECT_NE(answer, "false");
                EXPECT_TRUE(answer.find("Unvalid access") != std::string::npos || isNoAddressText(answer) ||
                            AnsiUpperCase(answer) == AnsiUpperCase("Symbol " + l.name + " not found"))
                    << answer;
                EXPECT_TRUE(snapshot(h) == before) << "the refused write changed the target";
                ++refused;
            }
        }
    }
    // The family covers every storage SDCC gives a local.
    for (const char* storage : {"one register", "registers", "data", "idata", "xdata", "bit", "stack"})
        EXPECT_TRUE(storagesSeen.count(storage)) << storage;
    EXPECT_GT(inScope, 0u);
    EXPECT_GT(outOfScope, 0u);
    EXPECT_GT(refused, 0u);
}

// sdccbits.c's three bit globals, set by the program to gb = 1, gb2 = 0,
// gb3 = 1, on the simulated board at the line after the assignments.
// SDCC 4.2 writes no "L:" record for a bit global: each watch shows no
// value and says why (never the value of another bit), and a Modify is
// refused without touching the target. The same CDB file with the records
// added (the bit addresses from SDCC's own listing): each watch shows its
// own bit, the one the program set and the simulator's internal data holds.
TEST(SdccWatches, BitGlobalsShowTheirOwnBitOrNoValue) {
    const std::map<std::string, int> set = {{"gb", 1}, {"gb2", 0}, {"gb3", 1}};
    SdccHost h;
    ASSERT_EQ(h.object->AG_Init(0x100, 0), 0u);
    const auto dir = compile(h, "sdccbits", "bits", "");
    const auto cdb = readLines((dir / "sdccbits.cdb").string());
    const int stop = stopLines((dir / "sdccbits.c").string()).at(0);

    // The bit globals and their addresses, from the CDB file and the listing.
    std::map<std::string, unsigned> bitAddress;
    for (const auto& line : cdb)
        if (startsWith(line, "S:G$") && line.find("({1}SB0$1:U),H,0,0") != std::string::npos) {
            std::size_t at = 0;
            bitAddress[cut(line, at, '$', '$')] = 0xFFFF;
        }
    ASSERT_EQ(bitAddress.size(), set.size());
    // The listing's "G$<name>$0_0$0==." lines, led by the value: the bit address.
    for (const auto& line : readLines((dir / "sdccbits.rst").string())) {
        std::stringstream words(line);
        std::string value, number, label;
        words >> value >> number >> label;
        if (!startsWith(label, "G$") || label.size() < 4 || label.compare(label.size() - 3, 3, "==.") != 0) continue;
        std::size_t at = 0;
        const std::string name = cut(label, at, '$', '$');
        if (bitAddress.count(name)) bitAddress[name] = static_cast<unsigned>(std::stoul(value, nullptr, 16));
    }
    for (const auto& [name, address] : bitAddress) {
        ASSERT_LT(address, 0x80u) << name;
        ASSERT_FALSE(cdb.empty());
        for (const auto& line : cdb) ASSERT_EQ(line.rfind("L:G$" + name + "$", 0), std::string::npos) << line;
    }

    // As SDCC wrote it.
    ASSERT_NO_FATAL_FAILURE(load(h, (dir / "sdccbits.cdb").string()));
    ASSERT_NO_FATAL_FAILURE(runFromResetToLine(h, stop));
    for (const auto& [name, value] : set) {
        SCOPED_TRACE(name);
        const std::string text = watchText(h, name);
        EXPECT_TRUE(isNoAddressText(text)) << text;
        const TargetState before = snapshot(h);
        EXPECT_TRUE(isNoAddressText(modify(h, name, std::to_string(1 - value))));
        EXPECT_TRUE(snapshot(h) == before) << "the refused write changed the target";
    }

    // With the linker records SDCC leaves out.
    auto placed = cdb;
    for (const auto& [name, address] : bitAddress) {
        char record[64];
        std::snprintf(record, sizeof record, "L:G$%s$0_0$0:%X", name.c_str(), address);
        placed.push_back(record);
    }
    writeLines((dir / "placed.cdb").string(), placed);
    std::filesystem::copy_file(dir / "sdccbits.ihx", dir / "placed.ihx");
    ASSERT_NO_FATAL_FAILURE(load(h, (dir / "placed.cdb").string()));
    ASSERT_NO_FATAL_FAILURE(runFromResetToLine(h, stop));
    for (const auto& [name, value] : set) {
        SCOPED_TRACE(name);
        const unsigned address = bitAddress.at(name);
        const int held = h.board.internal(static_cast<std::uint8_t>(0x20 + address / 8)) >> (address & 7) & 1;
        EXPECT_EQ(held, value);
        EXPECT_EQ(watchText(h, name), std::to_string(value));
    }
}

// A watch's text in a display format.
std::string watchText(SdccHost& h, const std::string& name, int format) {
    auto item = TWatchTabelle::NewItem();
    item->expression = name;
    item->displayFormat = static_cast<std::uint8_t>(format);
    h.object->Watches().Resolve(*item);
    return h.object->Watches().ItemValueText(item.get());
}

// The setters as functions of their own, one per group (sdcc takes minutes
// over one long function), and a main that calls them in turn and then
// stops at the line marked "/* stop */", writing `out`.
std::string settersAndMain(const std::vector<std::vector<std::string>>& groups) {
    std::string text, calls;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const std::string f = "set" + std::to_string(g);
        calls += "    " + f + "();\n";
        text += "void " + f + "(void)\n{\n";
        for (const auto& statement : groups[g]) text += "    " + statement + "\n";
        text += "}\n";
    }
    return text + "void main(void)\n{\n" + calls + "    out = 1; /* stop */\n    for (;;)\n        ;\n}\n";
}

// A C program written here, compiled in its own folder; answers the folder.
std::filesystem::path compileText(SdccHost& h, const std::string& name, const std::string& text) {
    const std::filesystem::path dir = h.work.path() / name;
    std::filesystem::create_directories(dir);
    std::ofstream(dir / (name + ".c")) << text;
    compileIn(dir, name, "");
    return dir;
}

int lineOf(const std::string& text, const std::string& mark) {
    const std::size_t at = text.find(mark);
    return at == std::string::npos ? 0 : static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n')) + 1;
}

struct BitFieldDecl {
    std::string name;
    int width;
};

// Bit fields of char units at every position with every width that fits
// there (a field that does not fit begins the next byte), then int fields
// of 9 to 16 bits, which reach into the next byte.
std::vector<BitFieldDecl> bitFieldDecls() {
    std::set<std::pair<int, int>> open;
    for (int p = 0; p < 8; ++p)
        for (int w = 1; p + w <= 8; ++w) open.emplace(p, w);
    std::vector<BitFieldDecl> out;
    int pos = 0;
    while (!open.empty()) {
        // The narrowest open width here; with none, on to the next place
        // that has one.
        int width = pos == 0 ? open.begin()->first : 8 - pos;
        if (const auto next = open.lower_bound({pos, 0}); next != open.end() && next->first == pos) {
            width = next->second;
            open.erase(next);
        }
        out.push_back({"c" + std::to_string(out.size()), width});
        pos = (pos + width) % 8;
    }
    for (int w = 9; w <= 16; ++w) out.push_back({"i" + std::to_string(w), w});
    return out;
}

// Structures of bit fields, signed and unsigned, as data, idata and xdata
// globals and as elements of xdata arrays, each field given a value of its
// own by the program. On the simulated board at the line after the
// assignments every field's watch shows that value: its last width binary
// digits by default, the value itself in decimal (a signed field's sign
// extended from its top bit). SDCC's file gives every position and width
// the family asks for (checked on the file itself).
TEST(SdccWatches, EveryBitFieldShowsTheValueTheProgramGaveIt) {
    const std::vector<BitFieldDecl> fields = bitFieldDecls();
    struct Instance {
        std::string expression;
        bool isSigned;
    };
    std::vector<Instance> instances;
    std::string text;
    for (const bool isSigned : {false, true}) {
        const std::string sign = isSigned ? "signed" : "unsigned";
        const std::string tag = isSigned ? "bs" : "bu";
        text += "struct " + tag + " {\n";
        for (const auto& f : fields)
            text += "    " + sign + (f.width > 8 ? " int " : " char ") + f.name + " : " + std::to_string(f.width) + ";\n";
        text += "};\n";
        const std::string d = "d" + tag, i = "i" + tag, x = "x" + tag, a = "a" + tag;
        text += "struct " + tag + " " + d + ";\n__idata struct " + tag + " " + i + ";\n__xdata struct " + tag + " " +
                x + ";\n__xdata struct " + tag + " " + a + "[3];\n";
        for (const std::string& e : {d, i, x, a + "[0]", a + "[1]", a + "[2]"}) instances.push_back({e, isSigned});
    }
    std::mt19937 random(52);
    std::map<std::string, long> assigned;
    // One function per instance.
    text += "volatile unsigned char out;\n";
    std::vector<std::vector<std::string>> setters;
    for (const auto& in : instances) {
        auto& sets = setters.emplace_back();
        for (const auto& f : fields) {
            const long span = 1L << f.width;
            long v = static_cast<long>(random() % static_cast<unsigned long>(span));
            if (in.isSigned && v >= span / 2) v -= span;
            const std::string e = in.expression + "." + f.name;
            assigned[e] = v;
            sets.push_back(e + " = " + std::to_string(v) + ";");
        }
    }
    text += settersAndMain(setters);

    SdccHost h;
    ASSERT_EQ(h.object->AG_Init(0x100, 0), 0u);
    const auto dir = compileText(h, "bitfields", text);
    const auto cdb = readLines((dir / "bitfields.cdb").string());
    // The places SDCC gave: every char position and width, signed and
    // unsigned, and fields that reach over a byte's end.
    std::set<std::string> places;
    for (const auto& line : cdb)
        for (std::size_t at = line.find("SB"); at != std::string::npos; at = line.find("SB", at + 1)) {
            const std::size_t colon = line.find(':', at);
            const std::string place = line.substr(at + 2, colon + 2 - at - 2);
            const int pos = std::stoi(place), width = std::stoi(place.substr(place.find('$') + 1));
            places.insert(pos + width > 8 ? std::string("across ") + place.back() : place);
        }
    for (const char sign : {'S', 'U'}) {
        for (int p = 0; p < 8; ++p)
            for (int w = 1; p + w <= 8; ++w)
                EXPECT_TRUE(places.count(std::to_string(p) + "$" + std::to_string(w) + ":" + sign)) << p << " " << w;
        EXPECT_TRUE(places.count(std::string("across ") + sign));
    }

    ASSERT_NO_FATAL_FAILURE(load(h, (dir / "bitfields.cdb").string()));
    ASSERT_NO_FATAL_FAILURE(runFromResetToLine(h, lineOf(text, "/* stop */")));
    std::size_t wrong = 0;
    for (const auto& in : instances)
        for (const auto& f : fields) {
            const std::string e = in.expression + "." + f.name;
            const long v = assigned.at(e);
            std::string binary;
            for (int b = f.width - 1; b >= 0; --b) binary += (static_cast<unsigned long>(v) >> b & 1) != 0 ? '1' : '0';
            const std::string shown = watchText(h, e), decimal = watchText(h, e, display_format::Decimal);
            if (shown == binary && decimal == std::to_string(v)) continue;
            if (++wrong <= 20) ADD_FAILURE() << e << " (width " << f.width << ") = " << v << ": shows " << shown << ", " << decimal;
        }
    EXPECT_EQ(wrong, 0u) << "of " << instances.size() * fields.size();
}

// The parts of a CDB type descriptor, each written by the generator below
// as C and read back here from the simulator's bytes as the watch must
// show them: an integer in its default display format (SDCC's order is
// low byte first), a pointer as its memory and target address.
enum class Part { U8, S8, S16, U16, S32, Enum, Inner, InnerArray, Bytes, PtrX, PtrD, PtrI, PtrP, PtrC, PtrG };
struct PartRow {
    Part part;
    const char* declaration;  // with %s for the member's name
    int size;
};
constexpr PartRow kParts[] = {
    {Part::U8, "unsigned char %s", 1},        {Part::S8, "signed char %s", 1},
    {Part::S16, "int %s", 2},                 {Part::U16, "unsigned int %s", 2},
    {Part::S32, "long %s", 4},                {Part::Enum, "enum colour %s", 1},
    {Part::Inner, "struct inner %s", 13},     {Part::InnerArray, "struct inner %s[2]", 26},
    {Part::Bytes, "unsigned char %s[3]", 3},  {Part::PtrX, "__xdata struct inner *%s", 2},
    {Part::PtrD, "__data struct inner *%s", 1}, {Part::PtrI, "__idata unsigned char *%s", 1},
    {Part::PtrP, "__pdata unsigned char *%s", 1}, {Part::PtrC, "__code unsigned char *%s", 2},
    {Part::PtrG, "struct inner *%s", 3},
};
const PartRow& partRow(Part p) {
    for (const auto& r : kParts)
        if (r.part == p) return r;
    return kParts[0];
}
struct Member {
    const char* name;
    Part part;
};
// The members of the structures the program declares, in order.
const std::vector<Member> kInner = {{"x", Part::U8}, {"y", Part::S16}, {"z", Part::S32},
                                    {"w", Part::S8}, {"u", Part::U16}, {"c", Part::Enum}, {"v", Part::S16}};
const std::vector<Member> kOuter = {{"k", Part::S8},    {"in", Part::Inner}, {"arr", Part::InnerArray},
                                    {"px", Part::PtrX}, {"pd", Part::PtrD},  {"pg", Part::PtrG},
                                    {"pc", Part::PtrC}, {"pi", Part::PtrI},  {"pp", Part::PtrP},
                                    {"col", Part::Enum}, {"b", Part::Bytes}, {"n", Part::U16}};

// SDCC packs a structure's members without gaps.
unsigned sizeOf(const std::vector<Member>& members) {
    unsigned size = 0;
    for (const auto& m : members) size += static_cast<unsigned>(partRow(m.part).size);
    return size;
}

std::string declare(const Member& m) {
    char text[80];
    std::snprintf(text, sizeof text, partRow(m.part).declaration, m.name);
    return text;
}

// The simulator's memories as a watch reaches them.
struct Memories {
    SdccHost& h;
    char space;  // 'D' internal, 'X' external, 'C' code
    std::uint8_t at(unsigned address) const {
        if (space == 'D') return h.board.internal(static_cast<std::uint8_t>(address));
        if (space == 'C') return h.board.code(h.board.hardwareBank(), static_cast<std::uint16_t>(address));
        return h.board.xdata(static_cast<std::uint16_t>(address));
    }
    unsigned value(unsigned address, int size) const {
        unsigned v = 0;
        for (int i = size; i-- > 0;) v = v << 8 | at(address + static_cast<unsigned>(i));
        return v;
    }
};

std::string hex(unsigned v, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, v);
    return text;
}

// Every leaf below `expression` (at `address` of `memory`) with the text its
// watch must show, read from the simulator's bytes.
void leaves(const Memories& memory, const std::string& expression, unsigned address, const std::vector<Member>& members,
            std::map<std::string, std::string>& out, int depth = 0, const std::string& separator = ".") {
    unsigned offset = 0;
    for (const Member& m : members) {
        const std::string e = expression + separator + m.name;
        const unsigned at = address + offset;
        offset += static_cast<unsigned>(partRow(m.part).size);
        auto pointee = [&](char space, unsigned target) {
            if (depth == 0) leaves(Memories{memory.h, space}, e, target, kInner, out, depth + 1, "->");
        };
        const unsigned v = memory.value(at, partRow(m.part).size);
        switch (m.part) {
        case Part::U8:
        case Part::Enum: out[e] = hex(v, 2); break;
        case Part::S8: out[e] = std::to_string(static_cast<std::int8_t>(v)); break;
        case Part::S16: out[e] = std::to_string(static_cast<std::int16_t>(v)); break;
        case Part::U16: out[e] = hex(v, 4); break;
        case Part::S32: out[e] = std::to_string(static_cast<std::int32_t>(v)); break;
        case Part::Inner: leaves(memory, e, at, kInner, out, depth); break;
        case Part::InnerArray:
            for (unsigned i = 0; i < 2; ++i)
                leaves(memory, e + "[" + std::to_string(i) + "]", at + sizeOf(kInner) * i, kInner, out, depth);
            break;
        case Part::Bytes:
            // An element of an array shows in brackets.
            for (unsigned i = 0; i < 3; ++i) out[e + "[" + std::to_string(i) + "]"] = "[" + hex(memory.at(at + i), 2) + "]";
            break;
        case Part::PtrX: out[e] = "Ext." + hex(v, 4), pointee('X', v); break;
        case Part::PtrD: out[e] = "Int." + hex(v, 4), pointee('D', v); break;
        case Part::PtrI: out[e] = "Int." + hex(v, 4), out["*" + e] = hex(Memories{memory.h, 'D'}.at(v), 2); break;
        case Part::PtrP: out[e] = "Ext." + hex(v, 4), out["*" + e] = hex(Memories{memory.h, 'X'}.at(v), 2); break;
        case Part::PtrC: out[e] = "Prg." + hex(v, 4), out["*" + e] = hex(Memories{memory.h, 'C'}.at(v), 2); break;
        case Part::PtrG: {
            // SDCC's tags: 0x00 external, 0x40 internal, 0x60 paged, 0x80 code.
            const unsigned tag = v >> 16, target = v & 0xFFFF;
            const char space = tag == 0x40 ? 'D' : tag == 0x80 ? 'C' : 'X';
            out[e] = (space == 'D' ? "Int." : space == 'C' ? "Prg." : "Ext.") + hex(target, 4);
            pointee(space, target);
            break;
        }
        }
    }
}

// A program of nested structures, arrays of structures, enumerations and
// pointers of every SDCC kind (pointing into data, idata, xdata, pdata and
// code), placed in data, idata and xdata, its numbers set at random. On the
// simulated board at the line after the assignments, every leaf of every
// variable (each member, each element, each pointer and each member of
// what it points to) shows what the simulator's bytes hold there.
TEST(SdccWatches, EveryPartOfATypeDescriptorShowsTheSimulatorsBytes) {
    std::string text = "enum colour { RED, GREEN = 5, BLUE = 200 };\nstruct inner {\n";
    for (const auto& m : kInner) text += "    " + declare(m) + ";\n";
    text += "};\nstruct outer {\n";
    for (const auto& m : kOuter) text += "    " + declare(m) + ";\n";
    text += "};\n"
            "struct inner din;\n__idata struct inner iin;\n__xdata struct inner xin;\n"
            "__code struct inner cin = {1, -2, 3, -4, 5, GREEN, 7};\n"
            "__code unsigned char table[4] = {0x11, 0x22, 0x33, 0x44};\n__pdata unsigned char pv;\n"
            "__idata struct outer io;\n__xdata struct outer xo[2];\n"
            "volatile unsigned char out;\n";
    std::mt19937 random(126);
    auto number = [&](Part p) -> std::string {
        switch (p) {
        case Part::Enum: return std::vector<std::string>{"RED", "GREEN", "BLUE"}[random() % 3];
        case Part::S8: return std::to_string(static_cast<int>(random() % 256) - 128);
        case Part::S16: return std::to_string(static_cast<int>(random() % 65536) - 32768);
        case Part::S32: return std::to_string(static_cast<std::int32_t>(random())) + "L";
        case Part::U16: return std::to_string(random() % 65536);
        default: return std::to_string(random() % 256);
        }
    };
    // Numbers everywhere, then each outer's pointers at targets of their kinds.
    std::vector<std::string> sets;
    auto setInner = [&](const std::string& e) {
        for (const auto& m : kInner) sets.push_back(e + "." + m.name + " = " + number(m.part) + ";");
    };
    for (const std::string e : {"din", "iin", "xin"}) setInner(e);
    const std::vector<std::array<std::string, 7>> pointers = {
        {"io", "&xin", "&din", "&din", "&table[1]", "&iin.x", "&pv"},
        {"xo[0]", "&xin", "&din", "&xin", "&table[3]", "&iin.w", "&pv"},
        {"xo[1]", "&xin", "&din", "&cin", "&table[0]", "&iin.c", "&pv"},
    };
    for (const auto& p : pointers) {
        const std::string& e = p[0];
        for (const auto& m : kOuter)
            if (m.part == Part::S8 || m.part == Part::U16 || m.part == Part::Enum)
                sets.push_back(e + "." + m.name + " = " + number(m.part) + ";");
        setInner(e + ".in");
        setInner(e + ".arr[0]");
        setInner(e + ".arr[1]");
        for (int i = 0; i < 3; ++i) sets.push_back(e + ".b[" + std::to_string(i) + "] = " + number(Part::U8) + ";");
        const char* names[] = {"px", "pd", "pg", "pc", "pi", "pp"};
        for (int i = 0; i < 6; ++i) sets.push_back(e + "." + names[i] + " = " + p[static_cast<std::size_t>(i) + 1] + ";");
    }
    sets.push_back("pv = " + number(Part::U8) + ";");
    // A function of at most 40 lines each.
    std::vector<std::vector<std::string>> setters;
    for (std::size_t i = 0; i < sets.size(); i += 40)
        setters.emplace_back(sets.begin() + static_cast<std::ptrdiff_t>(i),
                             sets.begin() + static_cast<std::ptrdiff_t>(std::min(sets.size(), i + 40)));
    text += settersAndMain(setters);

    SdccHost h;
    ASSERT_EQ(h.object->AG_Init(0x100, 0), 0u);
    const auto dir = compileText(h, "types", text);
    const auto cdb = readLines((dir / "types.cdb").string());
    ASSERT_NO_FATAL_FAILURE(load(h, (dir / "types.cdb").string()));
    ASSERT_NO_FATAL_FAILURE(runFromResetToLine(h, lineOf(text, "/* stop */")));

    // Where SDCC placed the variables, from its linker records.
    std::map<std::string, unsigned> placed;
    for (const auto& line : cdb)
        if (startsWith(line, "L:G$")) {
            std::size_t at = 0;
            placed[cut(line, at, '$', '$')] = hexAfterColon(line);
        }
    // The test's sizes are SDCC's.
    ASSERT_EQ(static_cast<unsigned>(partRow(Part::Inner).size), sizeOf(kInner));
    for (const auto& line : cdb) {
        const std::string size = "({" + std::to_string(startsWith(line, "S:G$io$") ? sizeOf(kOuter) : sizeOf(kInner)) + "}";
        if (startsWith(line, "S:G$io$") || startsWith(line, "S:G$din$")) {
            EXPECT_NE(line.find(size), std::string::npos) << line;
        }
    }
    std::map<std::string, std::string> expected;
    for (const auto& [name, space] : std::vector<std::pair<std::string, char>>{{"din", 'D'}, {"iin", 'D'}, {"xin", 'X'}})
        leaves(Memories{h, space}, name, placed.at(name), kInner, expected);
    leaves(Memories{h, 'D'}, "io", placed.at("io"), kOuter, expected);
    for (unsigned i = 0; i < 2; ++i)
        leaves(Memories{h, 'X'}, "xo[" + std::to_string(i) + "]", placed.at("xo") + sizeOf(kOuter) * i, kOuter,
               expected);
    std::size_t wrong = 0;
    for (const auto& [e, held] : expected) {
        const std::string shown = watchText(h, e);
        if (shown != held && ++wrong <= 20) ADD_FAILURE() << e << ": shows " << shown << ", the board holds " << held;
    }
    EXPECT_EQ(wrong, 0u) << "of " << expected.size();
}

#else

TEST(SdccWatches, EveryLocalShowsItsValueInItsFunctionAndNoneOutside) { GTEST_SKIP() << "sdcc is not installed"; }
TEST(SdccWatches, BitGlobalsShowTheirOwnBitOrNoValue) { GTEST_SKIP() << "sdcc is not installed"; }
TEST(SdccWatches, EveryBitFieldShowsTheValueTheProgramGaveIt) { GTEST_SKIP() << "sdcc is not installed"; }
TEST(SdccWatches, EveryPartOfATypeDescriptorShowsTheSimulatorsBytes) { GTEST_SKIP() << "sdcc is not installed"; }

#endif

}  // namespace
}  // namespace tarvex
