// A banked SDCC program (examples/build/banked.{cdb,hex}: main in the common
// area, far_twice in code bank 1, reached through SDCC's banked call that
// switches PSBANK) stepped on the simulated board in banking mode 3 (four
// banks of 64 KB) with the bank lines wired to PSBANK: the target runs in
// the bank the program selects, the IDE's steps find the common area's
// lines in every bank, and each step lands where the program goes.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/format.hpp"
#include "core/line_table.hpp"
#include "emulator/banking.hpp"
#include "emulator/debug/run_control.hpp"
#include "host/command.hpp"
#include "host/load/loader.hpp"
#include "host/options.hpp"
#include "tests/support/host/sim_host.hpp"

namespace tarvex {
namespace {

constexpr std::uint8_t Psbank = 0xB1;
constexpr std::uint16_t BankedAreaStart = 0x8000;

std::string example(const char* name) { return (test::sourceDir() / "examples" / "build" / name).string(); }

// Where a state of the target is: the PC and the logical bank PSBANK holds.
struct Place {
    std::uint16_t pc;
    unsigned bank;
    bool operator==(const Place&) const = default;
};

// The line starts of the debug file, read here on their own: the common
// area's in every bank, the banked area's in the bank of their linear
// address.
struct LineStarts {
    std::set<std::uint16_t> common;
    std::set<std::pair<unsigned, std::uint16_t>> banked;
    bool at(const Place& p) const {
        return p.pc < BankedAreaStart ? common.count(p.pc) != 0 : banked.count({p.bank, p.pc}) != 0;
    }
};

LineStarts readLineStarts(const std::string& cdb) {
    LineStarts starts;
    std::ifstream in(cdb);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("L:C$", 0) != 0 && line.rfind("L:A$", 0) != 0) continue;
        const std::uint32_t linear = static_cast<std::uint32_t>(std::stoul(line.substr(line.rfind(':') + 1), nullptr, 16));
        const auto offset = static_cast<std::uint16_t>(linear & 0xFFFF);
        if (offset < BankedAreaStart)
            starts.common.insert(offset);
        else
            starts.banked.insert({linear >> 16, offset});
    }
    return starts;
}

struct BankedBoard : test::SimHost {
    static sim::BoardConfig wiring() {
        sim::BoardConfig config;
        config.bankLines = sim::BankLines{Psbank, {0, 1, 2}};
        return config;
    }
    BankedBoard() : SimHost(wiring()) {
        open(environment());
        EXPECT_EQ(object->AG_Init(0x100, 0), 0u);
        object->AG_Init(0x300 + 15, reinterpret_cast<std::uintptr_t>(&pcVar));
        bankMode3(BankedAreaStart, "B1");
        object->Options().SetHochsprachenTyp(TCompiler::C51_SDCC);
        // The common area into every bank, bank 1's code into bank 1.
        TVokWinKommando load(cmd::Load);
        load.memoryKind = memkind::Program;
        load.fileFormat = fileformat::Object;
        load.options = loadflag::ClearSymbols;
        load.start = AllBanksAdresse(0);
        load.text1 = example("banked.cdb");
        EXPECT_TRUE(Execute(load, object->Commands()));
        EXPECT_FALSE(object->Loader().Failed());
        boxes.clear();
    }
    ~BankedBoard() { object.reset(); }

    Place place() {
        Place p{};
        board.withCpu([&](const sim::Cpu8051& cpu) {
            p.pc = cpu.pc();
            p.bank = cpu.sfr(Psbank) & 0x03u;
        });
        return p;
    }
    // Mode 3 keeps logical bank b in hardware bank 3 - b.
    std::uint8_t opcodeAt(const Place& p) { return board.code(3 - p.bank, p.pc); }
    void reset() { ASSERT_EQ(object->AG_Init(0x400 + 13, 0), 0u); }
    void instructionStep() {
        object->Debug()->SetHighLevelMode(false);
        object->Debug()->SingleStep();
    }

    // Command 11 at the line level; false when it ran away.
    bool stepOver() {
        auto c = std::make_unique<TVokWinKommando>(cmd::StepOver);
        c->flag = false;
        object->RunMenuCommand(std::move(c));
        for (int i = 0; i < 200; ++i) {
            if (!object->RunControl()->Poll()) return true;
            clock.sleepMs(10);
        }
        object->RunControl()->Stop();
        return false;
    }

    std::uint32_t pcVar = 0;
};

TEST(BankedSteps, EveryStepLandsWhereTheProgramGoesThroughABankedCall) {
    BankedBoard h;
    const LineStarts starts = readLineStarts(example("banked.cdb"));
    ASSERT_FALSE(starts.common.empty());
    ASSERT_FALSE(starts.banked.empty());

    // The common area's code in each bank's own copy (mode 3 keeps bank b
    // in hardware bank 3 - b), far_twice in bank 1's only.
    for (std::uint16_t a = 0; a < 0x00A1; ++a)
        for (std::size_t hw = 0; hw < 3; ++hw) ASSERT_EQ(h.board.code(hw, a), h.board.code(3, a)) << a;
    EXPECT_EQ(h.board.code(3, 0), 0x02);
    EXPECT_EQ(h.board.code(2, 0x8000), 0xAE);
    EXPECT_NE(h.board.code(0, 0x8000), 0xAE);

    // The program as instruction steps run it, from the reset through
    // far_twice in bank 1 and back to main's loop twice.
    ASSERT_NO_FATAL_FAILURE(h.reset());
    std::vector<Place> trace{h.place()};
    int returns = 0;
    bool inBank1 = false;
    for (int n = 0; n < 20000 && returns < 2; ++n) {
        h.instructionStep();
        trace.push_back(h.place());
        if (trace.back().pc == BankedAreaStart && trace.back().bank == 1) inBank1 = true;
        if (inBank1 && trace.back().pc < BankedAreaStart && starts.at(trace.back())) ++returns, inBank1 = false;
    }
    ASSERT_EQ(returns, 2) << "the banked call did not come back";
    EXPECT_EQ(trace.front(), (Place{0x0000, 3}));

    // The IDE's steps from the reset: a line step from a line's start to
    // the next line start the program reaches; one instruction from a RET
    // or from where no line starts.
    ASSERT_NO_FATAL_FAILURE(h.reset());
    std::set<unsigned> banksWithLines;
    std::size_t pos = 0;
    int steps = 0;
    while (pos + 1 < trace.size()) {
        const Place now = trace[pos];
        SCOPED_TRACE(Format("step %d from %.4X in bank %u", steps, now.pc, now.bank));
        ASSERT_EQ(h.place(), now);
        const std::uint8_t op = h.opcodeAt(now);
        const bool lineHere = starts.at(now);
        const TZeilennummer* line = h.object->Debug()->CurrentLine();
        EXPECT_EQ(line != nullptr, lineHere);
        if (line != nullptr) banksWithLines.insert(now.bank);
        const TBankAdresse pc = h.object->Debug()->PC();
        EXPECT_EQ(pc.offset, now.pc);
        if (now.pc >= BankedAreaStart) {
            EXPECT_EQ(pc.bank, now.bank);
        }
        std::size_t next = pos + 1;
        if (lineHere && op != 0x22 && op != 0x32)
            while (next < trace.size() && !starts.at(trace[next])) ++next;
        if (next >= trace.size()) break;
        if (lineHere && now.pc >= BankedAreaStart) {
            // far_twice's lines: the line step over, which halts on the
            // function's other lines in bank 1, or steps the line that
            // jumps out to the common area's banked return.
            ASSERT_TRUE(h.stepOver());
        } else {
            ASSERT_EQ(h.object->AG_GoStep(2, 1, nullptr), 0u);
        }
        ++steps;
        ASSERT_EQ(h.place(), trace[next]) << "expected " << Format("%.4X bank %u", trace[next].pc, trace[next].bank);
        EXPECT_EQ(h.pcVar & 0xFFFF, trace[next].pc);
        pos = next;
    }
    // Lines were found in the reset bank and in bank 1.
    EXPECT_TRUE(banksWithLines.count(3));
    EXPECT_TRUE(banksWithLines.count(1));
    // Every line of the common area stands at its offset in every bank.
    TZeilennummertabelle& lines = h.object->Lines();
    for (const std::uint16_t at : starts.common)
        for (std::uint8_t bank = 0; bank < 4; ++bank)
            EXPECT_NE(lines.FindByAddress(BankedAdresse(bank, at), 0), nullptr) << Format("%.4X bank %u", at, bank);
    EXPECT_GT(steps, 5);
    for (const auto& b : h.boxes.shown()) ADD_FAILURE() << b.text;
}

}  // namespace
}  // namespace tarvex
