// What a test reads and sets on the board from outside: the log, the
// memories, the counters.
#include "sim/board.hpp"
#include "sim/board_internal.hpp"

namespace tarvex::sim {

using namespace board_detail;

// ---------------------------------------------------------------- inspection

std::vector<CommandRecord> Board::log() const {
    std::lock_guard lock(mutex_);
    return log_.entries();
}

CommandTally Board::tally(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return log_.tally(name);
}

std::uint64_t Board::droppedLogEntries() const {
    std::lock_guard lock(mutex_);
    return log_.dropped();
}

void Board::setLogCapacity(std::size_t entries) {
    std::lock_guard lock(mutex_);
    log_.setCapacity(entries);
}

void Board::printLog(std::ostream& out) const {
    std::lock_guard lock(mutex_);
    log_.print(out);
}

void Board::clearLog() {
    std::lock_guard lock(mutex_);
    log_.clear();
}

std::uint32_t Board::baud() const {
    std::lock_guard lock(mutex_);
    return baud_;
}

std::uint8_t Board::flashBlock() const {
    std::lock_guard lock(mutex_);
    return flash_.block();
}

std::uint8_t Board::master(std::uint16_t address) const {
    std::lock_guard lock(mutex_);
    return master_.peek(address);
}

void Board::setMaster(std::uint16_t address, std::uint8_t value) {
    std::lock_guard lock(mutex_);
    master_.poke(address, value);
}

std::uint8_t Board::internal(std::uint8_t address) const {
    std::lock_guard lock(mutex_);
    return target_.idata(address);
}

std::uint8_t Board::sfr(std::uint8_t address) const {
    std::lock_guard lock(mutex_);
    return target_.sfr(address);
}

std::uint8_t Board::variable(std::uint16_t index) const {
    std::lock_guard lock(mutex_);
    return variables_.get(index);
}

std::uint8_t Board::flash(std::uint8_t block, std::uint16_t address) const {
    std::lock_guard lock(mutex_);
    return flash_.at(block, address);
}

Board::Stats Board::stats() const {
    std::lock_guard lock(mutex_);
    return stats_;
}

void Board::resetStats() {
    std::lock_guard lock(mutex_);
    stats_ = Stats{};
}

bool Board::fpgaLoaded() const {
    std::lock_guard lock(mutex_);
    return fpga_.loaded();
}

std::size_t Board::fpgaImageBytes() const {
    std::lock_guard lock(mutex_);
    return fpga_.imageBytes();
}

std::uint64_t Board::bytesReceived() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::uint64_t Board::bytesSent() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

void Board::withTarget(const std::function<void(Target&, TraceRecorder&)>& use) {
    std::lock_guard lock(mutex_);
    use(target_, trace_.recorder());
}

std::uint8_t Board::code(std::size_t hw, std::uint16_t address) const {
    std::lock_guard lock(mutex_);
    return target_.memory().code(hw, address);
}

std::uint8_t Board::system(std::size_t hw, bool high, std::uint16_t address) const {
    std::lock_guard lock(mutex_);
    return target_.memory().read(high ? Plane::SystemHigh : Plane::Code, hw, address);
}

std::uint8_t Board::select(std::size_t hw, std::uint16_t address) const {
    std::lock_guard lock(mutex_);
    return target_.memory().read(Plane::Select, hw, address);
}

std::uint8_t Board::xdata(std::uint16_t address) const {
    std::lock_guard lock(mutex_);
    return target_.memory().xdata(address);
}

EmulationMemory::Routine Board::routine(std::size_t hw, std::uint8_t number) const {
    std::lock_guard lock(mutex_);
    return target_.memory().routine(hw, number);
}

EmulationMemory::Hooks Board::hooks(std::size_t hw) const {
    std::lock_guard lock(mutex_);
    return target_.memory().hooks(hw);
}

std::uint8_t Board::hardwareBank() const {
    std::lock_guard lock(mutex_);
    return hardwareBankLocked();
}

void Board::setCode(std::size_t hw, std::uint16_t address, std::uint8_t value) { setCode(hw, address, Bytes{value}); }

void Board::setCode(std::size_t hw, std::uint16_t address, const Bytes& bytes) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < bytes.size(); ++i) target_.memory().setCode(hw, plus(address, i), bytes[i]);
}

void Board::setSystem(std::size_t hw, bool high, std::uint16_t address, std::uint8_t value) {
    std::lock_guard lock(mutex_);
    target_.memory().write(high ? Plane::SystemHigh : Plane::Code, hw, address, value);
}

void Board::setSelect(std::size_t hw, std::uint16_t address, std::uint8_t value) {
    std::lock_guard lock(mutex_);
    target_.memory().write(Plane::Select, hw, address, value);
}

void Board::setXdata(std::uint16_t address, std::uint8_t value) { setXdata(address, Bytes{value}); }

void Board::setXdata(std::uint16_t address, const Bytes& bytes) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < bytes.size(); ++i) target_.memory().setXdata(plus(address, i), bytes[i]);
}

}  // namespace tarvex::sim
