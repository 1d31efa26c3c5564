// A read of several blocks across a recovery of the USB link: the device
// reopened in the middle of the read may belong to a board that was switched
// off and on, so no byte of the read may come from before the recovery,
// neither from the cache nor from the blocks already taken.
// Needs the stand-in D2XX library, which only the POSIX build makes.
#ifdef TARVEX_STANDIN_DIR
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "emulator/link/d2xx.hpp"
#include "platform/dynlib.hpp"
#include "sim/usb_bus.hpp"
#include "tests/support/target/sim_target.hpp"

namespace tarvex {
namespace {

// The driver's target model over the stand-in USB bus (SimTarget's wiring,
// with the bus's board in place of a serial line's).
struct UsbTarget {
    UsbTarget()
        : library(platform::DynamicLibrary::load(ftd2xx::LibraryName())),
          bus(plugBus(library, clock)),
          board(bus->addDevice("TX1", "TARVEX Emulator",
                               test::SimTarget::framed(test::SimBench::withMonitor({})))),
          options(root.path().string(), "") {
        std::filesystem::copy_file(test::sourceDir() / "data" / "VokMonitor.txt", root.file("VokMonitor.txt"));
        std::filesystem::copy_file(test::sourceDir() / "data" / "VokRegs.txt", root.file("VokRegs.txt"));
        options.sfrFile = root.file("VokRegs.txt");
        test::wireTarget(*this, options);
        emu->SetPortName("USB");
        test::startTarget(*this, [](const TEmulator& e) {
            return std::vector<std::string>{test::fpgaImageName(e, 0, 1)};
        });
    }
    ~UsbTarget() {
        spaces.reset();
        banking.reset();
        sfr.reset();
        emu.reset();
        bus->clear();
        bus->setClock(nullptr);
    }
    static sim::UsbBus* plugBus(platform::DynamicLibrary& library, platform::Clock& clock) {
        auto* get = library.function<sim::UsbBus* (*)()>("tarvex_sim_usb_bus");
        sim::UsbBus* bus = get();
        bus->clear();
        bus->setClock(&clock);
        return bus;
    }

    platform::FakeClock clock;
    platform::MemorySettingsStore settings;
    platform::DynamicLibrary library;
    sim::UsbBus* bus;
    sim::Board& board;
    platform::ScriptedMessageBoxes boxes;
    platform::ScriptedErrorDialog errorDialog;
    platform::RecordingNoticeWindow notice;
    platform::ScopedUi ui{&boxes, &errorDialog, &notice};
    test::TempDir root;
    StandaloneTargetOptions options;
    test::RecordingTargetParts recording;
    TargetParts parts;
    test::RecordingNotifier notifier;
    TRegisterTabelle registers;
    std::unique_ptr<TEmulator> emu;
    std::unique_ptr<TSfrConfig> sfr;
    std::unique_ptr<TBanking> banking;
    std::unique_ptr<TEmulSpaces> spaces;
};

// Four blocks of a space, and how the board changes one of their cells
// behind the driver's back (a cell the board keeps elsewhere is left alone).
struct Range {
    const char* name;
    int kind;
    std::uint16_t at;
    std::int32_t block;
    std::function<void(UsbTarget&, std::uint16_t, std::uint8_t)> set;
};
constexpr std::int32_t Blocks = 4;

const Range ranges[] = {
    {"program", 0, 0x1200, 128,
     [](UsbTarget& r, std::uint16_t a, std::uint8_t v) { r.board.setCode(r.board.hardwareBank(), a, v); }},
    {"internal data", 1, 0x30, 8,
     [](UsbTarget& r, std::uint16_t a, std::uint8_t v) { r.board.setMaster(0x7A00 + a, v); }},
    {"external data", 2, 0x0100, 1, [](UsbTarget& r, std::uint16_t a, std::uint8_t v) { r.board.setXdata(a, v); }},
    // Bits 0x0F-0x12 are held by internal data 0x21 and 0x22.
    {"bit", 3, 0x0F, 1,
     [](UsbTarget& r, std::uint16_t a, std::uint8_t v) {
         r.board.setMaster(static_cast<std::uint16_t>(0x7A20 + a / 8), v);
     }},
    // DPS and TCON lie in the monitor's save cells while the target stands.
    {"sfr", 4, 0x86, 1,
     [](UsbTarget& r, std::uint16_t a, std::uint8_t v) {
         if (a == 0x86) r.board.setMaster(0x7EF4, v);
         if (a == 0x88) r.board.setMaster(0x7EFB, v);
     }},
    {"system", 5, 0x1000, 16, [](UsbTarget& r, std::uint16_t a, std::uint8_t v) { r.board.setMaster(a, v); }},
    {"emulation", 9, 0x2000, 16,
     [](UsbTarget& r, std::uint16_t a, std::uint8_t v) { r.board.setSystem(r.board.hardwareBank(), false, a, v); }},
    {"emulation high", 10, 0x2000, 16,
     [](UsbTarget& r, std::uint16_t a, std::uint8_t v) { r.board.setSystem(r.board.hardwareBank(), true, a, v); }},
};

// A way the link recovers in the middle of a fetch and goes on: armed
// right before the fetch of the block (its first command is `prefix`).
struct Recovery {
    const char* name;
    std::function<void(UsbTarget&, const std::string& prefix)> arm;
};
const Recovery recoveries[] = {
    {"read error", [](UsbTarget& r, const std::string&) { r.bus->failNextRead(ftd2xx::FT_IO_ERROR, 0); }},
    {"write error", [](UsbTarget& r, const std::string&) { r.bus->failNextWrite(ftd2xx::FT_IO_ERROR, 0); }},
    {"queue status error after the answer",
     [](UsbTarget& r, const std::string& prefix) {
         sim::UsbBus* bus = r.bus;
         r.board.armAtCommand(prefix, [bus](sim::Board&) { bus->failNextQueueStatus(ftd2xx::FT_IO_ERROR); });
     }},
};

TBankAdresse blockAt(const Range& c, std::int32_t i) {
    return UnbankedAdresse(static_cast<std::uint16_t>(c.at + i * c.block));
}

void cacheAllBut(TEmulSpeicher& space, const Range& c, std::int32_t k) {
    for (std::int32_t i = 0; i < Blocks; ++i)
        if (i != k) space.ReadBlock(blockAt(c, i), c.block);
}

void check(const Recovery& path, const Range& c, std::int32_t k) {
    UsbTarget r;
    TEmulSpeicher& space = *r.spaces->GetEmulSpeicher(c.kind);
    const TBankAdresse at = UnbankedAdresse(c.at);
    const std::int32_t count = Blocks * c.block;
    // The first command of block k's fetch, as the read will send it.
    cacheAllBut(space, c, k);
    r.board.clearLog();
    space.ReadBlock(blockAt(c, k), c.block);
    ASSERT_FALSE(r.board.log().empty());
    const std::string prefix = r.board.log().front().name;
    r.spaces->EmulSpeicherNotify(notify::AllMemoryChanged, nullptr);

    cacheAllBut(space, c, k);
    const std::string before = space.ReadBlock(at, count);
    r.spaces->EmulSpeicherNotify(notify::AllMemoryChanged, nullptr);
    cacheAllBut(space, c, k);
    // The board forgets behind the driver's back, as in a power cycle.
    for (std::int32_t i = 0; i < count; ++i) {
        const auto a = static_cast<std::uint16_t>(c.at + i);
        c.set(r, a, static_cast<std::uint8_t>(~static_cast<std::uint8_t>(before[static_cast<std::size_t>(i)])));
    }
    const std::uint64_t epoch = r.emu->BoardEpoch();
    path.arm(r, prefix);
    const std::string got = space.ReadBlock(at, count);
    ASSERT_NE(r.emu->BoardEpoch(), epoch) << "no recovery in the read";
    r.spaces->EmulSpeicherNotify(notify::AllMemoryChanged, nullptr);
    const std::string board = space.ReadBlock(at, count);
    ASSERT_NE(board, before) << "the board did not change";
    EXPECT_EQ(got, board) << "bytes from before the recovery";
}

// Every space x every recovery path x the recovery at every block of a
// four-block read whose other blocks are cached: the read is the board's.
TEST(RecoveryRead, NoByteComesFromBeforeARecoveryInTheRead) {
    for (const Recovery& path : recoveries)
        for (const Range& c : ranges)
            for (std::int32_t k = 0; k < Blocks; ++k) {
                SCOPED_TRACE(std::string(path.name) + " / " + c.name + " / block " + std::to_string(k));
                check(path, c, k);
            }
}

}  // namespace
}  // namespace tarvex
#endif
