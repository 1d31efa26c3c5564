// The faults a test asks of the board, the target's inputs and its CPU as a
// test drives and reads them, and the one way out, which applies the faults
// to every byte sent.
#include "sim/board.hpp"

#include <algorithm>

namespace tarvex::sim {

// ---------------------------------------------------------------- faults

void Board::setSilent(bool on) {
    std::lock_guard lock(mutex_);
    silent_ = on;
}

void Board::shortenNextAnswer(std::size_t keep) {
    std::lock_guard lock(mutex_);
    shortNext_ = keep;
}

void Board::garbleNextAnswer(Bytes bytes) {
    std::lock_guard lock(mutex_);
    garbleNext_ = std::move(bytes);
}

void Board::setAnswerDelay(std::uint32_t ms) {
    std::lock_guard lock(mutex_);
    delay_ = ms;
}

void Board::failFlashByteAt(std::size_t index, std::uint8_t value, std::size_t skipTransfers) {
    std::lock_guard lock(mutex_);
    flash_.failByteAt(index, value, skipTransfers);
}

void Board::failFlashTransfer(std::size_t transfer, std::uint8_t value) {
    std::lock_guard lock(mutex_);
    transferFault_ = std::make_pair(transfer, value);
}

bool Board::chipErased() const {
    std::lock_guard lock(mutex_);
    return chipErased_;
}

void Board::failFpgaLoad(std::uint8_t answer) {
    std::lock_guard lock(mutex_);
    fpga_.failNextLoad(answer);
}

void Board::setNoReaction(bool on) {
    std::lock_guard lock(mutex_);
    noReaction_ = on;
}

void Board::failNextHalt() {
    std::lock_guard lock(mutex_);
    run_.failNextHalt();
}

void Board::setStopRefused(bool on) {
    std::lock_guard lock(mutex_);
    run_.setStopRefused(on);
}

void Board::setHardStopRefused(bool on) {
    std::lock_guard lock(mutex_);
    run_.setHardStopRefused(on);
}

void Board::setNeverHalts(bool on) {
    std::lock_guard lock(mutex_);
    run_.setNeverHalts(on);
}

void Board::setPortPins(unsigned port, std::uint8_t value) {
    std::lock_guard lock(mutex_);
    run_.setPortPins(port, value);
}

void Board::setLogicProbes(std::uint8_t probe1, std::uint8_t probe2) {
    std::lock_guard lock(mutex_);
    trace_.setLogicProbes(probe1, probe2);
}

void Board::runCycles(std::uint64_t cycles) {
    std::lock_guard lock(mutex_);
    if (auto answer = run_.runCycles(cycles)) send(std::move(*answer), false);
}

bool Board::targetRunning() const {
    std::lock_guard lock(mutex_);
    return run_.running();
}

bool Board::flyingTrace() const {
    std::lock_guard lock(mutex_);
    return run_.flyingTrace();
}

void Board::withCpu(const std::function<void(const Cpu8051&)>& use) const {
    std::lock_guard lock(mutex_);
    use(run_.cpu());
}

void Board::withTrace(const std::function<void(TraceMemory&)>& use) {
    std::lock_guard lock(mutex_);
    use(trace_);
}

void Board::send(Bytes bytes, bool answer) {
    if (bytes.empty() || silent_ || chipErased_) return;
    if (answer) ++stats_.roundTrips;
    if (garbleNext_) {
        bytes = std::move(*garbleNext_);
        garbleNext_.reset();
    }
    if (shortNext_) {
        bytes.resize(std::min(bytes.size(), *shortNext_));
        shortNext_.reset();
    }
    // Bytes leave in order: none is ready before the one sent ahead of it.
    std::uint64_t readyAt = now_ + delay_;
    if (!out_.empty()) readyAt = std::max(readyAt, out_.back().readyAt);
    for (std::uint8_t b : bytes) out_.push_back(Pending{b, readyAt});
    sent_ += bytes.size();
    stats_.bytesOut += bytes.size();
}

}  // namespace tarvex::sim
