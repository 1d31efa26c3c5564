#include "sim/run_model.hpp"

#include "sim/break_logic.hpp"
#include "sim/monitor.hpp"
#include "sim/target.hpp"
#include "sim/trace_memory.hpp"

namespace tarvex::sim {

namespace {

constexpr std::uint8_t StatusOk = 0x00, StatusRefused = 0x01, StatusAbnormal = 0xFF;

}  // namespace

std::uint8_t RunModel::BankCode::code(std::uint16_t address) const {
    const PlaneAddress p = model_.place(address);
    return memory_.code(p.bank, p.address);
}

std::uint8_t RunModel::Xdata::xdata(std::uint16_t address) const { return memory_.xdata(address); }

void RunModel::Xdata::setXdata(std::uint16_t address, std::uint8_t value) { memory_.setXdata(address, value); }

RunModel::RunModel(Target& target, Monitor& monitor, BreakLogic& breaks, TraceMemory& trace, std::uint32_t crystalHz)
    : target_(target),
      monitor_(monitor),
      breaks_(breaks),
      trace_(trace),
      crystalHz_(crystalHz == 0 ? 12'000'000 : crystalHz),
      code_(target.memory(), *this),
      xdata_(target.memory()),
      cpu_(CpuMemories{&code_, target.idataCells(), target.sfrCells(), &xdata_}) {
    cpu_.setObserver(this);
}

std::uint8_t RunModel::portLine(unsigned port) const {
    return static_cast<std::uint8_t>(target_.sfr(static_cast<std::uint8_t>(Cpu8051::P0 + 0x10 * (port & 3))) &
                                     cpu_.portPins(port & 3));
}

PlaneAddress RunModel::place(std::uint16_t address) const {
    if (!windowLine_) return {code_.bank, address};
    if (address < 0x8000) return {commonBank_, address};
    const bool upper = (portLine(windowLine_->port) >> (windowLine_->bit & 7) & 1) != 0;
    return {code_.bank, upper ? address : static_cast<std::uint16_t>(address - 0x8000)};
}

void RunModel::cycle(const BusCycle& cycle) {
    // Code and data cycles alike lie where the code windows put them.
    const PlaneAddress at = place(cycle.address);
    if (trace_.record(cycle, code_, portLine(1), portLine(3), at)) haltPending_ = true;
    if (cycle.kind != BusCycleKind::Opcode && breaks_.cycleHalts(cycle, at)) haltPending_ = true;
}

std::optional<std::size_t> RunModel::bankOfLines() const {
    if (!bankLines_ || windowLine_ || modeGroup_ == 0) return std::nullopt;
    const std::uint8_t sfr = bankLines_->sfr;
    const bool port = sfr >= Cpu8051::P0 && sfr <= 0xB0 && (sfr & 0x0F) == 0;
    const std::uint8_t value = port ? portLine(static_cast<unsigned>((sfr - Cpu8051::P0) >> 4)) : target_.sfr(sfr);
    // Group 1 (modes 1, 2) wires A16, group 2 (mode 3) A16-A17, group 3
    // (mode 4) A16-A18; logical bank b lies in hardware bank 3 - b, or
    // 7 - b with eight banks.
    const unsigned lines = modeGroup_ == 0x08 ? 1 : modeGroup_ == 0x10 ? 2 : 3;
    unsigned bank = 0;
    for (unsigned i = 0; i < lines; ++i) bank |= ((value >> (bankLines_->bits[i] & 7)) & 1u) << i;
    return lines == 3 ? 7 - bank : 3 - bank;
}

void RunModel::followBank() {
    const auto bank = bankOfLines();
    if (!bank || *bank == code_.bank) return;
    code_.bank = *bank;
    trace_.followBank(*bank);
}

void RunModel::start(std::uint8_t control) {
    modeGroup_ = static_cast<std::uint8_t>(control & 0x18);
    // Modes 5-7 put bank 0 in hardware bank 3, mode 8 (group 3) in 7.
    commonBank_ = (control & 0x18) == 0x18 ? 7 : 3;
    cpu_.setPc(monitor_.loadState());
    // Wired bank lines decide (the target's SFRs are loaded now); the
    // driver has put its bank on them.
    const std::size_t bank = bankOfLines().value_or(control & 0x07);
    code_.bank = bank;
    breaks_.arm();
    trace_.arm(bank);
    haltPending_ = false;
}

void RunModel::go(std::uint64_t nowMs, std::uint8_t control) {
    if (running_) return;
    start(control);
    running_ = true;
    first_ = true;
    runStartMs_ = nowMs;
    runCycles_ = 0;
    givenUpCycles_ = 0;
}

RunModel::Bytes RunModel::step(std::uint8_t control) {
    // A step while the target runs starts where it stands.
    if (running_) monitor_.saveState(cpu_.pc());
    running_ = false;
    start(control);
    const unsigned n = cpu_.step();
    trace_.count(n);
    return halt();
}

RunModel::Bytes RunModel::halt() {
    running_ = false;
    monitor_.saveState(cpu_.pc());
    if (abnormalHalt_) {
        abnormalHalt_ = false;
        return {StatusAbnormal};
    }
    Bytes answer{StatusOk};
    const Bytes registers = monitor_.registerString();
    answer.insert(answer.end(), registers.begin(), registers.end());
    return answer;
}

std::optional<RunModel::Bytes> RunModel::stop(bool hard) {
    if (!running_) return std::nullopt;
    if (hard ? hardStopRefused_ : stopRefused_) return Bytes{StatusRefused};
    return halt();
}

void RunModel::resetCpu() {
    running_ = false;
    cpu_.reset();
}

std::optional<RunModel::Bytes> RunModel::catchUp(std::uint64_t nowMs, const std::function<bool()>& late) {
    if (!running_ || nowMs <= runStartMs_) return std::nullopt;
    // Machine cycles owed since the go: crystal / 12 per second.
    const std::uint64_t ms = nowMs - runStartMs_;
    const std::uint64_t perMs = crystalHz_ / 12'000, rest = crystalHz_ % 12'000;
    const std::uint64_t owed = ms * perMs + ms * rest / 12'000;
    if (owed <= runCycles_ + givenUpCycles_) return std::nullopt;
    return execute(owed - runCycles_ - givenUpCycles_, late);
}

std::optional<RunModel::Bytes> RunModel::runCycles(std::uint64_t cycles) { return execute(cycles); }

std::optional<RunModel::Bytes> RunModel::execute(std::uint64_t budget, const std::function<bool()>& late) {
    // How many machine cycles run between two looks at the time.
    constexpr std::uint64_t LookEvery = 1024;
    std::uint64_t done = 0, nextLook = LookEvery;
    while (running_ && done < budget) {
        if (late && done >= nextLook) {
            nextLook = done + LookEvery;
            if (late()) {
                givenUpCycles_ += budget - done;
                break;
            }
        }
        followBank();
        const std::uint16_t pc = cpu_.pc();
        if (!first_ && !neverHalts_ && breaks_.opcodeHalts(pc, code_.code(pc), place(pc))) return halt();
        first_ = false;
        const unsigned n = cpu_.step();
        trace_.count(n);
        done += n;
        runCycles_ += n;
        if ((haltPending_ || trace_.probeBreak()) && !neverHalts_) return halt();
        haltPending_ = false;
    }
    return std::nullopt;
}

}  // namespace tarvex::sim
