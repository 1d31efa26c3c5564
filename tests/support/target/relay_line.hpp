#pragma once
// A serial line with a relay between the link and the simulated board, on
// virtual time: what the board sends leaves the relay one byte at a time,
// a character time apart, and the relay can add a byte behind an answer or
// hold part of an answer back. The relay keeps what it holds when the
// board is reset (a pseudo-terminal relay has no modem lines to pass on).
// The board runs on a clock of its own that the relay walks up to the
// link's time a millisecond at a time, so every byte leaves the board at
// its own moment however seldom the link looks.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "platform/serial_port.hpp"
#include "sim/board.hpp"

namespace tarvex::test {

class RelayLine {
public:
    RelayLine(sim::Board& board, platform::FakeClock& boardTime, platform::Clock& linkTime)
        : board_(board), boardTime_(boardTime), linkTime_(linkTime) {
        boardTime_.set(linkTime_.monotonicMs());
    }

    // Each byte leaves the relay this long after the one before it.
    void setByteGapUs(std::uint64_t us) { gapUs_ = us; }
    // Behind the answer (of answerLength bytes) to the next write that
    // begins with prefix, one more byte, delayUs after the answer's last.
    void trailNextAnswer(std::string prefix, std::size_t answerLength, std::uint64_t delayUs, std::uint8_t byte) {
        trail_ = Trail{std::move(prefix), answerLength, delayUs, byte, false};
    }
    // The answer to the next write that begins with prefix stops after
    // `after` bytes for pauseUs.
    void pauseNextAnswer(std::string prefix, std::size_t after, std::uint64_t pauseUs) {
        pause_ = Pause{std::move(prefix), after, pauseUs, false};
    }
    // The board's answer to the nth write from now that begins with prefix
    // (1: the next) is lost on the way.
    void loseAnswerTo(std::string prefix, std::size_t nth) { lose_ = Lose{std::move(prefix), nth}; }
    // When each write came through (link's ms) and its first byte.
    struct Write {
        std::uint64_t atMs;
        std::uint8_t first;
    };
    const std::vector<Write>& writes() const { return writes_; }
    // Bytes the relay has passed on to the link, trailing ones among them.
    std::uint64_t delivered() const { return delivered_; }

    platform::SerialPortOpener opener() {
        return [this](const std::string&) -> std::unique_ptr<platform::SerialPort> {
            return std::make_unique<Port>(*this);
        };
    }

private:
    struct Trail {
        std::string prefix;
        std::size_t remaining;
        std::uint64_t delayUs;
        std::uint8_t byte;
        bool active;
    };
    struct Pause {
        std::string prefix;
        std::size_t remaining;
        std::uint64_t pauseUs;
        bool active;
    };
    struct Lose {
        std::string prefix;
        std::size_t nth;
    };
    struct OnLine {
        std::uint8_t byte;
        std::uint64_t atUs;
    };

    class Port final : public platform::SerialPort {
    public:
        explicit Port(RelayLine& line) : line_(line) {}
        void configure(std::uint32_t baud) override { baud_ = baud; }
        void setTimeouts(const platform::SerialTimeouts& t) override { timeouts_ = t; }
        // A pseudo-terminal has no modem lines.
        void setRts(bool) override {}
        void setDtr(bool) override {}
        std::size_t read(std::uint8_t* buffer, std::size_t count) override {
            return line_.read(buffer, count, timeouts_);
        }
        std::size_t write(const std::uint8_t* buffer, std::size_t count) override {
            line_.write(buffer, count, baud_);
            return count;
        }
        std::size_t inputQueued() override { return line_.ready(); }
        void purgeInput() override { line_.purge(); }

    private:
        RelayLine& line_;
        std::uint32_t baud_ = 9600;
        platform::SerialTimeouts timeouts_{};
    };

    std::uint64_t nowUs() const { return linkTime_.monotonicMs() * 1000; }

    // Walks the board up to the link's time, taking each byte off it in the
    // millisecond it became ready.
    void pull() {
        const std::uint64_t until = linkTime_.monotonicMs();
        for (std::uint64_t t = boardTime_.monotonicMs();; ++t) {
            boardTime_.set(std::max(t, boardTime_.monotonicMs()));
            std::uint8_t byte = 0;
            while (board_.read(&byte, 1) == 1) take(byte, boardTime_.monotonicMs() * 1000);
            if (t >= until) break;
        }
    }

    void take(std::uint8_t byte, std::uint64_t readyUs) {
        std::uint64_t at = std::max(readyUs, lastUs_) + gapUs_;
        if (pause_ && pause_->active) {
            if (pause_->remaining == 0) {
                at += pause_->pauseUs;
                pause_.reset();
            } else {
                --pause_->remaining;
            }
        }
        line_.push_back(OnLine{byte, at});
        lastUs_ = at;
        if (trail_ && trail_->active && --trail_->remaining == 0) {
            lastUs_ = at + trail_->delayUs + gapUs_;
            line_.push_back(OnLine{trail_->byte, lastUs_});
            trail_.reset();
        }
    }

    void write(const std::uint8_t* data, std::size_t count, std::uint32_t baud) {
        pull();
        const std::string text(reinterpret_cast<const char*>(data), count);
        if (count > 0) writes_.push_back(Write{linkTime_.monotonicMs(), data[0]});
        if (trail_ && !trail_->active && text.rfind(trail_->prefix, 0) == 0) trail_->active = true;
        if (pause_ && !pause_->active && text.rfind(pause_->prefix, 0) == 0) pause_->active = true;
        if (lose_ && text.rfind(lose_->prefix, 0) == 0 && --lose_->nth == 0) {
            board_.shortenNextAnswer(0);
            lose_.reset();
        }
        // A pseudo-terminal carries the bytes whatever the rate.
        (void)baud;
        board_.receive(data, count, 0);
    }

    std::size_t ready() {
        pull();
        const std::uint64_t now = nowUs();
        std::size_t n = 0;
        while (n < line_.size() && line_[n].atUs <= now) ++n;
        return n;
    }

    void purge() {
        const std::size_t n = ready();
        line_.erase(line_.begin(), line_.begin() + static_cast<std::ptrdiff_t>(n));
    }

    // When the next byte reaches the link, in ms (rounded up).
    std::optional<std::uint64_t> nextAtMs() {
        std::optional<std::uint64_t> next;
        if (!line_.empty()) next = (line_.front().atUs + 999) / 1000;
        if (const auto board = board_.nextReadyAt()) {
            const std::uint64_t at = *board + (gapUs_ + 999) / 1000;
            if (!next || at < *next) next = at;
        }
        return next;
    }

    // As a serial port's read: the total and the between-bytes time-outs.
    std::size_t read(std::uint8_t* buffer, std::size_t count, const platform::SerialTimeouts& t) {
        const std::uint64_t start = linkTime_.monotonicMs();
        const std::uint64_t end = start + static_cast<std::uint64_t>(t.readTotalMultiplier) * count + t.readTotalConstant;
        std::size_t done = 0;
        std::uint64_t lastByte = start;
        for (;;) {
            const std::size_t n = std::min(ready(), count - done);
            for (std::size_t i = 0; i < n; ++i) {
                buffer[done++] = line_.front().byte;
                line_.pop_front();
                ++delivered_;
            }
            if (n > 0) lastByte = linkTime_.monotonicMs();
            if (done == count) break;
            std::uint64_t limit = end;
            if (done > 0 && t.readInterval != 0) limit = std::min(limit, lastByte + t.readInterval);
            const std::uint64_t now = linkTime_.monotonicMs();
            const auto next = nextAtMs();
            if (!next || *next > limit) {
                if (limit > now) linkTime_.sleepMs(static_cast<std::uint32_t>(limit - now));
                break;
            }
            linkTime_.sleepMs(static_cast<std::uint32_t>(std::max<std::uint64_t>(*next, now + 1) - now));
        }
        return done;
    }

    sim::Board& board_;
    platform::FakeClock& boardTime_;
    platform::Clock& linkTime_;
    std::deque<OnLine> line_;
    std::uint64_t lastUs_ = 0;
    std::uint64_t gapUs_ = 0;
    std::uint64_t delivered_ = 0;
    std::optional<Trail> trail_;
    std::optional<Pause> pause_;
    std::optional<Lose> lose_;
    std::vector<Write> writes_;
};

}  // namespace tarvex::test
