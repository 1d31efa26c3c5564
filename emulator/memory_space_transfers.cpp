// A space's traffic with the board: reads served from the cache, which
// fetches what it lacks, and writes through to the board.
#include "emulator/memory_spaces.hpp"

#include <algorithm>

#include "core/register_table.hpp"
#include "emulator/download.hpp"
#include "emulator/emulator.hpp"
#include "emulator/master_block.hpp"
#include "emulator/memory_spaces_internal.hpp"
#include "emulator/sfr_config.hpp"

namespace tarvex {

using namespace space_detail;

// ---- Reads

std::string TEmulSpeicher::ReadBlock(const TBankAdresse& address, std::int32_t count) {
    if (kind_ == KindSelect) accessError(79);
    if (kind_ == KindTrace) updateTraceTransfer();
    CheckRange(address, count);
    // The rest of an answer that was too long shows as input nobody asked
    // for; what the cache took from that answer is not to be trusted.
    owner_.Emulator().CheckUnrequested();
    // A recovery of the link inside the read (the device reopened, the
    // board maybe switched off and on) makes every byte taken before it, from
    // the cache or from the board, one of a board that may be gone: the read
    // begins again on an empty cache. Each new beginning needs another
    // recovery, which a link that keeps failing does not get for long.
    for (int attempt = 0;; ++attempt) {
        dropUntrusted();
        std::string result;
        if (readTrusted(address, count, result)) return result;
        if (attempt == MaxRereads) linkFailed();
    }
}

bool TEmulSpeicher::trusted() const {
    const TEmulator& emulator = owner_.Emulator();
    return emulator.Discards() == discardsSeen_ && emulator.BoardEpoch() == epochSeen_;
}

bool TEmulSpeicher::readTrusted(const TBankAdresse& address, std::int32_t count, std::string& result) {
    const int es = ElementSize();
    result.reserve(static_cast<std::size_t>(std::max(count, 0)) * static_cast<std::size_t>(es));
    TBankAdresse at = address;
    while (count > 0) {
        Found f = search(at, true);
        if (owner_.NoCache() && f.found) {
            cache_.Delete(f.index);
            f = search(at, false);
        }
        if (!f.found) {
            auto block = std::make_unique<TSpeicherBlock>();
            block->start = withOffset(at, static_cast<std::uint16_t>(at.offset - at.offset % blockSize_));
            f.index = insertBlock(std::move(block), f.index);
        }
        const TSpeicherBlock* b = cache_.Get(f.index);
        const std::uint64_t serial = b->serial;
        const std::uint32_t start = posOf(b->start);
        const std::int32_t rel = static_cast<std::int32_t>(posOf(at) - start);
        std::int32_t needed = std::min<std::int32_t>(rel + count, maxTransfer_);
        if (f.index + 1 < cache_.Count()) {
            const TSpeicherBlock& next = cache_[f.index + 1];
            const std::uint32_t nextStart = posOf(next.start);
            const bool sameRun = sameClass(next.start, b->start) &&
                                 (kind_ == KindTrace || (nextStart >> 16) == (start >> 16));
            if (sameRun && start + static_cast<std::uint32_t>(needed) > nextStart)
                needed = static_cast<std::int32_t>(nextStart - start);
        }
        std::int32_t target = (needed + blockSize_ - 1) / blockSize_ * blockSize_;
        const std::uint32_t limit =
            kind_ == KindTrace ? posOf(GetMaxAdresse()) : ((start & 0xFFFF0000u) | GetMaxAdresse().offset);
        target = static_cast<std::int32_t>(
            std::min<std::uint32_t>(static_cast<std::uint32_t>(target), limit - start + 1));
        if (b->length < target) {
            try {
                fetchBlock(serial, target);
            } catch (...) {
                // A refused or failed first fetch leaves no empty block.
                const std::int32_t index = cache_.IndexOfSerial(serial);
                if (index >= 0 && cache_[index].length == 0) cache_.Delete(index);
                throw;
            }
        }
        // The one look at the link for every block, cached or fetched: a
        // recovery anywhere in the read so far voids all of it.
        if (!trusted()) return false;
        const std::int32_t index = cache_.IndexOfSerial(serial);
        // A notification of the fetch (a bank switch) emptied the cache.
        if (index < 0) continue;
        b = cache_.Get(index);
        const std::int32_t n = std::min(count, b->length - rel);
        if (n <= 0) linkFailed();
        result.append(b->data, static_cast<std::size_t>(rel) * static_cast<std::size_t>(es),
                      static_cast<std::size_t>(n) * static_cast<std::size_t>(es));
        count -= n;
        at = advanced(at, n);
    }
    return true;
}

void TEmulSpeicher::clearCache() {
    cache_.Clear();
    const TEmulator& emulator = owner_.Emulator();
    discardsSeen_ = emulator.Discards();
    epochSeen_ = emulator.BoardEpoch();
}

void TEmulSpeicher::dropUntrusted() {
    // In one place for every space and every way the board can start
    // again, whether or not a notification of the start reaches the space.
    if (!trusted()) clearCache();
}

void TEmulSpeicher::fetchBlock(std::uint64_t serial, std::int32_t target) {
    std::int32_t index = cache_.IndexOfSerial(serial);
    if (index < 0) return;
    if (target - cache_[index].length < 1) return;
    requireState();
    requireRunnable(false);
    TBanking* banking = owner_.Banking();
    if (kind_ == KindExtData && banking) {
        banking->SetBank(TBanking::KindXdata, advanced(cache_[index].start, cache_[index].length));
        index = cache_.IndexOfSerial(serial);
        if (index < 0) return;
    }
    std::int32_t piece = maxTransfer_;
    if (kind_ == KindProgram) piece = ProgramPiece;
    const int es = ElementSize();
    for (;;) {
        TSpeicherBlock& b = cache_[index];
        const std::int32_t missing = target - b.length;
        if (missing < 1) return;
        const std::int32_t n = std::min(missing, piece);
        const TBankAdresse at = advanced(b.start, b.length);
        std::string data;
        {
            auto lock = owner_.Emulator().LockLink();
            data = fetchPiece(at, n);
        }
        if (data.size() != static_cast<std::size_t>(n) * static_cast<std::size_t>(es)) linkFailed();
        index = cache_.IndexOfSerial(serial);
        if (index < 0) return;
        TSpeicherBlock& now = cache_[index];
        now.data += data;
        now.length += n;
    }
}

std::string TEmulSpeicher::fetchPiece(const TBankAdresse& at, std::int32_t n) {
    TEmulator& emu = owner_.Emulator();
    const auto tagged = [&](const char* tag) {
        log(std::string(tag) + addressText(at) + " Anz=" + std::to_string(n));
    };
    switch (kind_) {
    case KindProgram:
        tagged("ProgLesen Adr=");
        return emu.Download().ProgLesen(at, static_cast<std::size_t>(n));
    case KindIntData:
        tagged("IdataLesen Adr=");
        return emu.ReadMasterBlock(static_cast<std::uint16_t>(IntDataBase + at.offset), static_cast<std::size_t>(n));
    case KindExtData:
        tagged("XdataLesen Adr=");
        return emu.Download().ReadXdata(at, static_cast<std::size_t>(n));
    case KindBit:
        if (at.offset >= 0x80) {
            tagged("BitSfrLesen Adr=");
            return std::string(1, static_cast<char>(owner_.Space(SpaceKind::Sfr).ReadByte(at.offset & 0xF8)));
        }
        tagged("BitDataLesen Adr=");
        return std::string(1, static_cast<char>(emu.ReadN(static_cast<std::uint16_t>(BitBase + at.offset / 8))));
    case KindSfr:
        tagged("SfrLesen Adr=");
        return std::string(1, static_cast<char>(emu.ReadSfr(static_cast<std::uint8_t>(at.offset))));
    case KindSystem: return emu.ReadMasterBlock(at.offset, static_cast<std::size_t>(n));
    case KindTrace:
        return emu.FrameLesen(static_cast<std::uint32_t>(at.bank) * 0x10000u + at.offset, static_cast<std::uint8_t>(n));
    case KindEmul:
    case KindEmulHigh: return emu.Download().ReadSystem(at, static_cast<std::size_t>(n), kind_ == KindEmulHigh);
    default: return emu.Download().ReadSelect(at, static_cast<std::size_t>(n));
    }
}

std::uint8_t TEmulSpeicher::ReadByte(std::uint8_t address) {
    requireKind(kind_ == KindBit || kind_ == KindSfr);
    const std::string byte = ReadBlock(UnbankedAdresse(address), 1);
    return byte.empty() ? 0 : static_cast<std::uint8_t>(byte[0]);
}

std::string TEmulSpeicher::ReadRegisterBank() {
    requireKind(kind_ == KindIntData);
    const std::uint8_t psw = owner_.Space(SpaceKind::Sfr).ReadByte(0xD0);
    return ReadBlock(UnbankedAdresse(psw & 0x18), 8);
}

// ---- Writes

void TEmulSpeicher::checkMapped(const TBankAdresse& address, std::int32_t count) const {
    if (kind_ != KindProgram || count <= 0) return;
    const ISelectTablePart* select = owner_.Parts().selectTable;
    if (!select || select->ProgramMapped(address, advanced(address, count - 1))) return;
    if (address.banked) throw EVokWinAddressError(FmtLoadStr(70, address.bank, address.offset));
    throw EVokWinAddressError(FmtLoadStr(69, address.offset));
}

void TEmulSpeicher::WriteBlock(const TBankAdresse& address, std::string_view data) {
    requireState();
    const auto total = static_cast<std::int32_t>(data.size());
    CheckRange(address, total);
    checkMapped(address, total);
    TBankAdresse at = address;
    std::int32_t piece = kind_ == KindProgram ? std::min<std::int32_t>(maxTransfer_, ProgramPiece) : maxTransfer_;
    while (!data.empty()) {
        std::int32_t n = std::min<std::int32_t>(static_cast<std::int32_t>(data.size()), piece);
        const Found f = search(at, false);
        if (f.found) {
            const TSpeicherBlock& b = cache_[f.index];
            n = std::min<std::int32_t>(n, b.length - static_cast<std::int32_t>(posOf(at) - posOf(b.start)));
        } else if (f.index < cache_.Count()) {
            const TSpeicherBlock& next = cache_[f.index];
            const bool sameBank = sameClass(next.start, at) && (posOf(next.start) >> 16) == (posOf(at) >> 16);
            if (sameBank && posOf(next.start) > posOf(at))
                n = std::min<std::int32_t>(n, static_cast<std::int32_t>(posOf(next.start) - posOf(at)));
        }
        // A piece ends with its bank: the board addresses one bank at a time.
        if (linearRange(at)) n = std::min<std::int32_t>(n, 0x10000 - at.offset);
        n = std::max(n, 1);
        const std::vector<TBankAdresse> places = codePlaces(at, n);
        for (const TBankAdresse& place : places) sendPiece(place, data.substr(0, static_cast<std::size_t>(n)));
        removeOverlapping(at, n);
        for (const TBankAdresse& place : places) forgetCode(place, n);
        data.remove_prefix(static_cast<std::size_t>(n));
        at = advanced(at, n);
    }
    changed();
}

std::vector<TBankAdresse> TEmulSpeicher::codePlaces(const TBankAdresse& at, std::int32_t& count) const {
    const TBanking* banking = owner_.Banking();
    if (kind_ != KindProgram || banking == nullptr) return {at};
    TBanking::CodePlaces p = banking->CodeWritePlaces(at);
    count = std::min<std::int32_t>(count, static_cast<std::int32_t>(p.run));
    return std::move(p.places);
}

void TEmulSpeicher::forgetCode(const TBankAdresse& place, std::int32_t count) {
    removeOverlapping(place, count);
    dropCodeAliases(place, count);
}

void TEmulSpeicher::sendPiece(const TBankAdresse& at, std::string_view piece) {
    if (kind_ == KindTrace) throw EVokWinAddressError(std::string(LoadStr(68)));
    requireRunnable(true);
    TEmulator& emu = owner_.Emulator();
    auto lock = emu.LockLink();
    switch (kind_) {
    case KindProgram: emu.Download().ProgSchreibenHandshake(at, piece); return;
    case KindExtData: emu.Download().WriteXdata(at, piece); return;
    case KindEmul:
    case KindEmulHigh: emu.Download().WriteSystem(at, piece, kind_ == KindEmulHigh); return;
    case KindSelect: emu.Download().WriteSelect(at, piece); return;
    case KindIntData:
        for (std::size_t i = 0; i < piece.size(); ++i)
            emu.WriteN(static_cast<std::uint16_t>(IntDataBase + at.offset + i), static_cast<std::uint8_t>(piece[i]));
        return;
    case KindSystem:
        for (std::size_t i = 0; i < piece.size(); ++i)
            emu.WriteN(static_cast<std::uint16_t>(at.offset + i), static_cast<std::uint8_t>(piece[i]));
        return;
    case KindSfr: {
        for (std::size_t i = 0; i < piece.size(); ++i) {
            const auto address = static_cast<std::uint8_t>(at.offset + i);
            emu.WriteSfr(address, static_cast<std::uint8_t>(piece[i]));
            rereadCanDat(address);
        }
        return;
    }
    case KindBit:
        for (std::size_t i = 0; i < piece.size(); ++i) {
            const auto bit = static_cast<std::uint16_t>(at.offset + i);
            const auto mask = static_cast<std::uint8_t>(1u << (bit & 7));
            if (bit >= 0x80) {
                const auto sfrAddress = static_cast<std::uint8_t>(bit & 0xF8);
                const std::uint8_t old = emu.ReadSfr(sfrAddress);
                emu.WriteSfr(sfrAddress, static_cast<std::uint8_t>(piece[i] ? old | mask : old & ~mask));
                sfrBitsWritten_ = true;
                rereadCanDat(sfrAddress);
            } else {
                const auto cell = static_cast<std::uint16_t>(BitBase + bit / 8);
                const std::uint8_t old = emu.ReadN(cell);
                emu.WriteN(cell, static_cast<std::uint8_t>(piece[i] ? old | mask : old & ~mask));
                dataBitsWritten_ = true;
            }
        }
        return;
    default: accessError(79);
    }
}

void TEmulSpeicher::rereadCanDat(std::uint8_t written) {
    // Writing CANADR, as a byte or a bit, moves the window that CANDAT shows.
    const TSfrConfig& sfr = owner_.SfrConfig();
    if (sfr.CanAdrAddress() != written || sfr.CanDatAddress() > 0xFF || sfr.CanDatAddress() == written) return;
    TEmulSpeicher& space = owner_.Space(SpaceKind::Sfr);
    const bool was = owner_.NoCache();
    owner_.SetNoCache(true);
    try {
        space.ReadBlock(UnbankedAdresse(sfr.CanDatAddress()), 1);
    } catch (...) {
        owner_.SetNoCache(was);
        throw;
    }
    owner_.SetNoCache(was);
}

void TEmulSpeicher::changed() {
    INotifier& notifier = owner_.Notifier();
    switch (kind_) {
    case KindProgram: notifier.send(notify::ProgramChanged, this); break;
    case KindIntData: notifier.send(notify::IntDataChanged, this); break;
    case KindExtData: notifier.send(notify::ExtDataChanged, this); break;
    case KindBit:
        if (dataBitsWritten_) notifier.send(notify::IntDataChanged, this);
        if (sfrBitsWritten_) notifier.send(notify::SfrChanged, this);
        break;
    case KindSfr: notifier.send(notify::SfrChanged, this); break;
    case KindSystem:
    case KindEmulHigh: notifier.send(notify::SystemChanged, this); break;
    case KindEmul: notifier.send(notify::EmulSystemChanged, this); break;
    case KindSelect: notifier.send(notify::SelectMemoryChanged, this); break;
    default: break;
    }
    dataBitsWritten_ = sfrBitsWritten_ = false;
}

void TEmulSpeicher::WriteRange(const TBankAdresse& address, std::string_view data) {
    requireState();
    const auto count = static_cast<std::int32_t>(data.size());
    CheckRange(address, count);
    checkMapped(address, count);
    if (count == 0) return;
    requireRunnable(true);
    TEmulator& emu = owner_.Emulator();
    bool sent = true;
    {
        auto lock = emu.LockLink();
        switch (kind_) {
        case KindIntData:
        case KindSystem: {
            std::uint16_t at = kind_ == KindIntData ? static_cast<std::uint16_t>(IntDataBase + address.offset)
                                                    : address.offset;
            for (std::string_view rest = data; !rest.empty();) {
                const std::string_view block = rest.substr(0, MaxMasterBlock);
                emu.WriteMasterBlock(at, block);
                at = static_cast<std::uint16_t>(at + block.size());
                rest.remove_prefix(block.size());
            }
            break;
        }
        case KindExtData:
            for (std::string_view rest = data; !rest.empty();) {
                const std::string_view block = rest.substr(0, 255);
                sendPiece(advanced(address, static_cast<std::int32_t>(data.size() - rest.size())), block);
                rest.remove_prefix(block.size());
            }
            break;
        default: sent = false; break;
        }
    }
    removeOverlapping(address, count);
    if (sent) changed();
}

void TEmulSpeicher::WriteProgram(const TBankAdresse& address, std::string_view data) {
    if (kind_ != KindProgram) return;
    requireState();
    CheckRange(address, static_cast<std::int32_t>(data.size()));
    if (data.empty()) return;
    // The download addresses one bank at a time; a range that the check let
    // run on into the next bank goes out bank by bank, and each run of the
    // banking's rule to every place it names.
    TBankAdresse at = address;
    while (!data.empty()) {
        auto n = static_cast<std::int32_t>(std::min<std::size_t>(data.size(), 0x10000u));
        if (linearRange(at)) n = std::min<std::int32_t>(n, 0x10000 - at.offset);
        const std::vector<TBankAdresse> places = codePlaces(at, n);
        const std::string_view piece = data.substr(0, static_cast<std::size_t>(n));
        for (const TBankAdresse& place : places) owner_.Emulator().Download().ProgLaden(place, piece);
        removeOverlapping(at, n);
        for (const TBankAdresse& place : places) forgetCode(place, n);
        data.remove_prefix(static_cast<std::size_t>(n));
        at = advanced(at, n);
    }
    changed();
}

void TEmulSpeicher::WriteSfr(std::uint8_t address, std::uint8_t value) {
    requireKind(kind_ == KindBit || kind_ == KindSfr);
    WriteBlock(UnbankedAdresse(address), std::string(1, static_cast<char>(value)));
}

void TEmulSpeicher::WriteRegister(int n, std::uint8_t value) {
    requireKind(kind_ == KindIntData);
    const std::uint8_t psw = owner_.Space(SpaceKind::Sfr).ReadByte(0xD0);
    WriteBlock(UnbankedAdresse(static_cast<std::uint16_t>((psw & 0x18) + (n & 7))),
               std::string(1, static_cast<char>(value)));
}

void TEmulSpeicher::WriteRegisterBank(std::string_view values) {
    requireKind(kind_ == KindIntData);
    const std::uint8_t psw = owner_.Space(SpaceKind::Sfr).ReadByte(0xD0);
    WriteBlock(UnbankedAdresse(psw & 0x18), values.substr(0, 8));
}

void TEmulSpeicher::SetSfrImage(std::string_view values) {
    if (kind_ != KindSfr) return;
    const TRegisterTabelle& registers = owner_.Registers();
    const int count = registers.SfrCount();
    if (values.size() < static_cast<std::size_t>(count)) return;
    clearCache();
    for (int i = 0; i < count; ++i) {
        const TBankAdresse at = UnbankedAdresse(registers.SfrAddress(i));
        const char value = values[static_cast<std::size_t>(i)];
        const Found f = search(at, false);
        if (f.found) {
            TSpeicherBlock& b = cache_[f.index];
            b.data[static_cast<std::size_t>(at.offset - b.start.offset)] = value;
            continue;
        }
        // Extends the block that ends just below, if any.
        if (f.index > 0) {
            TSpeicherBlock& before = cache_[f.index - 1];
            if (sameClass(before.start, at) && before.start.offset + before.length == at.offset) {
                before.data += value;
                ++before.length;
                continue;
            }
        }
        auto block = std::make_unique<TSpeicherBlock>();
        block->start = at;
        block->data.assign(1, value);
        block->length = 1;
        insertBlock(std::move(block), f.index);
    }
    const std::uint16_t canAdr = owner_.SfrConfig().CanAdrAddress();
    if (canAdr <= 0xFF) {
        const int index = registers.IndexOfSfr(static_cast<std::uint8_t>(canAdr));
        if (index >= 0 && index < count)
            owner_.Emulator().SetCanAdrValue(static_cast<std::uint8_t>(values[static_cast<std::size_t>(index)]));
    }
}

void TEmulSpeicher::ClearProgramCache() {
    if (kind_ == KindProgram) clearCache();
}

void TEmulSpeicher::SetProgramMaxAdresse(std::uint16_t offset) {
    if (kind_ != KindProgram || offset == programMax_) return;
    programMax_ = offset;
    owner_.Notifier().send(notify::ProgramMaxChanged, this);
}

void TEmulSpeicher::SetXdataMaxAdresse(std::uint16_t offset) {
    if (kind_ != KindExtData || offset == xdataMax_) return;
    xdataMax_ = offset;
    owner_.Notifier().send(notify::ExtDataMaxChanged, this);
}

}  // namespace tarvex
