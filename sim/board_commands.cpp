// The commands' handlers, in the sections of the command table: each takes
// its command's bytes (or one data byte) and gives its answer.
#include "sim/board.hpp"
#include "sim/board_internal.hpp"

namespace tarvex::sim {

using namespace board_detail;

// ---------------------------------------------------------------- commands

Board::Bytes Board::identificationByte(const Bytes&) {
    if (junkIndex_ < config_.junkPrefix.size()) return {config_.junkPrefix[junkIndex_++]};
    const std::string text = config_.version + config_.identification;
    if (text.empty()) return {};
    const auto byte = static_cast<std::uint8_t>(text[identIndex_++ % text.size()]);
    if (identIndex_ % text.size() == 0) ++stats_.handshakes;
    return {byte};
}

Board::Bytes Board::serialNumber(const Bytes&) {
    return {static_cast<std::uint8_t>(config_.serialNumber >> 8), static_cast<std::uint8_t>(config_.serialNumber),
            config_.hardwareId};
}

Board::Bytes Board::flashToggle(const Bytes&) {
    flash_.toggle();
    return {};
}

Board::Bytes Board::baudSwitch(const Bytes& cmd) {
    // Unknown codes leave the rate alone.
    if (cmd[1] == 0x04) {
        baud_ = 9600;
        if (profile_.baudResetSelectsBlock0) flash_.select(0);
    } else if (cmd[1] == 0x02) {
        baud_ = 38400;
    } else if (cmd[1] == 0x00) {
        baud_ = 115200;
    }
    return {};
}

Board::Bytes Board::readMemory(const Bytes& cmd) {
    switch (cmd[1]) {
        case 'I': return {target_.idata(cmd[3])};
        case 'N': return {masterRead(wordAt(cmd, 2))};
        default: return {variables_.get(wordAt(cmd, 2))};
    }
}

Board::Bytes Board::writeMemory(const Bytes& cmd) {
    switch (cmd[1]) {
        case 'I': target_.setIdata(cmd[3], cmd[4]); break;
        case 'N': masterWrite(wordAt(cmd, 2), cmd[4]); break;
        default: variables_.set(wordAt(cmd, 2), cmd[4]); break;
    }
    return {};
}

Board::Bytes Board::iapCall(const Bytes& cmd) {
    const std::uint8_t answer = flash_.iap(cmd[5], wordAt(cmd, 6), cmd[8], config_.iapInfo);
    // The chip erase takes the monitor with it: no answer, nothing after it.
    if (cmd[5] == 8) {
        chipErased_ = true;
        return {};
    }
    return {answer};
}

Board::Bytes Board::transferHeader(const Bytes& cmd) {
    const std::uint8_t count = cmd[4];
    const std::uint16_t address = wordAt(cmd, 7);
    // Byte-wise the header names the last byte's address, else the first's;
    // the data come last byte first.
    flash_.beginTransfer(profile_.byteWiseTransfer ? address : static_cast<std::uint16_t>(address + count - 1));
    transferFailure_.reset();
    if (count == 0) return {0x00};
    return {};
}

Board::Bytes Board::transferData(std::uint8_t byte, std::size_t index, bool last) {
    const std::uint8_t answer = flash_.transferByte(byte, index);
    if (profile_.byteWiseTransfer) return {answer};
    if (answer != 0 && !transferFailure_) transferFailure_ = answer;
    if (last) {
        if (transferFault_) {
            if (transferFault_->first == 0) {
                transferFailure_ = transferFault_->second;
                transferFault_.reset();
            } else {
                --transferFault_->first;
            }
        }
        return {transferFailure_.value_or(0x00)};
    }
    return {};
}

Board::Bytes Board::frameRead(const Bytes& cmd) {
    std::uint32_t counter = wordAt(cmd, 1);
    std::uint8_t count = 1;
    if (profile_.frameCommandLength >= 5) {
        counter = (static_cast<std::uint32_t>(cmd[1]) << 16) | wordAt(cmd, 2);
        count = cmd[4];
    } else if (profile_.frameCommandLength == 4) {
        count = cmd[3];
    }
    return trace_.recorder().frames(counter, profile_.framesAnswered(count));
}

Board::Bytes Board::sendLater(const Bytes& cmd) {
    const std::uint8_t byte = cmd[3];
    after(wordAt(cmd, 1), [this, byte] { send({byte}, false); });
    return {};
}

// ---------------------------------------------------------------- FPGA and master blocks

std::uint8_t Board::masterRead(std::uint16_t address) const { return fpga_.loaded() ? master_.read(address) : 0xFF; }

void Board::masterWrite(std::uint16_t address, std::uint8_t value) {
    if (fpga_.loaded()) master_.write(address, value);
}

Board::Bytes Board::fpgaQuery(const Bytes&) { return {fpga_.queryAnswer()}; }

// Data byte 0 decides: 0xFF loads, anything else keeps the image. From
// firmware code 21 two size bytes (high first) come before the image; below,
// the board knows the size of its generation's image.
Board::Bytes Board::fpgaData(std::uint8_t byte, std::size_t index, bool) {
    DataPhase& d = *data_;
    if (index == 0) {
        if (byte != 0xFF) return {};
        if (profile_.fpgaSizeSent) {
            d.remaining += 2;
            return {};
        }
        return fpgaImage(profile_.fpgaImageSize);
    }
    if (!fpga_.loading()) return index == 2 ? fpgaImage(wordAt(d.bytes, 1)) : Bytes{};
    if (fpga_.take()) return {fpga_.finishLoad()};
    return {};
}

Board::Bytes Board::fpgaImage(std::size_t size) {
    fpga_.beginLoad(size);
    data_->keep = false;
    if (size == 0) return {fpga_.finishLoad()};
    data_->remaining += size;
    return {};
}

// The byte after the count is the address (high first), wrapping at 64 KB.
// The monitor's switch decides between master memory and a system plane.
Board::Bytes Board::masterBlockRead(const Bytes& cmd) {
    Bytes out(cmd[2]);
    const std::uint16_t address = wordAt(cmd, 3);
    const std::optional<Place> place = blockPlace();
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = place ? target_.memory().read(place->plane, place->bank, plus(address, i))
                       : masterRead(plus(address, i));
    return out;
}

Board::Bytes Board::masterBlockWrite(const Bytes&) { return {}; }

Board::Bytes Board::masterBlockData(std::uint8_t byte, std::size_t index, bool) {
    const std::uint16_t address = plus(wordAt(data_->header, 3), index);
    if (const std::optional<Place> place = blockPlace())
        target_.memory().write(place->plane, place->bank, address, byte);
    else
        masterWrite(address, byte);
    return {};
}

std::optional<Board::Place> Board::blockPlace() const {
    const std::uint8_t config = target_.idata(ConfigByteAddress);
    if (variables_.get(SystemSwitchVariable) != 0 || (config & ConfigMaster) != 0) return std::nullopt;
    return Place{(config & ConfigSystemHigh) ? Plane::SystemHigh : Plane::Code, hardwareBankLocked()};
}

std::uint8_t Board::hardwareBankLocked() const { return master_.peek(BankControlAddress) & 0x07; }

// ---------------------------------------------------------------- monitor

Board::Bytes Board::sfrRead(const Bytes& cmd) { return monitor_.readSfrs(wordAt(cmd, 3), cmd[2]); }

// The monitor answers before it takes the values.
Board::Bytes Board::sfrWrite(const Bytes&) { return {0x00}; }

Board::Bytes Board::sfrData(std::uint8_t byte, std::size_t index, bool) {
    monitor_.writeSfr(wordAt(data_->header, 3), index, byte);
    return {};
}

Board::Bytes Board::resetTarget(const Bytes&) {
    if (noReaction_) return {0xFF};
    run_.resetCpu();
    Bytes answer = profile_.code >= 21 && config_.specialReset ? Bytes{0xFE, 0x00} : Bytes{0x00};
    const Bytes registers = monitor_.resetTarget();
    answer.insert(answer.end(), registers.begin(), registers.end());
    return answer;
}

// ---------------------------------------------------------------- run control and trace

// The CPU executes from the code plane of the hardware bank in master
// 0xF400 at the time of "G" or "S".
Board::Bytes Board::goCommand(const Bytes&) {
    run_.go(now_, master_.peek(BankControlAddress));
    return {};
}

Board::Bytes Board::stepCommand(const Bytes&) {
    return run_.step(master_.peek(BankControlAddress));
}

// "I" and "i" to a halted target find nothing to answer.
Board::Bytes Board::stopCommand(const Bytes& cmd) { return run_.stop(cmd[0] == 'i').value_or(Bytes{}); }

Board::Bytes Board::flyingTraceToggle(const Bytes&) {
    run_.toggleFlyingTrace();
    return {};
}

Board::Bytes Board::traceCounter(const Bytes& cmd) {
    if (cmd[1] == 0x80) return trace_.counterRead();
    return {};
}

Board::Bytes Board::traceCounterData(std::uint8_t, std::size_t, bool last) {
    if (!last) return {};
    const Bytes& d = data_->bytes;
    trace_.counterWrite(static_cast<std::uint32_t>(data_->header[1]) << 16 | static_cast<std::uint32_t>(d[0]) << 8 |
                        d[1]);
    return {};
}

Board::Bytes Board::frameSearch(const Bytes& cmd) { return trace_.search(cmd); }

// ---------------------------------------------------------------- emulation memory
// Every address on the wire is physical: the code commands address the code
// plane of the hardware bank in master 0xF400, the others name their bank in
// a bank byte. Addresses wrap within the plane.

Board::Bytes Board::noAnswer(const Bytes&) { return {}; }

// The board answers 0x00 before each data byte of a handshake write: the
// first answer ends the command, the others follow the data bytes but the
// last.
Board::Bytes Board::handshakeStart(const Bytes& cmd) {
    if (cmd[2] == 0) return {};
    return {0x00};
}

Board::Bytes Board::codeRead(const Bytes& cmd) {
    Bytes out(cmd[2]);
    const std::uint16_t address = wordAt(cmd, 3);
    const std::uint8_t hw = hardwareBankLocked();
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = target_.memory().code(hw, plus(address, i));
    return out;
}

Board::Bytes Board::downloadData(std::uint8_t byte, std::size_t index, bool) {
    target_.memory().setCode(hardwareBankLocked(), plus(wordAt(data_->header, 1), index), byte);
    return {};
}

Board::Bytes Board::codeHandshakeData(std::uint8_t byte, std::size_t index, bool last) {
    target_.memory().setCode(hardwareBankLocked(), plus(wordAt(data_->header, 3), index), byte);
    if (last) return {};
    return {0x00};
}

Board::Bytes Board::memoryByteRead(const Bytes& cmd) {
    return {target_.memory().read(planeOfBankByte(cmd[4]), cmd[4], wordAt(cmd, 2))};
}

Board::Bytes Board::memoryBlockRead(const Bytes& cmd) {
    Bytes out(cmd[2]);
    const std::uint16_t address = wordAt(cmd, 3);
    const std::uint8_t bank = cmd[5];
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = target_.memory().read(planeOfBankByte(bank), bank, plus(address, i));
    return out;
}

Board::Bytes Board::memoryByteWrite(const Bytes& cmd) {
    target_.memory().write(planeOfBankByte(cmd[4]), cmd[4], wordAt(cmd, 2), cmd[5]);
    return {};
}

Board::Bytes Board::memoryBlockData(std::uint8_t byte, std::size_t index, bool) {
    const Bytes& cmd = data_->header;
    target_.memory().write(planeOfBankByte(cmd[3]), cmd[3], plus(wordAt(cmd, 1), index), byte);
    return {};
}

Board::Bytes Board::xdataRead(const Bytes& cmd) {
    Bytes out(cmd[2]);
    const std::uint16_t address = wordAt(cmd, 3);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = target_.memory().xdata(plus(address, i));
    return out;
}

Board::Bytes Board::xdataHandshakeData(std::uint8_t byte, std::size_t index, bool last) {
    target_.memory().setXdata(plus(wordAt(data_->header, 3), index), byte);
    if (last) return {};
    return {0x00};
}

// From the first to the last address, both included; a last address below
// the first changes nothing.
Board::Bytes Board::selectRange(const Bytes& cmd) {
    const std::uint16_t first = wordAt(cmd, 1), last = wordAt(cmd, 3);
    const std::uint8_t mask = cmd[5], flag = cmd[6];
    const std::uint8_t hw = hardwareBankLocked();
    EmulationMemory& memory = target_.memory();
    for (std::uint32_t a = first; a <= last; ++a) {
        const auto address = static_cast<std::uint16_t>(a);
        const std::uint8_t old = memory.read(Plane::Select, hw, address);
        std::uint8_t value = old;
        if (flag == 0x01) value = static_cast<std::uint8_t>(old | mask);
        else if (flag == 0x00) value = static_cast<std::uint8_t>(old & mask);
        else if (flag == 0x02) value = mask;
        memory.write(Plane::Select, hw, address, value);
    }
    return {0x00};
}

Board::Bytes Board::hookStart(const Bytes&) {
    target_.memory().clearHookTables(hardwareBankLocked());
    return {0x00};
}

Board::Bytes Board::routineRecord(const Bytes& cmd) {
    EmulationMemory::Routine routine{};
    for (std::size_t i = 0; i < routine.size(); ++i) routine[i] = static_cast<std::uint8_t>(cmd[2 + i] ^ RoutineKey);
    target_.memory().setRoutine(hardwareBankLocked(), cmd[1], routine);
    return {};
}

Board::Bytes Board::hookRecord(const Bytes& cmd) {
    target_.memory().setHook(hardwareBankLocked(), wordAt(cmd, 1), cmd[3]);
    return {};
}

}  // namespace tarvex::sim
