// A (re)start of the board, or a link that broke, leaves nothing in the
// spaces' caches: a board switched off and on in between holds other memory
// than the driver read from it before.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "emulator/memory_spaces.hpp"
#include "tests/support/target/sim_target.hpp"

namespace tarvex {
namespace {

// A space, a cell of it, and that cell (for bits its byte) on the simulated
// board, changed and read behind the driver's back.
struct Cell {
    const char* name;
    int kind;
    std::uint16_t at;
    std::function<void(test::SimTarget&, std::uint8_t)> set;
    std::function<std::uint8_t(test::SimTarget&)> get;
};

const Cell cells[] = {
    {"program", 0, 0x1234,
     [](test::SimTarget& r, std::uint8_t v) { r.board.setCode(r.board.hardwareBank(), 0x1234, v); },
     [](test::SimTarget& r) { return r.board.code(r.board.hardwareBank(), 0x1234); }},
    {"internal data", 1, 0x31, [](test::SimTarget& r, std::uint8_t v) { r.board.setMaster(0x7A31, v); },
     [](test::SimTarget& r) { return r.board.master(0x7A31); }},
    {"external data", 2, 0x0100, [](test::SimTarget& r, std::uint8_t v) { r.board.setXdata(0x0100, v); },
     [](test::SimTarget& r) { return r.board.xdata(0x0100); }},
    // Bit 0x0B is bit 3 of internal data 0x21; the space reads its byte.
    {"bit", 3, 0x0B, [](test::SimTarget& r, std::uint8_t v) { r.board.setMaster(0x7A21, v); },
     [](test::SimTarget& r) { return r.board.master(0x7A21); }},
    // While the target stands, the monitor keeps B in master memory.
    {"sfr", 4, 0xF0, [](test::SimTarget& r, std::uint8_t v) { r.board.setMaster(0x7EFC, v); },
     [](test::SimTarget& r) { return r.board.master(0x7EFC); }},
    {"system", 5, 0x1000, [](test::SimTarget& r, std::uint8_t v) { r.board.setMaster(0x1000, v); },
     [](test::SimTarget& r) { return r.board.master(0x1000); }},
    {"emulation", 9, 0x2000,
     [](test::SimTarget& r, std::uint8_t v) { r.board.setSystem(r.board.hardwareBank(), false, 0x2000, v); },
     [](test::SimTarget& r) { return r.board.system(r.board.hardwareBank(), false, 0x2000); }},
    {"emulation high", 10, 0x2000,
     [](test::SimTarget& r, std::uint8_t v) { r.board.setSystem(r.board.hardwareBank(), true, 0x2000, v); },
     [](test::SimTarget& r) { return r.board.system(r.board.hardwareBank(), true, 0x2000); }},
};

// A way the board or its link goes down and (maybe) up again; `started`:
// the board is started afterwards, so the read must succeed.
struct Path {
    const char* name;
    bool started;
    std::function<void(test::SimTarget&)> run;
};

// A read elsewhere that breaks the link.
void breakLink(test::SimTarget& r, const std::function<void(sim::Board&)>& fault) {
    fault(r.board);
    EXPECT_ANY_THROW(r.space(SpaceKind::ExtData).ReadBlock(UnbankedAdresse(0x7000), 2));
    r.board.clearFaults();
    r.board.setSilent(false);
}
const auto longAnswer = [](sim::Board& b) { b.garbleNextAnswer(std::vector<std::uint8_t>(16, 0x5A)); };
const auto silence = [](sim::Board& b) { b.setSilent(true); };

const Path paths[] = {
    {"long answer, link restarted", false,
     [](test::SimTarget& r) {
         breakLink(r, longAnswer);
         r.emu->Restart();
     }},
    {"time-out, link restarted", false,
     [](test::SimTarget& r) {
         breakLink(r, silence);
         r.emu->Restart();
     }},
    {"time-out, link not yet restarted", false, [](test::SimTarget& r) { breakLink(r, silence); }},
    {"long answer, started again", true,
     [](test::SimTarget& r) {
         breakLink(r, longAnswer);
         r.emu->Restart();
         r.emu->Startup();
     }},
    {"time-out, started again", true,
     [](test::SimTarget& r) {
         breakLink(r, silence);
         r.emu->Restart();
         r.emu->Startup();
     }},
    {"a start that failed after the handshake", false,
     [](test::SimTarget& r) {
         r.emu->Restart();
         r.board.armAtCommand("y", [](sim::Board& b) { b.setSilent(true); });
         EXPECT_ANY_THROW(r.emu->Startup());
         r.board.clearFaults();
         r.board.setSilent(false);
     }},
    {"new start in the same driver", true,
     [](test::SimTarget& r) {
         r.emu->ResetMaster();
         r.emu->Startup();
     }},
};

std::uint8_t byteOf(const std::string& bytes) {
    return bytes.empty() ? 0 : static_cast<std::uint8_t>(bytes[0]);
}

void check(const Path& p, const Cell& c) {
    test::SimTarget r;
    r.start();
    TEmulSpeicher& space = *r.spaces->GetEmulSpeicher(c.kind);
    const TBankAdresse at = UnbankedAdresse(c.at);
    space.WriteBlock(at, std::string(1, '\x01'));
    const std::uint8_t written = c.get(r);
    ASSERT_NE(written, 0);
    ASSERT_EQ(byteOf(space.ReadBlock(at, 1)), written);
    // Now served from the cache.
    r.fresh();
    ASSERT_EQ(byteOf(space.ReadBlock(at, 1)), written);
    ASSERT_TRUE(r.log().empty());
    // The board forgets behind the driver's back, as in a power cycle.
    c.set(r, 0x00);
    ASSERT_EQ(c.get(r), 0x00);
    p.run(r);
    r.fresh();
    std::string got;
    try {
        got = space.ReadBlock(at, 1);
    } catch (const std::exception& e) {
        EXPECT_FALSE(p.started) << "refused after a start: " << e.what();
        return;
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(byteOf(got), c.get(r)) << "a value from before";
    EXPECT_FALSE(r.log().empty()) << "served without the board";
}

// Every space x every path: a cell the driver wrote and read before is,
// after the path, either refused or read from the board on the wire; after
// a start it is read, and it is the board's.
TEST(RestartCache, NothingReadBeforeARestartIsServedAfterIt) {
    for (const Path& p : paths) {
        for (const Cell& c : cells) {
            SCOPED_TRACE(std::string(p.name) + " / " + c.name);
            check(p, c);
        }
    }
}

}  // namespace
}  // namespace tarvex
