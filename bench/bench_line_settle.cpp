// The price of the serial line's settle (the wait behind an answer that
// tells a trailing byte from the next answer) where memory is written byte
// by byte: 2,000 bytes of flash in blocks of 250 through the byte-wise block
// transfer (firmware below code 18, one answer per byte), on a serial line
// with a relay that passes the board's bytes a character time apart, all on
// virtual time. Reported: the transfer's virtual time, the part of it the
// link spent settling, and their ratio to the same write without the
// settle ("settle_ratio", which scripts/bench_ratios.py guards).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "emulator/link/basis_emulator.hpp"
#include "emulator/monitor_data.hpp"
#include "platform/clock.hpp"
#include "platform/settings.hpp"
#include "platform/ui.hpp"
#include "sim/board.hpp"
#include "tests/support/target/relay_line.hpp"

namespace tarvex {
namespace {

constexpr std::size_t WrittenBytes = 2000, Block = 250;

struct SettleLine {
    explicit SettleLine(std::uint8_t baudIndex) : board(boardTime, config()), line(board, boardTime, clock) {
        link = std::make_unique<TBasisEmulator>(clock, settings);
        link->setSerialPortOpener(line.opener());
        link->SetBaudRate(baudIndex);
        line.setByteGapUs(10'000'000 / Rate(baudIndex));
    }
    static std::uint32_t Rate(std::uint8_t baudIndex) {
        return baudIndex == 0 ? 9600 : baudIndex == 1 ? 38400 : 115200;
    }
    static sim::BoardConfig config() {
        sim::BoardConfig c;
        c.version = "4.2 ";  // code 15: the byte-wise transfer
        c.monitor = LoadMonitorData((std::filesystem::path(TARVEX_SOURCE_DIR) / "data").string(), "");
        return c;
    }

    platform::FakeClock clock, boardTime;
    platform::MemorySettingsStore settings;
    sim::Board board;
    test::RelayLine line;
    std::unique_ptr<TBasisEmulator> link;
};

void BM_ByteWiseFlashWrite(benchmark::State& state) {
    platform::ScriptedMessageBoxes boxes;
    platform::NullNoticeWindow notice;
    platform::ScopedUi ui(&boxes, nullptr, &notice);
    const auto baudIndex = static_cast<std::uint8_t>(state.range(0));
    double virtualMs = 0, settledMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SettleLine s(baudIndex);
        s.link->Startup();
        const std::uint64_t start = s.clock.monotonicMs(), settledBefore = s.link->SettledMs();
        state.ResumeTiming();
        for (std::size_t at = 0; at < WrittenBytes; at += Block)
            s.link->FlashBlockTransfer(static_cast<std::uint16_t>(0x2000 + at), std::string(Block, '\x5A'));
        virtualMs = static_cast<double>(s.clock.monotonicMs() - start);
        settledMs = static_cast<double>(s.link->SettledMs() - settledBefore);
        if (s.link->TimeoutFlag()) state.SkipWithError("the transfer failed");
    }
    state.counters["virtual_ms"] = virtualMs;
    state.counters["settled_ms"] = settledMs;
    state.counters["settle_ratio"] = virtualMs > settledMs ? virtualMs / (virtualMs - settledMs) : 0;
}
BENCHMARK(BM_ByteWiseFlashWrite)->Arg(0)->Arg(2)->ArgName("baud_index")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvex
