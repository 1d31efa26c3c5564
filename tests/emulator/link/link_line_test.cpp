// The link on a serial line whose bytes come one at a time, a character
// time apart, through a relay (tests/support/target/relay_line.hpp): bytes
// that trail an answer, bytes nobody asked for, and the start handshake
// with bytes that are no answers to its polls.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/conversions.hpp"
#include "core/errors.hpp"
#include "emulator/link/basis_emulator.hpp"
#include "platform/clock.hpp"
#include "platform/settings.hpp"
#include "platform/ui.hpp"
#include "tests/support/target/relay_line.hpp"
#include "tests/support/target/sim_bench.hpp"

namespace tarvex {
namespace {

struct BoardTime {
    platform::FakeClock boardTime;
};

struct RelayLink : BoardTime, test::SimBench {
    explicit RelayLink(std::uint8_t baudIndex = 2, sim::BoardConfig config = {})
        : SimBench(std::move(config), &boardTime),
          line(board, boardTime, clock),
          link(std::make_unique<TBasisEmulator>(clock, settings)) {
        link->setSerialPortOpener(line.opener());
        link->SetBaudRate(baudIndex);
        // The relay passes bytes a character time apart at the rate the
        // link will end up at.
        line.setByteGapUs(charUs(baudIndex));
    }
    static std::uint64_t charUs(std::uint8_t baudIndex) {
        static constexpr std::uint64_t rates[] = {9600, 38400, 115200};
        return 10'000'000 / rates[baudIndex];
    }
    test::RelayLine line;
    std::unique_ptr<TBasisEmulator> link;
};

std::string masterBlockRead(std::uint8_t count, std::uint16_t address) {
    return std::string("DN") + static_cast<char>(count) + WordToBytes(address);
}

// The link's answers are the board's: master memory as the board holds it,
// and the identification the board was made with.
void expectInStep(RelayLink& r) {
    ASSERT_FALSE(r.link->TimeoutFlag());
    EXPECT_EQ(r.link->EpromVersion(), "5.1 ");
    EXPECT_EQ(r.link->SerialNumber(), r.board.config().serialNumber);
    EXPECT_EQ(r.link->HardwareId(), r.board.config().hardwareId);
    for (std::uint16_t i = 0; i < 6; ++i) {
        const auto address = static_cast<std::uint16_t>(0x3000 + 0x111 * i);
        r.board.setMaster(address, static_cast<std::uint8_t>(0xA0 + i));
        EXPECT_EQ(r.link->ReadN(address), 0xA0 + i) << "answer " << i << " is not its own";
    }
    r.link->Schreiben(masterBlockRead(200, 0x4000));
    const std::string block = r.link->Lesen(200);
    for (std::size_t i = 0; i < block.size(); ++i)
        ASSERT_EQ(static_cast<std::uint8_t>(block[i]), r.board.master(static_cast<std::uint16_t>(0x4000 + i)))
            << "byte " << i << " of a block read";
}

void fillMaster(sim::Board& board, std::uint16_t from, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        board.setMaster(static_cast<std::uint16_t>(from + i), static_cast<std::uint8_t>(i * 7 + 3));
}

// Commands whose answer the relay follows with a stray byte: the answer's
// length and what the board holds for it.
struct Asked {
    const char* name;
    const char* prefix;
    std::size_t length;
    std::function<std::uint32_t(RelayLink&)> truth;
    std::function<std::uint32_t(RelayLink&)> ask;
};

const std::vector<Asked>& askedCommands() {
    static const std::vector<Asked> list = {
        {"RN", "RN", 1, [](RelayLink& r) { return r.board.master(0x1234); },
         [](RelayLink& r) { return std::uint32_t{r.link->ReadN(0x1234)}; }},
        {"RI", "RI", 1, [](RelayLink& r) { return r.board.internal(0x30); },
         [](RelayLink& r) { return std::uint32_t{r.link->ReadI(0x30)}; }},
        {"RV", "RV", 1, [](RelayLink& r) { return r.board.variable(0x0020); },
         [](RelayLink& r) { return std::uint32_t{r.link->ReadV(0x0020)}; }},
        {"flash read", "aFlC", 1, [](RelayLink& r) { return r.board.flash(1, 0x3FFC); },
         [](RelayLink& r) { return std::uint32_t{r.link->FlashCommand(0x16, 3, 0x3FFC, 0)}; }},
        {"k", "k", 3,
         [](RelayLink& r) { return std::uint32_t{r.board.config().serialNumber} << 8 | r.board.config().hardwareId; },
         [](RelayLink& r) {
             r.link->ReadSeriennummer();
             return r.link->SerialNumber() << 8 | r.link->HardwareId();
         }},
    };
    return list;
}

// Whatever the rate and however late within a few character times a byte
// comes behind an answer, the answer is no data: the link fails with the
// time-out error, and after the restart the board's values are read.
TEST(LineSettle, AByteBehindAnAnswerIsAnErrorAtEveryDelay) {
    int cells = 0;
    for (std::uint8_t baud = 0; baud < 3; ++baud) {
        for (std::uint64_t halfChars = 0; halfChars <= 6; ++halfChars) {
            for (const Asked& asked : askedCommands()) {
                SCOPED_TRACE(std::string(asked.name) + " at baud index " + std::to_string(baud) + ", " +
                             std::to_string(halfChars) + " half character times late");
                RelayLink r(baud);
                r.board.setMaster(0x1234, 0x5A);
                r.link->Startup();
                r.link->WriteI(0x30, 0x66);
                r.link->WriteV(0x0020, 0x42);
                r.line.trailNextAnswer(asked.prefix, asked.length, halfChars * RelayLink::charUs(baud) / 2, 0x77);
                std::uint32_t got = 0;
                EXPECT_THROW(got = asked.ask(r), EEmulatorTimeoutError) << "answered " << got;
                EXPECT_TRUE(r.link->TimeoutFlag());
                r.link->Restart();
                r.link->Startup();
                EXPECT_EQ(asked.ask(r), asked.truth(r));
                expectInStep(r);
                ++cells;
            }
        }
    }
    EXPECT_EQ(cells, 3 * 7 * 5);
}

// The same for a byte behind an answer that was read without the check (an
// answer the board may leave out): the next command drops it before it goes
// out, and its own answer is the board's.
TEST(LineSettle, AByteBehindAnUncheckedAnswerIsDroppedBeforeTheNextCommand) {
    for (std::uint8_t baud = 0; baud < 3; ++baud) {
        for (std::uint64_t halfChars = 0; halfChars <= 6; ++halfChars) {
            SCOPED_TRACE("baud index " + std::to_string(baud) + ", " + std::to_string(halfChars) +
                         " half character times late");
            RelayLink r(baud);
            r.board.setMaster(0x1234, 0x5A);
            r.board.setMaster(0x2345, 0xC3);
            r.link->Startup();
            r.line.trailNextAnswer("RN", 1, halfChars * RelayLink::charUs(baud) / 2, 0x77);
            const std::uint64_t discards = r.link->Discards();
            r.link->Schreiben("RN" + WordToBytes(0x1234));
            EXPECT_EQ(r.link->LesenOptional(1), std::string(1, '\x5A'));
            EXPECT_EQ(r.link->ReadN(0x2345), 0xC3);
            EXPECT_EQ(r.link->Discards(), discards + 1);
            expectInStep(r);
        }
    }
}

// A byte-wise flash block transfer (firmware below code 18) answers every
// data byte: a stray byte behind any of those answers, at every delay within
// a few character times, fails the transfer with the time-out error, and
// after the restart the link is in step.
TEST(LineSettle, AByteBehindAnyAnswerOfAByteWiseTransferFailsIt) {
    const std::string block = "\x20\x21\x22\x23\x24\x25\x26\x27";
    int cells = 0;
    for (std::uint8_t baud = 0; baud < 3; ++baud) {
        for (std::uint64_t halfChars = 0; halfChars <= 6; ++halfChars) {
            for (const std::size_t behind : {std::size_t{0}, std::size_t{3}, block.size() - 1}) {
                SCOPED_TRACE("baud index " + std::to_string(baud) + ", " + std::to_string(halfChars) +
                             " half character times behind answer " + std::to_string(behind));
                sim::BoardConfig config;
                config.version = "4.2 ";  // code 15
                RelayLink r(baud, config);
                r.link->Startup();
                // The data bytes go out last first, one write each.
                const std::string sent(block.rbegin(), block.rend());
                r.line.trailNextAnswer(sent.substr(behind, 1), 1, halfChars * RelayLink::charUs(baud) / 2, 0x00);
                EXPECT_THROW(r.link->FlashBlockTransfer(0x2000, block), EEmulatorTimeoutError);
                EXPECT_TRUE(r.link->TimeoutFlag());
                r.link->Restart();
                r.link->Startup();
                ASSERT_FALSE(r.link->TimeoutFlag());
                for (std::uint16_t i = 0; i < 4; ++i) {
                    const auto address = static_cast<std::uint16_t>(0x3000 + 0x111 * i);
                    r.board.setMaster(address, static_cast<std::uint8_t>(0xA0 + i));
                    EXPECT_EQ(r.link->ReadN(address), 0xA0 + i) << "answer " << i << " is not its own";
                }
                ++cells;
            }
        }
    }
    EXPECT_EQ(cells, 3 * 7 * 3);
}

// A byte-wise block pays the settle once, behind its last answer: the
// transfer takes about what its answers take on the wire.
TEST(LineSettle, AByteWiseBlockWaitsForTheLineOnce) {
    for (std::uint8_t baud = 0; baud < 3; ++baud) {
        SCOPED_TRACE("baud index " + std::to_string(baud));
        sim::BoardConfig config;
        config.version = "4.2 ";
        RelayLink r(baud, config);
        r.link->Startup();
        const std::uint64_t settledBefore = r.link->SettledMs();
        EXPECT_EQ(r.link->FlashBlockTransfer(0x2000, std::string(250, '\x5A')), 0);
        EXPECT_LE(r.link->SettledMs() - settledBefore, 6u);
        EXPECT_EQ(r.board.flash(1, 0x2000), 0x5A);
        EXPECT_EQ(r.board.flash(1, 0x20F9), 0x5A);
    }
}

// The settle costs a read a few character times (at least 2 ms), and a run
// of commands without answers at most one settle in all.
TEST(LineSettle, TheSettleCostsAFewCharacterTimesPerAnswer) {
    for (std::uint8_t baud = 0; baud < 3; ++baud) {
        SCOPED_TRACE("baud index " + std::to_string(baud));
        RelayLink r(baud);
        r.link->Startup();
        std::uint64_t before = r.clock.monotonicMs();
        for (int i = 0; i < 20; ++i) r.link->WriteN(0x7F00, static_cast<std::uint8_t>(i));
        EXPECT_LE(r.clock.monotonicMs() - before, 5u) << "commands without answers waited";
        before = r.clock.monotonicMs();
        for (int i = 0; i < 20; ++i) r.link->ReadN(0x7F00);
        const std::uint64_t perRead = (r.clock.monotonicMs() - before) / 20;
        EXPECT_LE(perRead, baud == 0 ? 7u : 3u);
    }
}

// Start handshakes on a line that carries more than the answers to the
// polls. In each cell the link names the board's version, serial number and
// hardware id and every answer after the start is its own; only where a
// stray byte comes after the start has drained the line does the command it
// meets fail with the time-out error, and the next start is in step. Never
// a start with a wrong identity, nor a refused version, nor an answer a byte
// out of step.
enum class Started { InStep, Refused, Broken };

Started startAndCheck(RelayLink& r, std::uint64_t* took = nullptr, std::uint64_t* brokeAt = nullptr) {
    const std::uint64_t before = r.clock.monotonicMs();
    const auto tookSoFar = [&] {
        if (took) *took = r.clock.monotonicMs() - before;
    };
    try {
        r.link->Startup();
        tookSoFar();
        r.board.setAnswerDelay(0);
        expectInStep(r);
        return Started::InStep;
    } catch (const ETarvexAbort&) {
        tookSoFar();
        EXPECT_NE(r.link->EpromVersion(), "5.1 ");
    } catch (const EEmulatorTimeoutError&) {
        tookSoFar();
        if (brokeAt) *brokeAt = r.clock.monotonicMs();
        EXPECT_TRUE(r.link->TimeoutFlag());
        r.board.setAnswerDelay(0);
        r.link->Restart();
        r.link->Startup();
        expectInStep(r);
        return Started::Broken;
    }
    return Started::Refused;
}

// A byte the board sends on its own at any moment of the start.
TEST(HandshakeDrain, ABytesOnTheBoardsOwnAnywhereInTheStartDoNotShiftTheAnswers) {
    int cells = 0, refused = 0;
    for (std::uint32_t delay : {0u, 55u, 300u, 900u}) {
        for (std::uint32_t at = 0; at <= 2400; at += 20) {
            SCOPED_TRACE("answer delay " + std::to_string(delay) + ", own byte at " + std::to_string(at));
            RelayLink r;
            r.board.setAnswerDelay(delay);
            r.board.sendOnOwn(at, 0xEE);
            const std::uint64_t started = r.clock.monotonicMs();
            std::uint64_t brokeAt = 0;
            const Started how = startAndCheck(r, nullptr, &brokeAt);
            refused += how == Started::Refused;
            if (how == Started::Broken) {
                // The first command after the last poll: the line was drained.
                std::vector<test::RelayLine::Write> writes;
                for (const auto& w : r.line.writes())
                    if (w.atMs <= brokeAt) writes.push_back(w);
                std::uint64_t drained = 0;
                for (std::size_t i = writes.size(); i > 0; --i)
                    if (writes[i - 1].first == 'x' && i < writes.size()) {
                        drained = writes[i].atMs;
                        break;
                    }
                EXPECT_GE(started + at, drained) << "a byte that came within the handshake broke the link";
            }
            ++cells;
        }
    }
    EXPECT_EQ(cells, 4 * 121);
    EXPECT_EQ(refused, 0);
}

// A poll answer lost anywhere in the start costs at most one more round of
// the identification text, never a read time-out.
TEST(HandshakeDrain, ALostPollAnswerIsNotWaitedFor) {
    int cells = 0, refused = 0;
    for (std::uint32_t delay : {0u, 55u, 300u, 900u}) {
        RelayLink plain;
        plain.board.setAnswerDelay(delay);
        std::uint64_t usual = 0;
        ASSERT_EQ(startAndCheck(plain, &usual), Started::InStep);
        const auto polls = plain.board.tally("x").commands;
        ASSERT_GE(polls, 24u);
        for (std::size_t nth = 1; nth <= polls; ++nth) {
            SCOPED_TRACE("answer delay " + std::to_string(delay) + ", answer to poll " + std::to_string(nth) + " lost");
            RelayLink r;
            r.board.setAnswerDelay(delay);
            r.line.loseAnswerTo("x", nth);
            std::uint64_t took = 0;
            refused += startAndCheck(r, &took) == Started::Refused;
            EXPECT_LT(took, usual + 12 * 50 + 2 * 50) << "usual " << usual;
            EXPECT_LT(took, usual + r.link->TimeoutReadWrite());
            ++cells;
        }
    }
    EXPECT_GT(cells, 4 * 24);
    EXPECT_EQ(refused, 0);
}

// The answer before a restart stops for longer than the read time-out and
// its tail arrives while the board is started again.
TEST(HandshakeDrain, TheTailOfAnAnswerCutBeforeARestartIsNoAnswerOfTheStart) {
    int cells = 0;
    for (std::size_t after : {1u, 80u, 160u, 249u}) {
        for (std::uint32_t pause : {2050u, 2200u, 2400u, 2600u, 2800u, 3000u, 3300u}) {
            SCOPED_TRACE("pause of " + std::to_string(pause) + " ms after " + std::to_string(after) + " bytes");
            RelayLink r;
            fillMaster(r.board, 0x5000, 250);
            r.link->Startup();
            r.line.pauseNextAnswer("DN", after, std::uint64_t{pause} * 1000);
            r.link->Schreiben(masterBlockRead(250, 0x5000));
            EXPECT_THROW(r.link->Lesen(250), EEmulatorTimeoutError);
            r.link->Restart();
            EXPECT_EQ(startAndCheck(r), Started::InStep);
            ++cells;
        }
    }
    EXPECT_EQ(cells, 4 * 7);
}

// A line that does not fall quiet behind the identification: a byte every
// millisecond without end (the board's own bytes, or noise). The port's
// purge empties what has come so far, or, as some drivers' do, leaves it.
class EndlessLine final : public platform::SerialPort {
public:
    EndlessLine(platform::Clock& clock, bool purgeEmpties)
        : clock_(clock), purgeEmpties_(purgeEmpties), since_(clock.monotonicMs()) {}
    void configure(std::uint32_t) override {}
    void setTimeouts(const platform::SerialTimeouts&) override {}
    void setRts(bool) override {}
    void setDtr(bool) override {}
    std::size_t read(std::uint8_t* buffer, std::size_t count) override {
        // The identification of supported firmware first, then noise.
        static constexpr std::string_view ident = "5.1 TARVEX51";
        const std::size_t n = std::min<std::size_t>(count, inputQueued());
        for (std::size_t i = 0; i < n; ++i, ++taken_)
            buffer[i] = taken_ < ident.size() ? static_cast<std::uint8_t>(ident[taken_]) : 0xEE;
        return n;
    }
    std::size_t write(const std::uint8_t*, std::size_t count) override { return count; }
    std::size_t inputQueued() override {
        // A link that looks without end is a hang, not a slow start.
        if (++looks_ > 1'000'000) throw std::runtime_error("the link looks at the line without end");
        return static_cast<std::size_t>(arrived() - taken_);
    }
    void purgeInput() override {
        if (purgeEmpties_) taken_ = arrived();
    }

private:
    std::uint64_t arrived() const { return clock_.monotonicMs() - since_ + 1; }

    platform::Clock& clock_;
    const bool purgeEmpties_;
    const std::uint64_t since_;
    std::uint64_t taken_ = 0;
    std::uint64_t looks_ = 0;
};

TEST(HandshakeDrain, ALineThatNeverFallsQuietEndsTheStartWithinItsTime) {
    for (const bool purgeEmpties : {false, true}) {
        SCOPED_TRACE(purgeEmpties ? "purge empties the queue" : "purge leaves the queue");
        platform::FakeClock clock;
        platform::MemorySettingsStore settings;
        platform::ScriptedMessageBoxes boxes;
        platform::NullNoticeWindow notice;
        platform::ScopedUi ui(&boxes, nullptr, &notice);
        TBasisEmulator link(clock, settings);
        link.setSerialPortOpener([&clock, purgeEmpties](const std::string&) -> std::unique_ptr<platform::SerialPort> {
            return std::make_unique<EndlessLine>(clock, purgeEmpties);
        });
        const std::uint64_t started = clock.monotonicMs();
        try {
            link.Startup();
        } catch (const Exception&) {
            // A start refused is an end as good as one that succeeds.
        }
        // The handshake, the drain and the first commands' time-outs.
        EXPECT_LE(clock.monotonicMs() - started, 3u * link.TimeoutInitString() + 4u * link.TimeoutReadWrite());
    }
}

}  // namespace
}  // namespace tarvex
