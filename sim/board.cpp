// The board's command table, its clock and its parser: the bytes from the
// host become commands, the commands' handlers (sim/board_commands.cpp) their
// answers.
#include "sim/board.hpp"

#include <algorithm>

namespace tarvex::sim {

namespace {
// The longest a catch-up of the running target may take on the board's
// clock: well below the link's poll interval.
constexpr std::uint64_t MaxCatchUpMs = 1;
}  // namespace

// A row of the command table. A command is its prefix, then arguments up to
// its length; the length is fixed or the firmware profile's. A command with
// a data phase takes as many further bytes as its data count says (usually
// its count byte), one by one. The prefix is also the command's name in the
// log, the data phase is logged under its own name when it ends.
struct Board::Command {
    std::string_view prefix;
    std::size_t length;  // the whole command; 0: the profile says
    Bytes (Board::*run)(const Bytes&);
    // Whether the board's firmware knows this form (empty: every firmware).
    bool (*known)(const FirmwareProfile&, std::string_view prefix) = nullptr;
    // The number of data bytes that follow the command (empty: none).
    std::size_t (*dataCount)(const std::vector<std::uint8_t>& command) = nullptr;
    Bytes (Board::*data)(std::uint8_t, std::size_t, bool) = nullptr;
    std::string_view dataName = {};
    // The length the profile gives (the forms of "n" and "m"), else `length`.
    std::size_t FirmwareProfile::*profileLength = nullptr;

    std::size_t lengthFor(const FirmwareProfile& p) const { return profileLength ? p.*profileLength : length; }
};

namespace {

bool iapForm(const FirmwareProfile& p, std::string_view prefix) { return prefix == p.iapCommand; }
bool transferForm(const FirmwareProfile& p, std::string_view prefix) { return prefix == p.transferCommand; }
bool hasFlashBlocks(const FirmwareProfile& p, std::string_view) { return p.flashBlocks; }
bool hasTraceCounterCommand(const FirmwareProfile& p, std::string_view) { return p.traceVersion == 2; }
// "T 80" reads the counter; any other byte starts a 3-byte write.
std::size_t counterWriteBytes(const std::vector<std::uint8_t>& command) { return command[1] == 0x80 ? 0 : 2; }

template <std::size_t At>
std::size_t countByte(const std::vector<std::uint8_t>& command) {
    return command[At];
}
std::size_t oneByte(const std::vector<std::uint8_t>&) { return 1; }
template <std::size_t N>
std::size_t fixedCount(const std::vector<std::uint8_t>&) {
    return N;
}

}  // namespace

const std::vector<Board::Command>& Board::commands() {
    static const std::vector<Command> table{
        {"x", 1, &Board::identificationByte},
        {"k", 1, &Board::serialNumber},
        {"z", 1, &Board::flashToggle, hasFlashBlocks},
        {"y", 2, &Board::baudSwitch},
        {"RI", 4, &Board::readMemory},
        {"RN", 4, &Board::readMemory},
        {"RV", 4, &Board::readMemory},
        {"WI", 5, &Board::writeMemory},
        {"WN", 5, &Board::writeMemory},
        {"WV", 5, &Board::writeMemory},
        {"aIaP", 9, &Board::iapCall, iapForm},
        {"aFlC", 9, &Board::iapCall, iapForm},
        {"bIaP", 9, &Board::transferHeader, transferForm, countByte<4>, &Board::transferData, "flash data"},
        {"bFlC", 9, &Board::transferHeader, transferForm, countByte<4>, &Board::transferData, "flash data"},
        {"n", 0, &Board::frameRead, nullptr, nullptr, nullptr, {}, &FirmwareProfile::frameCommandLength},
        {"~", 4, &Board::sendLater},
        {"f", 1, &Board::fpgaQuery, nullptr, oneByte, &Board::fpgaData, "fpga"},
        {"DN", 5, &Board::masterBlockRead},
        {"PN", 5, &Board::masterBlockWrite, nullptr, countByte<2>, &Board::masterBlockData, "master data"},
        {"DS", 5, &Board::sfrRead},
        {"PS", 5, &Board::sfrWrite, nullptr, countByte<2>, &Board::sfrData, "sfr data"},
        {"Z", 1, &Board::resetTarget},
        // Run control and the trace board.
        {"G", 1, &Board::goCommand},
        {"S", 1, &Board::stepCommand},
        {"I", 1, &Board::stopCommand},
        {"i", 1, &Board::stopCommand},
        // Told from the lone "o" by the byte after it.
        {"o$p", 3, &Board::logicProbeStart, nullptr, fixedCount<SelectCommands::LogicProbeBytes>,
         &Board::logicProbeData, "logic probes"},
        {"o", 1, &Board::flyingTraceToggle},
        {"T", 2, &Board::traceCounter, hasTraceCounterCommand, counterWriteBytes, &Board::traceCounterData,
         "counter data"},
        {"m", 0, &Board::frameSearch, nullptr, nullptr, nullptr, {}, &FirmwareProfile::searchCommandLength},
        // The emulation memory. Every firmware takes every form; the driver
        // sends the ones of its firmware.
        {"DP", 5, &Board::codeRead},
        {"Dp", 5, &Board::codeRead},
        {"p", 4, &Board::noAnswer, nullptr, countByte<3>, &Board::downloadData, "code data"},
        {"PP", 5, &Board::handshakeStart, nullptr, countByte<2>, &Board::codeHandshakeData, "code data"},
        {"RM", 5, &Board::memoryByteRead},
        {"DM", 6, &Board::memoryBlockRead},
        {"WM", 6, &Board::memoryByteWrite},
        {"q", 5, &Board::noAnswer, nullptr, countByte<4>, &Board::memoryBlockData, "memory data"},
        {"DE", 5, &Board::xdataRead},
        {"PE", 5, &Board::handshakeStart, nullptr, countByte<2>, &Board::xdataHandshakeData, "xdata"},
        {"B", 7, &Board::selectRange},
        {"K", 2, &Board::noAnswer},
        {"\x9A", 4, &Board::lineStreamStart, nullptr, oneByte, &Board::lineStreamData, "line distances"},
        // A bare "FH": whatever follows is the next command.
        {"FH", 2, &Board::hookStart},
        {"h", 6, &Board::routineRecord},
        // The board's own copies and fills (sim/board_copy.cpp); "FP", "FI"
        // and "FN" are told from the bare "FH" by their second letter.
        {"M", 9, &Board::memoryCopy},
        {"J", 8, &Board::xdataBlock},
        {"FP", 7, &Board::fillCommand},
        {"FI", 7, &Board::fillCommand},
        {"FN", 7, &Board::fillCommand},
        {"H", 4, &Board::hookRecord},
    };
    return table;
}

std::vector<std::string_view> Board::CommandPrefixes() {
    std::vector<std::string_view> out;
    for (const Command& c : commands()) out.push_back(c.prefix);
    return out;
}

Board::Board(platform::Clock& clock, BoardConfig config)
    : clock_(clock),
      config_(std::move(config)),
      profile_(FirmwareProfile::of(config_.version, config_.deviceVersion)),
      flash_(config_.serialNumber, config_.hardwareId, config_.deviceVersion, config_.block1Date),
      fpga_(config_.fpgaLoaded),
      trace_(master_, variables_, target_.memory(),
             TraceMemory::Config{profile_.traceVersion, config_.frameSize.value_or(profile_.frameSize),
                                 config_.largeTrace, config_.crystalHz}),
      monitor_(master_, target_, variables_, trace_.recorder(), profile_,
               config_.monitor ? &*config_.monitor : nullptr),
      breaks_(master_, target_.memory()),
      run_(target_, monitor_, breaks_, trace_, config_.crystalHz),
      delay_(config_.answerDelayMs) {
    profile_.frameSize = config_.frameSize.value_or(profile_.frameSize);
    profile_.baudResetSelectsBlock0 = config_.baudResetSelectsBlock0;
    if (config_.fpgaImageSize != 0) profile_.fpgaImageSize = config_.fpgaImageSize;
    log_.setCapacity(config_.logCapacity);
    run_.setWindowLine(config_.windowLine);
    run_.setBankLines(config_.bankLines);
    fpga_.setQueryAnswer(config_.fpgaQueryAnswer);
    master_.map(0xF500, nullptr, [this](std::uint8_t v) { target_.setResetHeld(v != 0); });
    master_.mapWindow(0x7A00, target_.idataMemory());
    monitor_.powerOn();
    systemSwitchPowerOn();
}

// ---------------------------------------------------------------- time

void Board::advance(std::uint64_t now) {
    std::lock_guard lock(mutex_);
    advanceLocked(now);
}

void Board::advanceLocked(std::uint64_t now) {
    while (!timers_.empty() && timers_.front().at <= now) {
        Timer t = std::move(timers_.front());
        timers_.erase(timers_.begin());
        now_ = std::max(now_, t.at);
        t.action();
    }
    now_ = std::max(now_, now);
    runTarget();
}

// The target runs only between commands: never while one is partly
// received, nor while an answer waits to be read, so that a halt's stop
// byte never lands inside another answer.
//
// On a clock that moves while the board works (the system's), a simulation
// slower than the target's crystal would owe more cycles after each
// catch-up than that catch-up ran, and the board, which catches up under its
// lock, would answer ever later. A catch-up therefore ends after
// MaxCatchUpMs of the clock and gives up the rest: the board answers in
// time and the target runs as fast as the machine lets it. On virtual time
// the clock stands still while the board works, and every owed cycle runs.
void Board::runTarget() {
    if (!run_.running() || !pending_.empty() || data_ || !out_.empty()) return;
    const std::uint64_t giveUpAt = clock_.monotonicMs() + MaxCatchUpMs;
    if (auto answer = run_.catchUp(now_, [&] { return clock_.monotonicMs() >= giveUpAt; }))
        send(std::move(*answer), false);
}

void Board::after(std::uint64_t ms, std::function<void()> action) {
    const std::uint64_t at = now_ + ms;
    const auto pos = std::upper_bound(timers_.begin(), timers_.end(), at,
                                      [](std::uint64_t t, const Timer& timer) { return t < timer.at; });
    timers_.insert(pos, Timer{at, std::move(action)});
}

// ---------------------------------------------------------------- parser

void Board::record(std::string name, const Bytes& bytes) { log_.add(CommandRecord{std::move(name), bytes, baud_}); }

Board::Parse Board::match(const Command*& command, std::size_t& length) const {
    bool partial = false;
    for (const Command& c : commands()) {
        if (c.known && !c.known(profile_, c.prefix)) continue;
        const std::size_t n = std::min(pending_.size(), c.prefix.size());
        if (!std::equal(c.prefix.begin(), c.prefix.begin() + static_cast<std::ptrdiff_t>(n), pending_.begin(),
                        [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }))
            continue;
        if (n < c.prefix.size()) {
            partial = true;
            continue;
        }
        if (command == nullptr) {
            command = &c;
            length = c.lengthFor(profile_);
        }
    }
    // A longer command that the bytes so far begin ("o$p" against "o")
    // waits for the byte that tells them apart.
    if (partial) return Parse::NeedMore;
    if (command == nullptr) return Parse::Unknown;
    return pending_.size() >= length ? Parse::Complete : Parse::NeedMore;
}

void Board::feed(std::uint8_t byte) {
    if (data_) {
        dataByte(byte);
        return;
    }
    pending_.push_back(byte);
    while (!pending_.empty()) {
        const Command* c = nullptr;
        std::size_t length = 0;
        const Parse p = match(c, length);
        if (p == Parse::NeedMore) return;
        if (p == Parse::Unknown) {
            record("?", {pending_[0]});
            pending_.erase(pending_.begin());
            continue;
        }
        const Bytes command(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(length));
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(length));
        record(std::string(c->prefix), command);
        ++stats_.commands;
        if (armed_ && armed_->first == c->prefix) {
            const auto fault = std::move(armed_->second);
            armed_.reset();
            fault(*this);
        }
        send((this->*c->run)(command));
        const std::size_t count = c->dataCount ? c->dataCount(command) : 0;
        if (count != 0) {
            data_ = DataPhase{c, command, count, 0, {}, true};
            // Bytes that came with the header belong to the data phase.
            const Bytes rest = std::move(pending_);
            pending_.clear();
            for (std::uint8_t b : rest) feed(b);
            return;
        }
    }
}

void Board::dataByte(std::uint8_t byte) {
    DataPhase& d = *data_;
    if (d.keep) d.bytes.push_back(byte);
    const std::size_t index = d.index++;
    const bool last = --d.remaining == 0;
    Bytes answer = (this->*d.command->data)(byte, index, last);
    // The handler may have lengthened the phase.
    if (d.remaining == 0) {
        record(std::string(d.command->dataName), d.bytes);
        data_.reset();
    }
    send(std::move(answer));
}

}  // namespace tarvex::sim
