#include "emulator/debug/select_table.hpp"

#include "core/errors.hpp"
#include "core/line_table.hpp"
#include "core/messages.hpp"
#include "emulator/banking.hpp"
#include "emulator/debug/select_table_internal.hpp"
#include "emulator/memory_spaces.hpp"
#include "emulator/trace_info.hpp"

namespace tarvex {

using namespace select_detail;

namespace {

constexpr int kMsgAddress = 66, kMsgBankedAddress = 67, kMsgNoCommonBank = 71;

}  // namespace

// ---------------------------------------------------------------- construction

TSelectTabelle::TSelectTabelle(const TSelectWiring& w)
    : emulator_(w.emulator),
      banking_(w.banking),
      spaces_(w.spaces),
      memory_(w.memory),
      options_(w.options),
      notifier_(w.notifier),
      trace_(w.trace),
      lines_(w.lines),
      symbols_(w.symbols),
      disassembler_(w.disassembler),
      programCounter_(w.programCounter) {
    context_.spaces = &spaces_;
    context_.banking = &banking_;
    context_.options = w.optionsInfo;
    validator_ = std::make_unique<TVokWinValidator>(w.symbols, w.lines, w.registers, w.trace, context_);
    validator_->SetTrennung(trennung_);
    for (int k = FirstKind; k <= LastKind; ++k)
        lists_[static_cast<std::size_t>(k - FirstKind)] = std::make_unique<TSelectList>(static_cast<std::uint8_t>(k));
    initialSettings();
}

void TSelectTabelle::initialSettings() {
    // The images a start puts onto the board: every data value breaks,
    // program emulated and external data on the target.
    breakData_.fill(0xFF);
    map_.fill(2);
    modes_.fill(select_mode::ReadWrite);
    for (int k = 10; k <= 14; ++k) storeSelectMode(k, select_mode::Opcode);
    storeSelectMode(select_kind::Filter2, select_mode::Read);
    storeSelectMode(select_kind::Filter3, select_mode::Write);
    registers_[4] = static_cast<std::uint8_t>((registers_[4] & ~7) | breakModeCode(breakMode_));
    computeCounterRegisters();
    ComputeControlBytes();
    SetTriggerCounter(0);
}

void TSelectTabelle::ResetForNewSession() {
    // Nothing is sent: the start that follows rebuilds the qualifier memory
    // from these lists and writes every image.
    temporary_ = TemporaryBreak{};
    hostBreaks_.clear();
    for (auto& l : lists_) {
        l->Clear();
        l->SetChanged(false);
    }
    logicProbes_.fill(0);
    logicProbeText_.clear();
    registers_.fill(0);
    savedChannel1Mode_ = select_mode::Opcode;
    endTrigger_ = startTrigger_ = 3;
    filterSwitch_ = false;
    limits_ = {0xFFFFFF, 255, 255, 0};
    counters_ = {1, 1, 1};
    breakMode_ = bmBreak1;
    timeBase_ = 0;
    timeBaseChanged_ = false;
    lineStepBreakMode_ = bmBreak1;
    lineStepProbeText_.clear();
    initialSettings();
    registersDirty_ = counterDirty_ = breakDataDirty_ = mapDirty_ = logicProbesDirty_ = true;
}

TSelectTabelle::~TSelectTabelle() = default;

void TSelectTabelle::checkKind(int kind) {
    if (kind < FirstKind || kind > LastKind) accessDenied();
}

TSelectList& TSelectTabelle::list(int kind) {
    checkKind(kind);
    return *lists_[static_cast<std::size_t>(kind - FirstKind)];
}

TSelectList& TSelectTabelle::GetList(int kind) { return list(kind); }

const TSelectList& TSelectTabelle::GetList(int kind) const {
    checkKind(kind);
    return *lists_[static_cast<std::size_t>(kind - FirstKind)];
}

std::uint8_t TSelectTabelle::ChannelBit(int kind) {
    const SelectKindInfo* row = SelectKindRow(kind);
    return row != nullptr ? row->channelBit : 0;
}

int TSelectTabelle::ChannelIndex(int kind) {
    const SelectKindInfo* row = SelectKindRow(kind);
    return row != nullptr ? row->channelIndex : -1;
}

int TSelectTabelle::modeChannel(int kind) {
    const SelectKindInfo* row = SelectKindRow(kind);
    if (row == nullptr) return -1;
    const bool moded = row->role == SelectRole::Break || row->role == SelectRole::Trace || row->role == SelectRole::BreakData;
    return moded ? row->channel : -1;
}

bool TSelectTabelle::codeMode(int kind) const { return GetSelectMode(kind) <= select_mode::Program; }

SpaceKind TSelectTabelle::spaceOf(int kind) const {
    const SelectKindInfo* row = SelectKindRow(kind);
    switch (row != nullptr ? row->space : SelectSpace::Program) {
        case SelectSpace::ByMode: return codeMode(kind) ? SpaceKind::Program : SpaceKind::ExtData;
        case SelectSpace::IntData: return SpaceKind::IntData;
        case SelectSpace::ExtData: return SpaceKind::ExtData;
        case SelectSpace::Program: break;
    }
    return SpaceKind::Program;
}

// The memory space's own address check, raised as a select error.
void TSelectTabelle::checkSpaceAddress(SpaceKind space, const TBankAdresse& address) const {
    if (memory_ != nullptr) {
        try {
            memory_->Space(space).CheckAdresse(address);
        } catch (const EVokWinAddressError& e) {
            throw ESelectError(e.what());
        }
        return;
    }
    const TBankAdresse min = spaces_.minAddress(space);
    const TBankAdresse max = spaces_.maxAddress(space);
    TBankAdresse a = address;
    if (a.allBanks) {
        if (!max.banked) throw ESelectError(std::string(LoadStr(kMsgNoCommonBank)));
        a.bank = max.bank;
    }
    const bool bankOutside = a.banked && max.banked && (a.bank > max.bank || (min.banked && a.bank < min.bank));
    if (!bankOutside && a.offset >= min.offset && a.offset <= max.offset) return;
    if (a.banked) throw ESelectError(FmtLoadStr(kMsgBankedAddress, a.bank, a.offset));
    throw ESelectError(FmtLoadStr(kMsgAddress, a.offset));
}

std::unique_ptr<TSelectItem> TSelectTabelle::wholeSpaceItem(SpaceKind space) const {
    auto item = std::make_unique<TSelectItem>();
    item->flag = true;
    item->start = spaces_.minAddress(space);
    item->end = spaces_.maxAddress(space);
    return item;
}

// ---------------------------------------------------------------- notifications

void TSelectTabelle::Notify(std::uint8_t code, const void* data) {
    switch (code) {
        case notify::SymbolFileFound:
        case notify::ProgramLoaded:
            // Named ranges follow the table that reports new content (both
            // when the sender is neither).
            validator_->Notify(code);
            if (data != static_cast<const void*>(lines_)) ResolveSymbolItems();
            if (data != static_cast<const void*>(symbols_)) ResolveLineItems();
            break;
        case notify::TablesCleared: validator_->Notify(code); break;
        case notify::TargetReset:
            if (breakMode_ == bmLogicProbes) {
                logicProbesDirty_ = true;
                TransmitLogicProbes();
            }
            break;
        case notify::BankingChanged:
            ResetLists();
            RebuildImages();
            breakData_.fill(0xFF);
            breakDataDirty_ = true;
            TransmitBreakData();
            map_.fill(2);
            mapDirty_ = true;
            TransmitMapData();
            break;
        case notify::ProcessorChanged: TransmitBreakTraceRegister(); break;
        case notify::BankedAreaChanged: NormalizeRanges(); break;
        default: break;
    }
}

void TSelectTabelle::CopySettingsFrom(const TSelectTabelle& source) {
    for (int kind = FirstKind; kind <= LastKind; ++kind) {
        list(kind).CopyFrom(source.GetList(kind));
        list(kind).SetChanged(source.GetList(kind).Changed());
    }
    counters_ = source.counters_;
    limits_ = source.limits_;
    modes_ = source.modes_;
    savedChannel1Mode_ = source.savedChannel1Mode_;
    breakMode_ = source.breakMode_;
    logicProbeText_ = source.logicProbeText_;
    triggerCounter_ = source.triggerCounter_;
    filterSwitch_ = source.filterSwitch_;
    endTrigger_ = source.endTrigger_;
    startTrigger_ = source.startTrigger_;
    registers_ = source.registers_;
}

}  // namespace tarvex
