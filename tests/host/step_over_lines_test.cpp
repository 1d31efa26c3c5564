// The line step over ("Jump over call" at the line level) on the simulated
// board, for every way a line's code can end: it halts where the program
// goes next, as instruction steps find it, whether the line returns, jumps
// away, has no function, or calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/format.hpp"
#include "emulator/banking.hpp"
#include "emulator/debug/run_control.hpp"
#include "host/command.hpp"
#include "host/load/loader.hpp"
#include "host/options.hpp"
#include "sim/cpu8051.hpp"
#include "tests/support/host/sim_host.hpp"

namespace tarvex {
namespace {

// One source line of the program: where its code starts, its bytes, and
// the function it belongs to ("" for none).
struct Line {
    int number;
    std::uint16_t at;
    std::vector<std::uint8_t> code;
    const char* function;
    const char* ending;
};

constexpr std::uint8_t IncA = 0x04;

// main calls a function for each way of leaving a line: by RET, by RETI,
// and by a jump (LJMP, AJMP, SJMP, JMP @A+DPTR) into fret. The reset
// vector's LJMP is a line outside any function, as SDCC's CDB has it.
const std::vector<Line>& Program() {
    static const std::vector<Line> lines = {
        {5, 0x0000, {0x02, 0x01, 0x00}, "", "LJMP, no function"},
        {10, 0x0100, {0x75, 0x31, 0x60}, "main", "ordinary"},
        {11, 0x0103, {0x74, 0x01}, "main", "ordinary"},
        {12, 0x0105, {0x12, 0x02, 0x00}, "main", "call"},
        {13, 0x0108, {0x12, 0x02, 0x20}, "main", "call"},
        {14, 0x010B, {0x12, 0x02, 0x40}, "main", "call of a tail jump"},
        {15, 0x010E, {0x12, 0x02, 0x60}, "main", "call"},
        {16, 0x0111, {0x12, 0x02, 0x70}, "main", "call"},
        {17, 0x0114, {0xF5, 0x30, 0x12, 0x02, 0xA0}, "main", "call"},
        {18, 0x0119, {0x80, 0xE8}, "main", "SJMP within the function"},
        {20, 0x0200, {IncA}, "fret", "ordinary"},
        {21, 0x0201, {IncA, 0x22}, "fret", "RET"},
        {30, 0x0220, {IncA}, "freti", "ordinary"},
        {31, 0x0221, {IncA, 0x32}, "freti", "RETI"},
        {40, 0x0240, {IncA}, "fljmp", "ordinary"},
        {41, 0x0241, {IncA, 0x02, 0x02, 0x00}, "fljmp", "LJMP out"},
        {50, 0x0260, {IncA}, "fajmp", "ordinary"},
        {51, 0x0261, {IncA, 0x41, 0x00}, "fajmp", "AJMP out"},
        {60, 0x0270, {IncA}, "fsjmp", "ordinary"},
        {61, 0x0271, {IncA, 0x80, 0x8C}, "fsjmp", "SJMP out"},
        {70, 0x02A0, {IncA}, "fjmpa", "ordinary"},
        {71, 0x02A1, {0x90, 0x02, 0x00, 0xE4, 0x73}, "fjmpa", "JMP @A+DPTR"},
    };
    return lines;
}

std::string hexRecord(std::uint16_t at, const std::vector<std::uint8_t>& bytes) {
    unsigned sum = static_cast<unsigned>(bytes.size()) + (at >> 8) + (at & 0xFF);
    std::string text = ":" + Format("%.2X%.4X00", static_cast<unsigned>(bytes.size()), at);
    for (std::uint8_t b : bytes) {
        text += Format("%.2X", b);
        sum += b;
    }
    return text + Format("%.2X", (0x100 - (sum & 0xFF)) & 0xFF);
}

// The CDB file and the Intel HEX beside it, as SDCC writes them.
std::string writeProgram(const test::TempDir& dir) {
    std::map<std::string, std::pair<std::uint16_t, std::uint16_t>> extent;
    std::ofstream hex(dir.file("t.ihx"));
    for (const Line& l : Program()) {
        hex << hexRecord(l.at, l.code) << "\n";
        if (*l.function == 0) continue;
        const auto end = static_cast<std::uint16_t>(l.at + l.code.size() - 1);
        auto [it, fresh] = extent.try_emplace(l.function, l.at, end);
        if (!fresh) it->second.second = end;
    }
    hex << ":00000001FF\n";
    std::ofstream cdb(dir.file("t.cdb"));
    cdb << "M:t\n";
    for (const auto& [name, range] : extent) cdb << "F:G$" << name << "$0_0$0({2}DF,SV:S),C,0,0,0,0,0\n";
    for (const auto& [name, range] : extent)
        cdb << "L:G$" << name << "$0_0$0:" << Format("%X", range.first) << "\nL:XG$" << name
            << "$0_0$0:" << Format("%X", range.second) << "\n";
    for (const Line& l : Program()) {
        if (*l.function == 0)
            cdb << "L:A$t$" << l.number << ":" << Format("%X", l.at) << "\n";
        else
            cdb << "L:C$t.c$" << l.number << "$1_0$1:" << Format("%X", l.at) << "\n";
    }
    return dir.file("t.cdb");
}

struct StepHost : test::SimHost {
    StepHost() {
        open(environment());
        EXPECT_EQ(object->AG_Init(0x100, 0), 0u);
        object->AG_Init(0x300 + 15, reinterpret_cast<std::uintptr_t>(&pcVar));
        object->Options().SetHochsprachenTyp(TCompiler::C51_SDCC);
        loadObject(writeProgram(work));
    }
    ~StepHost() { object.reset(); }

    std::uint16_t cpuPc() {
        std::uint16_t pc = 0;
        board.withCpu([&](const sim::Cpu8051& cpu) { pc = cpu.pc(); });
        return pc;
    }
    std::uint8_t cpuSp() {
        std::uint8_t sp = 0;
        board.withCpu([&](const sim::Cpu8051& cpu) { sp = cpu.sfr(0x81); });
        return sp;
    }
    // The target reset, then run to the line's first arrival there.
    void reach(const Line& l) {
        ASSERT_EQ(object->AG_Init(0x400 + 13, 0), 0u);
        if (l.at == 0) return;
        std::uint32_t until = 0xFF000000u | l.at;
        ASSERT_EQ(object->AG_GoStep(3, 0, &until), 0u);
        ASSERT_EQ(cpuPc(), l.at);
    }
    void instructionStep() {
        object->Debug()->SetHighLevelMode(false);
        object->Debug()->SingleStep();
    }

    test::TempDir work;
    std::uint32_t pcVar = 0;
};

// The step over's rule walked by instruction steps from the line's start:
// the next arrival at the start of another line with the stack pointer no
// higher than at the start, so that calls and interrupts run through.
std::uint16_t nextLineByInstructions(StepHost& h, const Line& from) {
    std::set<std::uint16_t> starts;
    for (const Line& l : Program())
        if (l.at != from.at) starts.insert(l.at);
    const std::uint8_t sp = h.cpuSp();
    for (int n = 0; n < 400; ++n) {
        h.instructionStep();
        if (starts.count(h.cpuPc()) && h.cpuSp() <= sp) return h.cpuPc();
    }
    ADD_FAILURE() << "no next line from line " << from.number;
    return 0xFFFF;
}

TEST(StepOverLines, HaltsAtTheLineTheProgramReachesNextForEveryLineEnding) {
    StepHost h;
    ASSERT_FALSE(h.object->Loader().Failed());
    h.boxes.clear();
    // The select planes over the program: a step over borrows channel 12
    // for its run only.
    const auto planes = [&] {
        std::vector<std::uint8_t> out;
        for (std::uint16_t a = 0; a < 0x0300; ++a) out.push_back(h.board.select(6, a));
        return out;
    };
    const std::vector<std::uint8_t> before = planes();
    std::set<std::string> endings;
    for (const Line& l : Program()) {
        SCOPED_TRACE(Format("line %d (%s)", l.number, l.ending));
        endings.insert(l.ending);
        ASSERT_NO_FATAL_FAILURE(h.reach(l));
        const std::uint16_t expected = nextLineByInstructions(h, l);

        ASSERT_NO_FATAL_FAILURE(h.reach(l));
        auto c = std::make_unique<TVokWinKommando>(cmd::StepOver);
        c->flag = false;
        h.object->RunMenuCommand(std::move(c));
        bool running = true;
        for (int i = 0; i < 100 && running; ++i) {
            running = h.object->RunControl()->Poll();
            if (running) h.clock.sleepMs(10);
        }
        if (running) {
            ADD_FAILURE() << "the step ran away";
            h.object->RunControl()->Stop();
            continue;
        }
        EXPECT_EQ(h.cpuPc(), expected);
        EXPECT_EQ(h.pcVar & 0xFFFF, expected);
        EXPECT_FALSE(h.object->Debug()->TemporaryBreakpoint());
        EXPECT_TRUE(planes() == before);
    }
    EXPECT_EQ(endings.size(), 11u);
    for (const auto& b : h.boxes.shown()) ADD_FAILURE() << b.text;
}

// ---------------------------------------------------------------- SDCC programs

// The programs are compiled by sdcc at test time; a build without it (the
// cross builds) has nothing to run them on.
#ifdef TARVEX_SDCC

constexpr std::uint8_t Psbank = 0xB1;
constexpr std::uint16_t BankedAreaStart = 0x8000;

// One generated program: which of the ways of reaching code it has, and in
// which order its functions stand, so that a naked function's end falls on
// the first address of each kind of function after it.
struct Shape {
    bool nakedStartup;  // _sdcc_external_startup written naked, before main
    int depth;          // of the recursion
    int period;         // machine cycles between timer interrupts, 0 none
    bool banked;        // a function in code bank 1, called through the trampoline
    int order;          // rotates the functions before main
};

const std::vector<Shape>& Shapes() {
    static const std::vector<Shape> shapes = {
        {true, 3, 120, false, 0},
        {false, 2, 0, false, 3},
        {true, 2, 180, true, 2},
        {false, 3, 0, true, 1},
    };
    return shapes;
}

std::string functionsText(const Shape& s) {
    std::vector<std::string> parts = {
        "int sum(int n) __reentrant {\n    if (n == 0)\n        return 0;\n    return n + sum(n - 1);\n}\n",
        "int twice(int x) { return x + x; }\n",
        "int thrice(int x) {\n    return x + x + x;\n}\n",
        "void tick(void) __interrupt(1) {\n    ticks++;\n}\n",
        // A naked function: its end lands on the next function's start.
        "void helper(void) __naked {\n    __asm\n        inc _ticks\n        ret\n    __endasm;\n}\n",
    };
    std::rotate(parts.begin(), parts.begin() + s.order % static_cast<int>(parts.size()), parts.end());
    std::string text;
    for (const auto& p : parts) text += p;
    return text;
}

std::string mainText(const Shape& s) {
    std::string text =
        "__sfr __at(0x89) TMOD;\n__sfr __at(0x8A) TL0;\n__sfr __at(0x8C) TH0;\n__sfr __at(0x88) TCON;\n"
        "__sfr __at(0xA8) IE;\n__sfr __at(0xB1) PSBANK;\n"
        "volatile int out;\nvolatile unsigned char ticks;\n"
        "int twice(int x);\nint thrice(int x);\nint sum(int n) __reentrant;\n"
        "int (*const ops[2])(int) = {twice, thrice};\n";
    if (s.banked) {
        text += "int far_add(int x) __banked;\n";
        text +=
            "void __sdcc_banked_call(void) __naked {\n    __asm\n        push _PSBANK\n        mov a, r2\n"
            "        mov _PSBANK, a\n        push ar0\n        push ar1\n        ret\n    __endasm;\n}\n";
        text +=
            "void __sdcc_banked_ret(void) __naked {\n    __asm\n        pop _PSBANK\n        ret\n    __endasm;\n}\n";
    }
    text += functionsText(s);
    if (s.nakedStartup)
        text +=
            "unsigned char _sdcc_external_startup(void) __naked {\n    __asm\n        mov dpl, #0x00\n"
            "        ret\n    __endasm;\n}\n";
    text += "void main(void) {\n    unsigned char i;\n";
    if (s.period != 0)
        text += Format("    TMOD = 0x02;\n    TH0 = %d;\n    TL0 = %d;\n    TCON = 0x10;\n    IE = 0x82;\n",
                       256 - s.period, 256 - s.period);
    text += "    for (i = 0; i < 2; i++) {\n        out = sum(" + std::to_string(s.depth) +
            ");\n        out = ops[i & 1](out);\n        helper();\n";
    if (s.banked) text += "        out = far_add(out);\n";
    text += "    }\n    for (;;)\n        ;\n}\n";
    return text;
}

// Compiles the program into the folder; answers its debug file.
std::string compileShape(const Shape& s, const std::filesystem::path& dir) {
    std::ofstream(dir / "prog.c") << mainText(s);
    std::string command = "cd '" + dir.string() + "' && ";
    if (s.banked) {
        std::ofstream(dir / "far.c") << "int far_add(int x) __banked {\n    return x + 1;\n}\n";
        command +=
            "'" TARVEX_SDCC "' --debug -c prog.c && '" TARVEX_SDCC "' --debug --codeseg BANK1 -c far.c && '" TARVEX_SDCC
            "' --debug -Wl-bBANK1=0x18000 -Wl-r -o prog.ihx prog.rel far.rel";
    } else {
        command += "'" TARVEX_SDCC "' --debug prog.c";
    }
    command += " > sdcc.log 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return (dir / "prog.cdb").string();
}

// Where the target stands: the PC and the logical bank PSBANK holds (0
// without banking).
struct Place {
    std::uint16_t pc;
    unsigned bank;
    bool operator==(const Place&) const = default;
    auto operator<=>(const Place&) const = default;
};

// The line starts of the debug file, read here on their own: those below
// the banked area in every bank, the others in the bank of their linear
// address.
struct LineStarts {
    std::set<std::uint16_t> common;
    std::set<Place> banked;
    // The functions' linear ranges, from their start and end labels.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> functions;
    bool at(const Place& p) const { return common.count(p.pc) != 0 || banked.count(p) != 0; }
    bool inFunction(const Place& p) const {
        const std::uint32_t linear = common.count(p.pc) != 0 ? p.pc : p.bank << 16 | p.pc;
        for (const auto& [first, last] : functions)
            if (first <= linear && linear <= last) return true;
        return false;
    }
};

LineStarts readLineStarts(const std::string& cdb, bool banked) {
    LineStarts starts;
    std::map<std::string, std::uint32_t> firsts, lasts;
    std::ifstream in(cdb);
    for (std::string line; std::getline(in, line);) {
        const std::size_t colon = line.rfind(':');
        if (line.rfind("L:", 0) != 0 || colon == std::string::npos) continue;
        const auto linear = static_cast<std::uint32_t>(std::stoul(line.substr(colon + 1), nullptr, 16));
        // A function's labels: L:G$name$0$0 at its start, L:XG$name$0$0 at its end.
        const std::string label = line.substr(2, colon - 2);
        if (label.size() > 4 && label.compare(label.size() - 4, 4, "$0$0") == 0) {
            if (label.rfind("XG$", 0) == 0 || label.rfind("XF$", 0) == 0) lasts[label.substr(1)] = linear;
            if (label.rfind("G$", 0) == 0 || label.rfind("F$", 0) == 0) firsts[label] = linear;
        }
        if (line.rfind("L:C$", 0) != 0 && line.rfind("L:A$", 0) != 0) continue;
        const auto offset = static_cast<std::uint16_t>(linear & 0xFFFF);
        if (!banked || offset < BankedAreaStart)
            starts.common.insert(offset);
        else
            starts.banked.insert({offset, linear >> 16});
    }
    for (const auto& [name, first] : firsts)
        if (lasts.count(name)) starts.functions.emplace_back(first, lasts[name]);
    return starts;
}

struct SdccStepHost : test::SimHost {
    static sim::BoardConfig wiring(bool banked) {
        sim::BoardConfig config;
        if (banked) config.bankLines = sim::BankLines{Psbank, {0, 1, 2}};
        return config;
    }
    explicit SdccStepHost(bool banked) : SimHost(wiring(banked)), banked(banked) {
        open(environment());
        EXPECT_EQ(object->AG_Init(0x100, 0), 0u);
        object->AG_Init(0x300 + 15, reinterpret_cast<std::uintptr_t>(&pcVar));
        // Mode 3: logical bank b in hardware bank 3 - b.
        if (banked) bankMode3(BankedAreaStart, "B1");
        object->Options().SetHochsprachenTyp(TCompiler::C51_SDCC);
    }
    ~SdccStepHost() { object.reset(); }

    void load(const std::string& cdb) {
        TVokWinKommando c(cmd::Load);
        c.memoryKind = memkind::Program;
        c.fileFormat = fileformat::Object;
        c.options = loadflag::ClearSymbols;
        if (banked) c.start = AllBanksAdresse(0);
        c.text1 = cdb;
        EXPECT_TRUE(Execute(c, object->Commands()));
        EXPECT_FALSE(object->Loader().Failed());
    }
    Place place() {
        Place p{};
        board.withCpu([&](const sim::Cpu8051& cpu) {
            p.pc = cpu.pc();
            p.bank = banked ? cpu.sfr(Psbank) & 0x03u : 0;
        });
        return p;
    }
    std::uint8_t sp() {
        std::uint8_t value = 0;
        board.withCpu([&](const sim::Cpu8051& cpu) { value = cpu.sfr(0x81); });
        return value;
    }
    void instructionStep() {
        object->Debug()->SetHighLevelMode(false);
        object->Debug()->SingleStep();
    }
    // Polls a run until it halts; false when it still runs after the
    // budget, which stops it.
    bool finish(int polls) {
        for (int i = 0; i < polls; ++i) {
            if (!object->RunControl()->Poll()) return true;
            clock.sleepMs(1);
        }
        object->RunControl()->Stop();
        return false;
    }
    // The target reset, then run to its first arrival at the place.
    bool reach(const Place& p) {
        EXPECT_EQ(object->AG_Init(0x400 + 13, 0), 0u);
        if (p.pc == 0) return place() == p;
        const bool common = !banked || p.pc < BankedAreaStart;
        object->Debug()->GoUntil(common ? (banked ? AllBanksAdresse(p.pc) : UnbankedAdresse(p.pc))
                                        : BankedAdresse(static_cast<std::uint8_t>(p.bank), p.pc));
        return finish(200) && place() == p;
    }
    // Command 11 at the line level; false when it still runs after the budget.
    bool stepOver() {
        auto c = std::make_unique<TVokWinKommando>(cmd::StepOver);
        c->flag = false;
        object->RunMenuCommand(std::move(c));
        return finish(400);
    }
    std::vector<std::uint8_t> planes() {
        std::vector<std::uint8_t> out;
        for (std::size_t hw : banked ? std::vector<std::size_t>{0, 1, 2, 3} : std::vector<std::size_t>{6})
            for (const std::uint16_t base : {std::uint16_t{0}, BankedAreaStart})
                for (std::uint16_t a = base; a < base + 0x800; ++a) out.push_back(board.select(hw, a));
        return out;
    }

    bool banked;
    test::TempDir work;
    std::uint32_t pcVar = 0;
};

constexpr int WalkLimit = 1400;

// What the rule's walk found: where the step over ends (none within the
// limit), and what it ran through on the way.
struct Walk {
    std::optional<Place> end;
    int steps = 0;
    bool deeperLine = false;  // a line start deeper in the stack
    bool interrupt = false;   // the timer's vector
};

// The step over's rule walked by instruction steps: the next arrival at the
// start of another line with the stack pointer no higher than at the start
// (at any stack pointer from code outside every function).
Walk walkOver(SdccStepHost& h, const LineStarts& starts) {
    const Place from = h.place();
    const std::uint8_t sp = starts.inFunction(from) ? h.sp() : 0xFF;
    Walk walk;
    for (; walk.steps < WalkLimit && !walk.end; ++walk.steps) {
        h.instructionStep();
        const Place p = h.place();
        if (p.pc == 0x000B) walk.interrupt = true;
        if (p == from || !starts.at(p)) continue;
        if (h.sp() <= sp)
            walk.end = p;
        else
            walk.deeperLine = true;
    }
    return walk;
}

// The line starts the program reaches from the reset, each where it gets
// there first.
std::vector<Place> reachedLines(SdccStepHost& h, const LineStarts& starts) {
    EXPECT_EQ(h.object->AG_Init(0x400 + 13, 0), 0u);
    std::vector<Place> out;
    std::set<Place> seen;
    // Until the program has found no new line for a while (its end loop).
    for (int quiet = 0; quiet < 1000; ++quiet) {
        Place p = h.place();
        // A common-area line is one line in whichever bank the program runs.
        const Place key = starts.common.count(p.pc) ? Place{p.pc, 0} : p;
        if (starts.at(p) && seen.insert(key).second) {
            out.push_back(p);
            quiet = 0;
        }
        h.instructionStep();
    }
    return out;
}

TEST(StepOverLines, EveryLineOfGeneratedSdccProgramsHaltsWhereTheDepthRuleSays) {
    int lines = 0, endless = 0, longest = 0;
    // The ways a step over meets the depth: a deeper line (recursion), an
    // interrupt, a line in code bank 1, the first line of a function that a
    // naked function's end shares.
    std::set<std::string> met;
    for (std::size_t k = 0; k < Shapes().size(); ++k) {
        const Shape& shape = Shapes()[k];
        SCOPED_TRACE(Format("program %u", static_cast<unsigned>(k)));
        SdccStepHost h(shape.banked);
        const std::string cdb = compileShape(shape, h.work.path());
        ASSERT_NO_FATAL_FAILURE(h.load(cdb));
        h.boxes.clear();
        const LineStarts starts = readLineStarts(cdb, shape.banked);
        std::set<std::uint32_t> nakedEnds;
        for (const auto& [first, last] : starts.functions) nakedEnds.insert(last);
        const std::vector<std::uint8_t> before = h.planes();
        for (const Place& at : reachedLines(h, starts)) {
            SCOPED_TRACE(Format("line at %.4X bank %u", at.pc, at.bank));
            ASSERT_TRUE(h.reach(at));
            const Walk walk = walkOver(h, starts);
            ASSERT_TRUE(h.reach(at));
            const bool halted = h.stepOver();
            ++lines;
            if (!walk.end) {
                ++endless;
                EXPECT_FALSE(halted) << "halted at " << Format("%.4X bank %u", h.place().pc, h.place().bank);
            } else if (!halted) {
                ADD_FAILURE() << "the step ran away, expected " << Format("%.4X bank %u", walk.end->pc, walk.end->bank);
            } else {
                const Place& end = *walk.end;
                EXPECT_EQ(h.place(), end)
                    << Format("%.4X bank %u, expected %.4X bank %u", h.place().pc, h.place().bank, end.pc, end.bank);
                EXPECT_EQ(h.pcVar & 0xFFFF, end.pc);
                longest = std::max(longest, walk.steps);
                if (walk.deeperLine) met.insert("deeper line");
                if (walk.interrupt) met.insert("interrupt");
                if (shape.banked && at.pc >= BankedAreaStart) met.insert("banked");
                if (std::any_of(starts.functions.begin(), starts.functions.end(),
                                [&](const auto& f) { return f.first == at.pc && nakedEnds.count(at.pc); }))
                    met.insert("after a naked function");
            }
            EXPECT_FALSE(h.object->Debug()->TemporaryBreakpoint());
            EXPECT_TRUE(h.planes() == before);
        }
        for (const auto& b : h.boxes.shown()) ADD_FAILURE() << b.text;
    }
    std::printf("%d lines stepped over (%d without a next line), the longest %d instructions\n", lines, endless,
                longest);
    EXPECT_GT(lines, 200);
    // The endless lines are the programs' closing loops; the others end well
    // inside the walk's limit.
    EXPECT_EQ(endless, static_cast<int>(Shapes().size()));
    EXPECT_LT(longest, WalkLimit / 2);
    EXPECT_EQ(met.size(), 4u);
}

#endif

}  // namespace
}  // namespace tarvex
