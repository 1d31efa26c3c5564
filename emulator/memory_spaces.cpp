#include "emulator/memory_spaces.hpp"

#include <algorithm>
#include <cstring>

#include "core/register_table.hpp"
#include "emulator/emulator.hpp"
#include "emulator/memory_spaces_internal.hpp"

namespace tarvex {

using namespace space_detail;

// ---------------------------------------------------------------- TBlockList

std::int32_t TBlockList::IndexOfSerial(std::uint64_t serial) const {
    for (std::int32_t i = 0; i < Count(); ++i)
        if ((*this)[i].serial == serial) return i;
    return -1;
}

// ---------------------------------------------------------------- TBasisEmulSpeicher

TBasisEmulSpeicher::Layout TBasisEmulSpeicher::LayoutOf(std::uint8_t kind) {
    switch (kind) {
    case KindIntData: return {"EmulIntData", 8, 128, 32};
    case KindExtData: return {"EmulExtData", 1, 128, 32};
    case KindBit: return {"EmulBit", 1, 1, 255};
    case KindSfr: return {"EmulSfr", 1, 1, 128};
    case KindSystem: return {"EmulSys", 16, 128, 32};
    case KindTrace: return {"EmulTrace", 16, 16, 100};
    case KindEmul: return {"EmulSysEmul", 16, 128, 32};
    case KindEmulHigh: return {"EmulSysEmulHigh", 16, 128, 32};
    case KindSelect: return {"EmulSysSelect", 16, 128, 32};
    default: return {"EmulProgram", 128, 1024, 32};
    }
}

TBasisEmulSpeicher::TBasisEmulSpeicher(std::uint8_t kind)
    : cache_(LayoutOf(kind).capacity),
      maxTransfer_(LayoutOf(kind).maxTransfer),
      blockSize_(LayoutOf(kind).blockSize),
      kind_(kind) {}

std::string TBasisEmulSpeicher::GetName() const {
    switch (kind_) {
    case KindProgram: return std::string(LoadStr(48));
    case KindIntData: return std::string(LoadStr(49));
    case KindExtData: return std::string(LoadStr(50));
    case KindBit: return std::string(LoadStr(73));
    case KindSfr: return std::string(LoadStr(74));
    case KindSystem: return std::string(LoadStr(75));
    case KindTrace: return std::string(LoadStr(76));
    case 7: return std::string(LoadStr(77));
    case KindEmul: return "Emulationsspeicher";
    case KindEmulHigh: return "Emul-High-Speicher";
    case KindSelect: return "SelectSpeicher";
    default: return {};
    }
}

void TBasisEmulSpeicher::InvalidateCache() {
    if (kind_ == KindIntData || kind_ == KindExtData || kind_ == KindBit) cache_.Clear();
}

void TBasisEmulSpeicher::setTransfer(std::uint8_t blockSize, std::uint16_t maxTransfer) {
    if (blockSize == blockSize_ && maxTransfer == maxTransfer_) return;
    blockSize_ = blockSize;
    maxTransfer_ = maxTransfer;
    cache_.Clear();
}

std::uint32_t TBasisEmulSpeicher::linearOf(const TBankAdresse& a) const {
    if (a.allBanks) return static_cast<std::uint32_t>(GetMaxAdresse().bank) * 0x10000u + a.offset;
    return BankAdresseToLinear(a);
}

TBankAdresse TBasisEmulSpeicher::MakeAdresse(std::uint16_t offset, std::uint8_t bank) const {
    const TBankAdresse max = GetMaxAdresse();
    const std::uint16_t o = std::min(offset, max.offset);
    return max.banked ? BankedAdresse(static_cast<std::uint8_t>(bank & max.bank), o) : UnbankedAdresse(o);
}

TBankAdresse TBasisEmulSpeicher::NormAdresse(const TBankAdresse& address) const {
    const TBankAdresse max = GetMaxAdresse();
    TBankAdresse a = address;
    if (!a.banked && kind_ != KindTrace && max.banked) a = BankedAdresse(0, a.offset);
    if (a.banked && !a.allBanks && max.banked && a.bank > max.bank)
        a.bank = static_cast<std::uint8_t>(a.bank & max.bank);
    if (a.offset > max.offset) a.offset = static_cast<std::uint16_t>(a.offset & max.offset);
    return a;
}

void TBasisEmulSpeicher::CheckAdresse(const TBankAdresse& address) const {
    const TBankAdresse max = GetMaxAdresse();
    TBankAdresse a = address;
    if (a.allBanks) {
        if (!max.banked) throw EVokWinAddressError(std::string(LoadStr(71)));
        a = BankedAdresse(max.bank, a.offset);
    }
    if (CompareBankAdresse(a, GetMinAdresse()) < 0 || CompareBankAdresse(a, max) > 0) {
        if (a.banked) throw EVokWinAddressError(FmtLoadStr(67, a.bank, a.offset));
        throw EVokWinAddressError(FmtLoadStr(66, a.offset));
    }
}

void TBasisEmulSpeicher::CheckRange(const TBankAdresse& address, std::int32_t count) const {
    CheckAdresse(address);
    const TBankAdresse max = GetMaxAdresse();
    const std::int64_t available = linearRange(address)
                                       ? std::int64_t{linearOf(max)} - linearOf(address) + 1
                                       : std::int64_t{max.offset} - address.offset + 1;
    if (available >= count) return;
    log("CheckRange Error Typ=" + GetName() + " Adr=" + hex6(linearOf(address)) + " Anzahl=" + std::to_string(count) +
        " MaximalAdresse=" + hex6(linearOf(max)));
    if (address.banked)
        throw EVokWinAddressError(FmtLoadStr(65, address.allBanks ? max.bank : address.bank, address.offset, count));
    throw EVokWinAddressError(FmtLoadStr(64, address.offset, count));
}

TBankAdresse TBasisEmulSpeicher::CheckEndAdresse(const TBankAdresse& address, std::int32_t count) const {
    const TBankAdresse max = GetMaxAdresse();
    const std::int64_t end = std::int64_t{linearOf(address)} + count;
    if (end > linearOf(max) || end < 0) {
        if (address.banked) throw EVokWinAddressError(FmtLoadStr(65, address.bank, address.offset, count));
        throw EVokWinAddressError(FmtLoadStr(64, address.offset, count));
    }
    const auto offset = static_cast<std::uint16_t>(end & 0xFFFF);
    return max.banked ? BankedAdresse(static_cast<std::uint8_t>((end >> 16) & 0xFF), offset) : UnbankedAdresse(offset);
}

TBankAdresse TBasisEmulSpeicher::CheckStartAdresse(const TBankAdresse& address, std::int32_t count) const {
    const TBankAdresse max = GetMaxAdresse();
    const std::int64_t start = std::int64_t{linearOf(address)} - count;
    if (start < linearOf(GetMinAdresse())) {
        if (address.banked) throw EVokWinAddressError(FmtLoadStr(65, address.bank, address.offset, -count));
        throw EVokWinAddressError(FmtLoadStr(64, address.offset, -count));
    }
    const auto offset = static_cast<std::uint16_t>(start & 0xFFFF);
    return max.banked ? BankedAdresse(static_cast<std::uint8_t>((start >> 16) & 0xFF), offset)
                      : UnbankedAdresse(offset);
}

// ---------------------------------------------------------------- TEmulSpeicher

TEmulSpeicher::TEmulSpeicher(TEmulSpaces& owner, std::uint8_t kind) : TBasisEmulSpeicher(kind), owner_(owner) {}

int TEmulSpeicher::ElementSize() const {
    // Generation-0 boards send 11-byte frames.
    return kind_ == KindTrace ? owner_.Emulator().TraceFrameSize() : 1;
}

TBankAdresse TEmulSpeicher::GetMaxAdresse() const {
    const TBanking* banking = owner_.Banking();
    switch (kind_) {
    case KindProgram:
        if (banking && banking->bankingMode() != 0)
            return BankedAdresse(static_cast<std::uint8_t>(banking->MaxBank()), programMax_);
        return UnbankedAdresse(programMax_);
    case KindIntData:
    case KindBit:
    case KindSfr: return UnbankedAdresse(0xFF);
    case KindExtData:
        if (banking && banking->varBanking())
            return BankedAdresse(static_cast<std::uint8_t>(banking->MaxVarBank()), xdataMax_);
        return UnbankedAdresse(xdataMax_);
    case KindTrace: {
        // Frame indexes as banked addresses: bank above, offset below.
        const ITraceBoardPart* trace = owner_.Parts().traceBoard;
        const std::uint32_t mask = trace ? trace->IndexMask() : 32767;
        return BankedAdresse(static_cast<std::uint8_t>((mask >> 16) & 0xFF), static_cast<std::uint16_t>(mask));
    }
    case KindEmul:
    case KindEmulHigh:
    case KindSelect:
        return BankedAdresse(owner_.Emulator().Profile().systemTopBank, 0xFFFF);
    default: return UnbankedAdresse(0xFFFF);
    }
}

TBankAdresse TEmulSpeicher::GetMinAdresse() const {
    const TBankAdresse max = GetMaxAdresse();
    if (max.banked) return BankedAdresse(0, 0);
    return UnbankedAdresse(kind_ == KindSfr ? 0x80 : 0);
}

bool TEmulSpeicher::linearRange(const TBankAdresse& a) const {
    if (!a.banked) return false;
    const TBanking* banking = owner_.Banking();
    switch (kind_) {
    case KindProgram: return banking && banking->bankingMode() != 0;
    case KindExtData: return banking && banking->DallasVarBankFlag();
    case KindTrace: return true;
    default: return false;
    }
}

void TEmulSpeicher::log(std::string_view text) const { owner_.Emulator().Protokoll(text); }

std::string TEmulSpeicher::addressText(const TBankAdresse& a) const { return BankAdresseToStr(a, owner_.Banking()); }

void TEmulSpeicher::requireKind(bool ok) const {
    if (!ok) accessError(79);
}

void TEmulSpeicher::requireState() const {
    if (kind_ == KindSystem || kind_ >= KindEmul) return;
    if (kind_ == KindTrace && owner_.Parts().traceBoard && owner_.Parts().traceBoard->SystemMode()) return;
    // The target's first reset at state 4 already writes SFRs.
    if (owner_.Emulator().ConnectionState() < TBasisEmulator::StateStarting) accessError(78);
}

void TEmulSpeicher::requireRunnable(bool forWrite) const {
    const IRunControlPart* run = owner_.Parts().runControl;
    if (!run) return;
    if (run->IsRunning() && !(kind_ == KindTrace && !forWrite && run->FlyingTrace())) accessError(72);
    if (run->NotYetReset() && (kind_ == KindProgram || kind_ == KindExtData)) accessError(34);
}

void TEmulSpeicher::updateTraceTransfer() {
    const std::uint8_t size = owner_.Emulator().Profile().traceBlockSize;
    setTransfer(size, size);
}

// ---- Cache

TEmulSpeicher::Found TEmulSpeicher::search(const TBankAdresse& address, bool extend) const {
    const std::uint32_t at = posOf(address);
    const std::uint32_t maxPos = posOf(GetMaxAdresse());
    const auto contiguous = [&](const TSpeicherBlock& b) {
        if (!sameClass(b.start, address)) return false;
        return kind_ == KindTrace || (posOf(b.start) >> 16) == (at >> 16);
    };
    const auto inBlock = [&](const TSpeicherBlock& b) {
        const std::uint32_t s = posOf(b.start);
        return contiguous(b) && b.length > 0 && at >= s && at <= s + static_cast<std::uint32_t>(b.length) - 1;
    };
    const std::int32_t count = cache_.Count();
    for (std::int32_t i = 0; i < count; ++i) {
        const TSpeicherBlock& b = cache_[i];
        if (inBlock(b)) return {true, i};
        if (i + 1 < count && inBlock(cache_[i + 1])) return {true, i + 1};
        if (extend && contiguous(b)) {
            const std::uint32_t s = posOf(b.start);
            std::uint32_t end = std::min<std::uint32_t>(s + static_cast<std::uint32_t>(b.length) - 1 + blockSize_,
                                                        s + maxTransfer_ - 1);
            const std::uint32_t limit = kind_ == KindTrace ? maxPos : ((s & 0xFFFF0000u) | GetMaxAdresse().offset);
            end = std::min(end, limit);
            if (at >= s && at <= end) return {true, i};
        }
        if (orderKey(address) < orderKey(b.start)) return {false, i};
    }
    return {false, count};
}

std::int32_t TEmulSpeicher::insertBlock(std::unique_ptr<TSpeicherBlock> block, std::int32_t index) {
    const std::uint64_t serial = nextSerial_++;
    block->serial = serial;
    cache_.Insert(index, std::move(block));
    const std::int32_t capacity = cache_.Capacity();
    if (cache_.Count() >= capacity) {
        const int k = capacity < 16 ? 1 : capacity < 32 ? 2 : 4;
        const bool front = index > cache_.Count() / 2;
        for (int i = 0; i < k && cache_.Count() > 1; ++i) {
            const std::int32_t victim = front ? 0 : cache_.Count() - 1;
            if (cache_[victim].serial == serial) continue;
            cache_.Delete(victim);
        }
    }
    return cache_.IndexOfSerial(serial);
}

void TEmulSpeicher::dropCodeAliases(TBankAdresse at, std::int32_t count) {
    const TBanking* banking = owner_.Banking();
    if (kind_ != KindProgram || banking == nullptr) return;
    // Aliases repeat every 16 KB at the finest, so each 16 KB run maps whole.
    while (count > 0) {
        const std::int32_t run = std::min<std::int32_t>(count, 0x4000 - (at.offset & 0x3FFF));
        for (const TBankAdresse& alias : banking->CodeAliases(at)) removeOverlapping(alias, run);
        at = advanced(at, run);
        count -= run;
    }
}

void TEmulSpeicher::removeOverlapping(const TBankAdresse& address, std::int32_t count) {
    if (count <= 0) return;
    const std::uint32_t from = address.offset;
    const std::uint32_t to = from + static_cast<std::uint32_t>(count) - 1;
    for (std::int32_t i = cache_.Count() - 1; i >= 0; --i) {
        const TSpeicherBlock& b = cache_[i];
        bool overlap;
        if (kind_ == KindTrace || (address.banked && !address.allBanks && b.start.banked && !b.start.allBanks)) {
            // Same bank, or across banks where counts run on.
            const std::uint32_t s = posOf(b.start), e = s + static_cast<std::uint32_t>(b.length) - 1;
            const std::uint32_t f = posOf(address), t = f + static_cast<std::uint32_t>(count) - 1;
            overlap = b.length > 0 && s <= t && f <= e;
        } else {
            // A common-area address stands for the same offset in every bank.
            const std::uint32_t s = b.start.offset, e = s + static_cast<std::uint32_t>(b.length) - 1;
            const bool comparable = address.allBanks || b.start.allBanks || sameClass(address, b.start);
            overlap = comparable && b.length > 0 && s <= to && from <= e;
        }
        if (overlap) cache_.Delete(i);
    }
}

// ---- Notifications

void TEmulSpeicher::Notify(std::uint8_t code, const void* data) {
    const bool other = data != static_cast<const void*>(this);
    const TBanking* banking = owner_.Banking();
    const bool sharedExtData = banking && bankedExtDataMode(banking->bankingMode());
    const auto is = [&](std::initializer_list<std::uint8_t> kinds) {
        return std::find(kinds.begin(), kinds.end(), kind_) != kinds.end();
    };
    bool clear = false;
    switch (code) {
    case notify::ProgramChanged:
    case notify::EmulSystemChanged:
        clear = other && (is({KindProgram, KindEmul}) || (kind_ == KindExtData && sharedExtData));
        break;
    case notify::IntDataChanged: clear = (kind_ == KindIntData && other) || kind_ == KindBit; break;
    case notify::ExtDataChanged:
        clear = other && (is({KindExtData, KindEmul}) || (kind_ == KindProgram && sharedExtData));
        break;
    case notify::SfrChanged: clear = (kind_ == KindSfr && other) || is({KindExtData, KindBit}); break;
    case notify::TraceChanged: clear = kind_ == KindTrace; break;
    case notify::SystemChanged: clear = is({KindSystem, KindEmulHigh}); break;
    case notify::ProgramLoaded: clear = kind_ == KindProgram; break;
    case notify::TargetHalted:
        // A step may have written the frames of a cached block.
        InvalidateCache();
        clear = kind_ == KindTrace;
        break;
    case notify::AllMemoryChanged: clear = true; break;
    case notify::BankingChanged: clear = is({KindProgram, KindExtData}); break;
    case notify::SelectMemoryChanged:
    case notify::BreakTablesChanged:
    case notify::TraceTablesChanged: clear = kind_ == KindSelect; break;
    case notify::EmulatorState:
        if (kind_ == KindProgram) {
            clearCache();
            if (owner_.Emulator().ProzessorTyp() == 9) SetProgramMaxAdresse(0x0FFF);
        }
        break;
    case notify::ProcessorChanged:
        if (is({KindProgram, KindExtData})) clearCache();
        if (kind_ == KindProgram) SetProgramMaxAdresse(owner_.Emulator().ProzessorTyp() == 9 ? 0x0FFF : 0xFFFF);
        break;
    default: break;
    }
    if (clear) clearCache();
}

// ---------------------------------------------------------------- TEmulSpaces

class TEmulSpaces::ProgramCodeReader final : public ICodeReader {
public:
    explicit ProgramCodeReader(TEmulSpaces& spaces) : spaces_(spaces) {}
    int read(TBankAdresse at, std::uint8_t* buf, int n) override {
        if (!buf || n <= 0) return 0;
        try {
            TEmulSpeicher& program = spaces_.Space(SpaceKind::Program);
            const TBankAdresse a = program.NormAdresse(at);
            const std::int32_t room = program.GetMaxAdresse().offset - a.offset + 1;
            const std::int32_t count = std::min<std::int32_t>(n, room);
            if (count <= 0) return 0;
            const std::string bytes = program.ReadBlock(a, count);
            std::memcpy(buf, bytes.data(), bytes.size());
            return static_cast<int>(bytes.size());
        } catch (...) {
            // Lookups must not fail: the code is just unavailable now.
            return 0;
        }
    }

private:
    TEmulSpaces& spaces_;
};

TEmulSpaces::TEmulSpaces(TEmulator& emulator, TSfrConfig& sfr, TRegisterTabelle& registers, INotifier& notifier,
                         const TargetParts& parts)
    : emulator_(emulator),
      sfr_(sfr),
      registers_(registers),
      notifier_(notifier),
      parts_(parts),
      directPort_(emulator) {
    static constexpr std::uint8_t kinds[10] = {0, 1, 2, 3, 4, 5, 6, 9, 10, 11};
    for (std::size_t i = 0; i < spaces_.size(); ++i) spaces_[i] = std::make_unique<TEmulSpeicher>(*this, kinds[i]);
    codeReader_ = std::make_unique<ProgramCodeReader>(*this);
}

TEmulSpaces::~TEmulSpaces() {
    if (banking_) banking_->SetPortAccess(nullptr);
}

void TEmulSpaces::SetBanking(TBanking* banking) {
    if (banking_ && banking_ != banking) banking_->SetPortAccess(nullptr);
    banking_ = banking;
    if (banking_) banking_->SetPortAccess(this);
}

TEmulSpeicher* TEmulSpaces::GetEmulSpeicher(int kind) const {
    const int k = kind & 0x7F;
    if (k >= 0 && k <= 6) return spaces_[static_cast<std::size_t>(k)].get();
    if (k >= 9 && k <= 11) return spaces_[static_cast<std::size_t>(k - 2)].get();
    return nullptr;
}

void TEmulSpaces::EmulSpeicherNotify(std::uint8_t code, const void* data) {
    if (code > 32) return;
    for (int kind : {3, 2, 1, 0, 4, 5, 6, 9, 10, 11}) GetEmulSpeicher(kind)->Notify(code, data);
}

TBankAdresse TEmulSpaces::minAddress(SpaceKind space) const {
    const TEmulSpeicher* s = GetEmulSpeicher(static_cast<int>(space));
    return s ? s->GetMinAdresse() : UnbankedAdresse(0);
}

TBankAdresse TEmulSpaces::maxAddress(SpaceKind space) const {
    const TEmulSpeicher* s = GetEmulSpeicher(static_cast<int>(space));
    return s ? s->GetMaxAdresse() : UnbankedAdresse(0xFFFF);
}

TBankAdresse TEmulSpaces::normalize(SpaceKind space, TBankAdresse address) const {
    const TEmulSpeicher* s = GetEmulSpeicher(static_cast<int>(space));
    return s ? s->NormAdresse(address) : address;
}

std::uint8_t TEmulSpaces::ReadSfr(std::uint8_t address) { return Space(SpaceKind::Sfr).ReadByte(address); }

void TEmulSpaces::WriteSfr(std::uint8_t address, std::uint8_t value) { Space(SpaceKind::Sfr).WriteSfr(address, value); }

// Straight to the board: the external-data space would select the variable
// bank first, which is what the port is being read and written for.
std::uint8_t TEmulSpaces::ReadXdataByte(std::uint16_t address) { return directPort_.ReadXdataByte(address); }

void TEmulSpaces::WriteXdataByte(std::uint16_t address, std::uint8_t value) {
    directPort_.WriteXdataByte(address, value);
    // Another bank shows now.
    notifier_.send(notify::ExtDataChanged, this);
}

}  // namespace tarvex
