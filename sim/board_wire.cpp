// The board's side of the line: the bytes in and out, the control lines,
// the resets and the faults armed for a command.
#include "sim/board.hpp"
#include "sim/board_internal.hpp"

namespace tarvex::sim {

using namespace board_detail;

// ---------------------------------------------------------------- wire

void Board::receive(const std::uint8_t* data, std::size_t count, std::uint32_t lineBaud) {
    std::lock_guard lock(mutex_);
    advanceLocked(clock_.monotonicMs());
    received_ += count;
    stats_.bytesIn += count;
    if (!rts_ || (lineBaud != 0 && lineBaud != baud_)) {
        record("ignored", Bytes(data, data + count));
        return;
    }
    for (std::size_t i = 0; i < count; ++i) feed(data[i]);
}

std::size_t Board::available() {
    std::lock_guard lock(mutex_);
    advanceLocked(clock_.monotonicMs());
    std::size_t n = 0;
    while (n < out_.size() && out_[n].readyAt <= now_) ++n;
    return n;
}

std::size_t Board::read(std::uint8_t* data, std::size_t count) {
    std::lock_guard lock(mutex_);
    advanceLocked(clock_.monotonicMs());
    std::size_t n = 0;
    while (n < count && !out_.empty() && out_.front().readyAt <= now_) {
        data[n++] = out_.front().byte;
        out_.pop_front();
    }
    return n;
}

std::uint8_t Board::peek() {
    std::lock_guard lock(mutex_);
    advanceLocked(clock_.monotonicMs());
    if (out_.empty() || out_.front().readyAt > now_) return 0;
    return out_.front().byte;
}

std::optional<std::uint64_t> Board::nextReadyAt() {
    std::lock_guard lock(mutex_);
    advanceLocked(clock_.monotonicMs());
    std::optional<std::uint64_t> next;
    if (!out_.empty()) next = out_.front().readyAt;
    if (!timers_.empty() && (!next || timers_.front().at < *next)) next = timers_.front().at;
    // A running target may halt at any moment.
    if (run_.running() && (!next || now_ + 1 < *next)) next = now_ + 1;
    return next;
}

void Board::armAtCommand(std::string prefix, std::function<void(Board&)> fault) {
    std::lock_guard lock(mutex_);
    armed_.emplace(std::move(prefix), std::move(fault));
}

void Board::sendOnOwn(std::uint32_t ms, std::uint8_t byte) {
    std::lock_guard lock(mutex_);
    advanceLocked(clock_.monotonicMs());
    after(ms, [this, byte] { send({byte}, false); });
}

bool Board::faultArmed() const {
    std::lock_guard lock(mutex_);
    return armed_.has_value();
}

void Board::clearFaults() {
    std::lock_guard lock(mutex_);
    armed_.reset();
    silent_ = false;
    shortNext_.reset();
    garbleNext_.reset();
    delay_ = 0;
    noReaction_ = false;
    transferFailure_.reset();
    transferFault_.reset();
    run_.setStopRefused(false);
    run_.setHardStopRefused(false);
    run_.setNeverHalts(false);
    run_.clearHaltFault();
}

void Board::purgeOutput() {
    std::lock_guard lock(mutex_);
    advanceLocked(clock_.monotonicMs());
    // Only what is on its way to the host: answers the board has not sent
    // yet come afterwards, as they would on a real line.
    while (!out_.empty() && out_.front().readyAt <= now_) out_.pop_front();
}

void Board::inject(const Bytes& bytes) {
    std::lock_guard lock(mutex_);
    advanceLocked(clock_.monotonicMs());
    // They were sent before anything still queued.
    for (auto it = bytes.rbegin(); it != bytes.rend(); ++it) out_.push_front(Pending{*it, now_});
}

void Board::setLines(bool rts, bool dtr) {
    std::lock_guard lock(mutex_);
    if (!rts && !dtr) linesWereOff_ = true;
    if (rts && dtr && linesWereOff_) {
        linesWereOff_ = false;
        powerOn();
    }
    rts_ = rts;
    dtr_ = dtr;
}

void Board::reset() {
    std::lock_guard lock(mutex_);
    powerOn();
}

void Board::powerCycle() {
    std::lock_guard lock(mutex_);
    fpga_.powerCycle();
    monitor_.powerOn();
    systemSwitchPowerOn();
    powerOn();
}

// The monitor comes up with master memory behind "DN"/"PN"; a system
// access switches to the system planes and back.
void Board::systemSwitchPowerOn() {
    variables_.set(SystemSwitchVariable, 1);
    target_.setIdata(ConfigByteAddress, ConfigMaster);
}

void Board::powerOn() {
    // A reset in the middle of a load leaves the FPGA half configured.
    if (fpga_.loading()) fpga_.abortLoad();
    baud_ = 9600;
    flash_.select(0);
    pending_.clear();
    data_.reset();
    out_.clear();
    timers_.clear();
    identIndex_ = 0;
    target_.setResetHeld(false);
    run_.haltQuietly();
    chipErased_ = false;
    record("reset", {});
}

}  // namespace tarvex::sim
