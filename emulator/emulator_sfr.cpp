// The target's SFRs through the monitor: the cells where it saved a register
// when the target stopped, and the direct access for the rest.
#include "emulator/emulator.hpp"

#include "core/target_interfaces.hpp"
#include "emulator/emulator_internal.hpp"
#include "emulator/sfr_config.hpp"

namespace tarvex {

using namespace emulator_detail;

// ---------------------------------------------------------------- SFR access

int TEmulator::saveMode() const { return Profile().firstSaveAreaOnly ? 0 : monitorMode_; }

std::optional<std::uint16_t> TEmulator::saveCell(std::uint8_t address) const {
    if (!monitor_) return std::nullopt;
    if (address == 0x86 && !(IsDpsFamily(family()) || family() == 12)) return std::nullopt;
    if (address == 0x96 && family() != 13) return std::nullopt;
    return monitor_->SaveCell(saveMode(), address);
}

bool TEmulator::canBracket(std::uint8_t address) const {
    return sfr_ && sfr_->CanDatAddress() == address && sfr_->CanAdrAddress() <= 0xFF &&
           sfr_->CanAdrAddress() != address;
}

std::uint8_t TEmulator::readSfrDirect(std::uint8_t address) {
    if (parts_.runControl && parts_.runControl->NotYetReset()) return 0xFF;
    Schreiben(bytes({'D', 'S', 0x01, 0x00, static_cast<std::uint8_t>(address | 0x80)}));
    return firstOr(Lesen(1), 0x00);
}

void TEmulator::writeSfrDirect(std::uint8_t address, std::uint8_t value) {
    Schreiben(bytes({'P', 'S', 0x01, 0x00, static_cast<std::uint8_t>(address | 0x80)}));
    Lesen(1);
    Schreiben(bytes({value}));
    Wait(20);
}

void TEmulator::atmelDirectPatch(std::uint8_t address) {
    // The monitor below firmware 15 keeps no copy of DPTR1: a patched
    // access routine reaches the register itself.
    WriteN(0x7D09, address);
    WriteN(0x7D18, address);
    WriteN(0x7D42, 0x10);
    WriteN(0x7D44, 0x00);
}

std::uint8_t TEmulator::readSfrPlain(std::uint8_t address) {
    const int f = family();
    const bool paged = saveMode() == 1;
    if (address == SfrPcHigh) {
        if (paged)
            return static_cast<std::uint8_t>((ReadN(PagedPcBits) >> 5) + (ReadN(PagedPcHigh) & 0xF8));
        return ReadN(PcHighCell);
    }
    if (address == SfrPcLow) return ReadN(paged ? PagedPcLow : PcLowCell);
    if (address == SfrBank) {
        const auto cell = monitor_ ? monitor_->BankCell(saveMode()) : std::nullopt;
        return cell ? ReadN(*cell) : 0;
    }
    if (pellunarsOn_ && (address == 0x80 || address == 0xA0)) return ReadN(address == 0x80 ? PellunarP0 : PellunarP2);
    if (f == 16 && address == 0xA7) return ReadN(0x7EF1);
    if (f == 16 && address == 0xD7) return ReadN(0x7EEB);
    if (f == 17 && address == 0xD8) return ReadN(0x7EFA);
    if (f == 13 && (address == 0x84 || address == 0x85)) {
        if (Profile().monitorKeepsDptr1) return ReadN(address == 0x84 ? 0x7DB5 : 0x7DB4);
        atmelDirectPatch(address);
        return readSfrDirect(address);
    }
    if (address == 0x9C) return paged ? ReadN(0x76F8) : readSfrDirect(address);
    if (const auto cell = saveCell(address)) return ReadN(*cell);
    return readSfrDirect(address);
}

void TEmulator::writeSfrPlain(std::uint8_t address, std::uint8_t value) {
    const int f = family();
    const bool paged = saveMode() == 1;
    if (address == SfrPcHigh) {
        if (paged) {
            WriteN(PagedPcHigh, static_cast<std::uint8_t>((value & 0xF8) | 0x06));
            const auto bits = static_cast<std::uint8_t>(((value & 0x07) << 5) | 0x01);
            WriteN(PagedPcBits, bits);
            WriteN(PcHighCell, bits);
        } else {
            WriteN(PcHighCell, value);
        }
        return;
    }
    if (address == SfrPcLow) {
        if (paged) WriteN(PagedPcLow, value);
        WriteN(PcLowCell, value);
        return;
    }
    if (address == SfrBank) {
        if (const auto cell = monitor_ ? monitor_->BankCell(saveMode()) : std::nullopt) WriteN(*cell, value);
        return;
    }
    if (pellunarsOn_ && (address == 0x80 || address == 0xA0)) {
        WriteN(address == 0x80 ? PellunarP0 : PellunarP2, value);
        return;
    }
    if (f == 16 && (address == 0xA7 || address == 0xD7)) {
        WriteN(address == 0xA7 ? 0x7EF1 : 0x7EEB, value);
        return;
    }
    if (f == 17 && address == 0xD8) {
        WriteN(0x7EFA, value);
        return;
    }
    if (f == 13 && (address == 0x84 || address == 0x85)) {
        if (Profile().monitorKeepsDptr1) {
            WriteN(address == 0x84 ? 0x7DB5 : 0x7DB4, value);
        } else {
            atmelDirectPatch(address);
            writeSfrDirect(address, value);
        }
        return;
    }
    if (address == 0x9C) {
        if (paged) {
            WriteN(0x76F8, value);
            WriteN(0x7EF8, value);
        } else {
            writeSfrDirect(address, value);
        }
        return;
    }
    if (address == 0x92 && sfr_ && (sfr_->TargetName() == "80C517" || sfr_->TargetName() == "80C517A")) {
        Protokoll("80C517 SFR 92: direct");
        writeSfrDirect(address, value);
        return;
    }
    if (const auto cell = saveCell(address)) {
        WriteN(*cell, value);
        if (paged && address == 0x88) WriteN(0x7EFB, value);
        if (paged && address == 0xA8) WriteN(0x7EFE, value);
        return;
    }
    writeSfrDirect(address, value);
}

std::uint8_t TEmulator::ReadSfr(std::uint8_t address) {
    auto lock = LockLink();
    if (!canBracket(address)) return readSfrPlain(address);
    const auto canAdr = static_cast<std::uint8_t>(sfr_->CanAdrAddress());
    canAdrValue_ = readSfrPlain(canAdr);
    const std::uint8_t value = readSfrPlain(address);
    if (canAdrValue_ >= 32) {
        Protokoll("ValueCanAdr >= 32");
        writeSfrPlain(canAdr, canAdrValue_);
    }
    return value;
}

void TEmulator::WriteSfr(std::uint8_t address, std::uint8_t value) {
    auto lock = LockLink();
    if (!canBracket(address)) {
        writeSfrPlain(address, value);
        return;
    }
    const auto canAdr = static_cast<std::uint8_t>(sfr_->CanAdrAddress());
    canAdrValue_ = readSfrPlain(canAdr);
    writeSfrPlain(address, value);
    if (canAdrValue_ >= 32) {
        Protokoll("ValueCanAdr >= 32");
        writeSfrPlain(canAdr, canAdrValue_);
    }
}

void TEmulator::CorrectHostAddresses() {
    auto lock = LockLink();
    Protokoll("TI MSCxx: Host-Adressen korrigieren");
    const std::uint8_t dph = ReadN(0x7EEB);
    const std::uint8_t acc = ReadN(0x7EF6);
    const std::uint8_t tcon = ReadN(0x7EFA);
    if (const auto cell = saveCell(0x83)) WriteN(*cell, dph);
    if (const auto cell = saveCell(0xE0)) WriteN(*cell, acc);
    if (const auto cell = saveCell(0x88)) WriteN(*cell, tcon);
    WriteN(0x7EFA, ReadN(0x7080));
    WriteN(0x7EF6, 0x88);
}

}  // namespace tarvex
