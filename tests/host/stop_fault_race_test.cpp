// The IDE's stop from another thread while a go waits, meeting a write that
// fails, on a real clock: which of the go's polls, the stop and the board's
// work on the running target comes first is the scheduler's choice, as in the
// IDE, and every cell runs several times. Whatever the stop answers must be
// true (success only with the target halted, failure only with a message),
// and the IDE's next session in the same loaded driver starts, resets the
// target and reads it.
//
// The clock is the real one run faster (TARVEX_STOP_RACE_SPEED, default 5),
// so that the link's long waits (a USB recovery's 6 s) pass in a fraction of
// the time; its own time limits shrink with them (a start's 4 s to 0.8 s), so
// a much faster clock on a loaded machine fails starts the link would make
// in real time. Each cell runs TARVEX_STOP_RACE_RUNS times (default 1), each
// run at another moment of the go's poll cycle; by hand, under load, run it
// with 100 and several processes at once, each a share of the cells
// (GTEST_TOTAL_SHARDS / GTEST_SHARD_INDEX).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/agdi_object.hpp"
#include "host/agdi_records.hpp"
#include "platform/serial_port.hpp"
#include "sim/board.hpp"
#include "sim/sim_serial_port.hpp"
#include "tests/support/hand_over_clock.hpp"
#include "tests/support/host/sim_host.hpp"
#include "tests/support/scaled_clock.hpp"
#if defined(TARVEX_STANDIN_DIR) && !defined(_WIN32)
#include "tests/support/host/usb_host.hpp"
#define TARVEX_STOP_RACE_USB 1
#endif

namespace tarvex {
namespace {

using Bytes = std::vector<std::uint8_t>;

// LJMP 0010H; at 0010H two NOPs and SJMP $: the go runs until stopped.
const Bytes Entry = {0x02, 0x00, 0x10};
const Bytes Body = {0x00, 0x00, 0x80, 0xFE};
const Bytes Xdata = {0xA5, 0x5A, 0xC3, 0x3C};
constexpr std::uint32_t CodeAt = 0xFF000000, XdataAt = 0x01000100;

std::uint32_t fromEnvironment(const char* name, std::uint32_t fallback) {
    const char* text = std::getenv(name);
    const long value = text ? std::atol(text) : 0;
    return value > 0 ? static_cast<std::uint32_t>(value) : fallback;
}

platform::Clock& raceClock() {
    static test::ScaledClock clock(fromEnvironment("TARVEX_STOP_RACE_SPEED", 5));
    return clock;
}

enum class Medium { Usb, Serial };

// USB: the D2XX status the write reports (I/O error, or device not opened),
// no byte moved. Serial: the write call fails, or it moves no byte.
enum class WriteFault { First, Second };

struct Cell {
    Medium medium;
    WriteFault fault;
    int times;      // failing writes in a row
    int write;      // which write of the stop's sequence ("I", then "WN") fails first
};

// How long after the target began to run a run's stop comes: every moment
// of the go's 10 ms poll cycle in turn.
std::uint32_t momentOf(std::uint32_t run) { return (run * 3) % 10; }

std::string cellName(const testing::TestParamInfo<Cell>& info) {
    const Cell& c = info.param;
    const bool usb = c.medium == Medium::Usb;
    std::string name = usb ? "Usb_" : "Serial_";
    name += c.fault == WriteFault::First ? (usb ? "IoError" : "CallFails") : (usb ? "NotOpened" : "NothingMoved");
    return name + "_x" + std::to_string(c.times) + "_write" + std::to_string(c.write);
}

std::vector<Cell> cellsOf(Medium medium) {
    std::vector<Cell> out;
    for (WriteFault fault : {WriteFault::First, WriteFault::Second})
        for (int times : {1, 2})
            for (int write : {0, 1}) out.push_back({medium, fault, times, write});
    return out;
}

// What a session needs of its host, whatever the medium.
struct RaceHost {
    virtual ~RaceHost() = default;
    virtual TAgdiObject& driver() = 0;
    virtual sim::Board& targetBoard() = 0;
    virtual platform::ScriptedMessageBoxes& shownBoxes() = 0;
    virtual void armWriteFault(const Cell& cell) = 0;
    virtual void clearWriteFault() = 0;

    std::uint32_t start() { return driver().AG_Init(agdi::code::Startup, 0); }
    std::uint32_t reset() { return driver().AG_Init(agdi::code::Exec + agdi::code::ExecReset, 0); }
    std::uint32_t write(std::uint32_t host, Bytes bytes) {
        agdi::MemRequest r{host, 0};
        return driver().AG_MemAcc(2, bytes.data(), &r, static_cast<std::uint32_t>(bytes.size()));
    }
    std::uint32_t read(std::uint32_t host, Bytes& out) {
        agdi::MemRequest r{host, 0};
        return driver().AG_MemAcc(1, out.data(), &r, static_cast<std::uint32_t>(out.size()));
    }
    bool prepare() {
        return write(CodeAt, Entry) == 0 && write(CodeAt + 0x10, Body) == 0 && write(XdataAt, Xdata) == 0 &&
               reset() == 0;
    }
    // The IDE ends the session and starts the next one in the same driver.
    virtual void endSession() = 0;
    // The session is started (and the program in place).
    bool started = false;
    std::string lastBox() {
        const auto& shown = shownBoxes().shown();
        return shown.empty() ? std::string("no message") : shown.back().text;
    }
};

// One run of a cell: go, the stop with the fault armed, then the next
// session. Whether the run held every property.
bool runOnce(RaceHost& h, const Cell& cell, std::uint32_t momentMs) {
    const int failuresBefore = testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
    h.shownBoxes().clear();
    std::atomic<bool> returned{false};
    std::thread go([&] {
        h.driver().AG_GoStep(4, 0, nullptr);
        returned = true;
    });
    EXPECT_TRUE(test::eventually([&] { return h.targetBoard().targetRunning() || returned; }));
    raceClock().sleepMs(momentMs);
    h.armWriteFault(cell);
    const std::uint32_t stop = h.driver().AG_GoStep(1, 0, nullptr);
    EXPECT_TRUE(test::eventually([&] { return returned.load(); })) << "the go did not return after the stop";
    go.join();
    // The go's own thread shows the failure once the go returns.
    if (stop == 1) {
        EXPECT_FALSE(h.targetBoard().targetRunning()) << "a stop reported success while the target runs";
    } else {
        EXPECT_FALSE(h.shownBoxes().shown().empty()) << "a stop failed without a message";
    }
    h.clearWriteFault();
    h.endSession();
    h.shownBoxes().clear();
    h.started = h.start() == 0;
    EXPECT_TRUE(h.started) << h.lastBox();
    EXPECT_FALSE(h.targetBoard().targetRunning()) << "the start did not reset the target";
    Bytes got(Xdata.size());
    EXPECT_EQ(h.read(XdataAt, got), 0u) << h.lastBox();
    EXPECT_EQ(got, Xdata);
    return testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() == failuresBefore;
}

void runCell(RaceHost& h, const Cell& cell) {
    const std::uint32_t runs = fromEnvironment("TARVEX_STOP_RACE_RUNS", 1);
    std::uint32_t failed = 0;
    for (std::uint32_t run = 0; run < runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run) + " at " + std::to_string(momentOf(run)) + " ms");
        // A session that an earlier run left unstarted is started first.
        if (!h.started) h.started = h.start() == 0 && h.prepare();
        if (!h.started) {
            ADD_FAILURE() << "no session to run in: " << h.lastBox();
            ++failed;
            continue;
        }
        if (!runOnce(h, cell, momentOf(run))) ++failed;
    }
    testing::Test::RecordProperty("runs", static_cast<int>(runs));
    testing::Test::RecordProperty("failed", static_cast<int>(failed));
    EXPECT_EQ(failed, 0u) << failed << " of " << runs << " runs failed";
}

// ---------------------------------------------------------------- serial

// A port over the in-process line whose writes fail as armed.
struct SerialWriteFault {
    std::mutex mutex;
    WriteFault kind = WriteFault::First;
    int skip = 0;
    int times = 0;
    // Whether this write fails; throws for a failing call.
    bool take() {
        std::lock_guard<std::mutex> g(mutex);
        if (times <= 0) return false;
        if (skip > 0) {
            --skip;
            return false;
        }
        --times;
        if (kind == WriteFault::First) throw platform::SerialError(31, "WriteFile");
        return true;
    }
};

class FaultySerialPort final : public platform::SerialPort {
public:
    FaultySerialPort(sim::Board& board, platform::Clock& clock, SerialWriteFault& fault)
        : line_(board, clock), fault_(fault) {}
    void configure(std::uint32_t baud) override { line_.configure(baud); }
    void setTimeouts(const platform::SerialTimeouts& t) override { line_.setTimeouts(t); }
    void setRts(bool on) override { line_.setRts(on); }
    void setDtr(bool on) override { line_.setDtr(on); }
    std::size_t read(std::uint8_t* buffer, std::size_t count) override { return line_.read(buffer, count); }
    std::size_t write(const std::uint8_t* buffer, std::size_t count) override {
        return fault_.take() ? 0 : line_.write(buffer, count);
    }
    std::size_t inputQueued() override { return line_.inputQueued(); }
    void purgeInput() override { line_.purgeInput(); }

private:
    sim::SimSerialPort line_;
    SerialWriteFault& fault_;
};

struct SerialRaceHost final : test::SimHost, RaceHost {
    SerialRaceHost() : SimHost({}, &raceClock()) {
        DriverEnvironment env = environment();
        env.clock = &raceClock();
        env.serialPortOpener = [this](const std::string&) -> std::unique_ptr<platform::SerialPort> {
            return std::make_unique<FaultySerialPort>(board, raceClock(), fault);
        };
        open(env);
    }
    // The driver goes first: its ports write through `fault`.
    ~SerialRaceHost() override { object.reset(); }
    TAgdiObject& driver() override { return *object; }
    sim::Board& targetBoard() override { return board; }
    platform::ScriptedMessageBoxes& shownBoxes() override { return boxes; }
    void armWriteFault(const Cell& cell) override {
        std::lock_guard<std::mutex> g(fault.mutex);
        fault.kind = cell.fault;
        fault.skip = cell.write;
        fault.times = cell.times;
    }
    void clearWriteFault() override {
        std::lock_guard<std::mutex> g(fault.mutex);
        fault.times = 0;
    }
    void endSession() override {
        object->AG_Init(agdi::code::Exec + agdi::code::ExecEnd, 0);
        object->AG_Init(agdi::code::Item + agdi::code::ItemHostWindow, reinterpret_cast<std::uintptr_t>(&sink));
    }

    SerialWriteFault fault;
};

// ---------------------------------------------------------------- USB

#ifdef TARVEX_STOP_RACE_USB
struct UsbRaceHost final : test::UsbHost, RaceHost {
    UsbRaceHost() : UsbHost(&raceClock()) { EXPECT_TRUE(library.loaded()) << library.errorText(); }
    TAgdiObject& driver() override { return *object; }
    sim::Board& targetBoard() override { return *usbBoard; }
    platform::ScriptedMessageBoxes& shownBoxes() override { return boxes; }
    void armWriteFault(const Cell& cell) override {
        bus->failNextWrite(cell.fault == WriteFault::First ? sim::UsbBus::IoError : sim::UsbBus::DeviceNotOpened, 0,
                           cell.times, cell.write);
    }
    void clearWriteFault() override { bus->clearFaults(); }
    void endSession() override { UsbHost::endSession(); }
};
#endif

// ---------------------------------------------------------------- cells

// One driver per medium for all cells, loaded once, as the IDE keeps it:
// each run leaves a started session behind for the next.
class StopFaultRace : public testing::TestWithParam<Cell> {
protected:
    static void TearDownTestSuite() { host_.reset(); }
    // The started session of this medium's driver.
    static RaceHost* sessionOf(Medium medium) {
        if (host_ && medium_ == medium) return host_.get();
        host_.reset();
        medium_ = medium;
        if (medium == Medium::Serial) host_ = std::make_unique<SerialRaceHost>();
#ifdef TARVEX_STOP_RACE_USB
        else
            host_ = std::make_unique<UsbRaceHost>();
#endif
        return host_.get();
    }

private:
    static inline std::unique_ptr<RaceHost> host_;
    static inline Medium medium_ = Medium::Serial;
};

TEST_P(StopFaultRace, TheStopAnswersTrulyAndTheNextSessionStarts) {
    RaceHost* h = sessionOf(GetParam().medium);
    if (!h) GTEST_SKIP() << "no stand-in D2XX library in this build";
    runCell(*h, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Usb, StopFaultRace, testing::ValuesIn(cellsOf(Medium::Usb)), cellName);
INSTANTIATE_TEST_SUITE_P(Serial, StopFaultRace, testing::ValuesIn(cellsOf(Medium::Serial)), cellName);

}  // namespace
}  // namespace tarvex
