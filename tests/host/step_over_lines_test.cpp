// The line step over ("Jump over call" at the line level) on the simulated
// board, for every way a line's code can end: it halts where the program
// goes next, as instruction steps find it, whether the line returns, jumps
// away, has no function, or calls.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/format.hpp"
#include "emulator/debug/run_control.hpp"
#include "host/command.hpp"
#include "host/load/loader.hpp"
#include "host/options.hpp"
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
        {10, 0x0100, {0x75, 0x81, 0x60}, "main", "ordinary"},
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

// Instruction steps from the line's start until the PC stands at the start
// of another line; a call made on the way is stepped through to its return.
std::uint16_t nextLineByInstructions(StepHost& h, const Line& from) {
    std::set<std::uint16_t> starts;
    for (const Line& l : Program())
        if (l.at != from.at) starts.insert(l.at);
    for (int n = 0; n < 200; ++n) {
        const std::uint16_t pc = h.cpuPc();
        const std::uint8_t op = h.board.code(6, pc);
        const std::uint8_t sp = h.cpuSp();
        h.instructionStep();
        if (op == 0x12 || (op & 0x1F) == 0x11)
            for (int k = 0; k < 200 && h.cpuSp() > sp; ++k) h.instructionStep();
        if (starts.count(h.cpuPc())) return h.cpuPc();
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

}  // namespace
}  // namespace tarvex
