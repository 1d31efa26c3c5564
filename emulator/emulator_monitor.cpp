// The monitor's settings in master memory and internal RAM, the watchdog's
// command blocks, and the patches of the monitor code for the chips that need
// them.
#include "emulator/emulator.hpp"

#include "core/notice.hpp"
#include "core/target_interfaces.hpp"
#include "emulator/emulator_internal.hpp"
#include "emulator/master_block.hpp"
#include "emulator/sfr_config.hpp"

namespace tarvex {

using namespace emulator_detail;

// ---------------------------------------------------------------- monitor settings

std::uint8_t TEmulator::ConfigByte() {
    auto lock = LockLink();
    if (!configShadow_) configShadow_ = ReadI(ConfigAddress);
    return *configShadow_;
}

void TEmulator::SetConfigByte(std::uint8_t value) {
    auto lock = LockLink();
    WriteI(ConfigAddress, value);
    WriteN(ConfigMirror, value);
    configShadow_ = value;
}

void TEmulator::ClockUmschalten() {
    if (!clockChanged_ || TBasisEmulator::ConnectionState() != StateReady) return;
    auto lock = LockLink();
    Protokoll("ClockUmschalten");
    clockChanged_ = false;
    auto notice = HinweisZeigen(std::string(LoadStr(12)));
    std::uint8_t config = ConfigByte();
    if (externalClock_) config = static_cast<std::uint8_t>(config & ~ConfigInternalClock);
    else config = static_cast<std::uint8_t>(config | ConfigInternalClock);
    SetConfigByte(config);
    if (parts_.runControl && parts_.runControl->ResetSlave() < 0) noReaction();
    HinweisSchliessen(notice);
}

void TEmulator::SetExternalClock(bool on) {
    externalClock_ = on;
    clockChanged_ = true;
    ClockUmschalten();
}

void TEmulator::SetPodKennung(bool on) {
    podFlag_ = on;
    if (TBasisEmulator::ConnectionState() < StateStarting) return;
    auto lock = LockLink();
    Protokoll("PodKennung setzen");
    const std::uint8_t config = ConfigByte();
    SetConfigByte(on ? static_cast<std::uint8_t>(config | ConfigPodFlag)
                     : static_cast<std::uint8_t>(config & ~ConfigPodFlag));
}

void TEmulator::TransmitOkiCpu() {
    if (TBasisEmulator::ConnectionState() < StateStarting) return;
    auto lock = LockLink();
    Protokoll("TransmitOkiCpu");
    const std::uint8_t oki = parts_.selectTable ? parts_.selectTable->OkiByte() : 0;
    WriteN(OkiCell, oki);
    WriteN(OkiMirror, oki);
}

void TEmulator::TransmitWaitTimeReset() {
    if (TBasisEmulator::ConnectionState() < StateStarting) return;
    Protokoll("TransmitWaitTimeReset");
    WriteN(WaitTimeCell, waitTimeReset_);
}

void TEmulator::SetWaitTimeReset(std::uint8_t value) {
    waitTimeReset_ = value;
    TransmitWaitTimeReset();
}

void TEmulator::SetProzessorTyp(std::uint8_t type) {
    prozessorTyp_ = type;
    // The patches of a reload that this change starts need the new mode at
    // once.
    monitorMode_ = static_cast<std::uint8_t>(MonitorModeOf(FirmwareCode(), type));
    if (TBasisEmulator::ConnectionState() < StateStarting) return;
    Protokoll("ProzessorTyp setzen");
    WriteV(0x000F, type);
}

bool TEmulator::FpgaVariantFlag() const {
    const int f = family();
    return fpgaVariantWanted_ && Profile().fpgaVariant && options_.podKennung() == 0 &&
           (f == 2 || f == 8 || f == 10 || f == 11 || f == 15 || f == 18);
}

void TEmulator::SetFpgaVariante(bool on) {
    const bool before = FpgaVariantFlag();
    fpgaVariantWanted_ = on;
    if (FpgaVariantFlag() != before && sfr_) sfr_->ChooseFpgaImage();
}

void TEmulator::SetOptionBit1(bool on) {
    optionByte_ = static_cast<std::uint8_t>(on ? optionByte_ | OptionBit1 : optionByte_ & ~OptionBit1);
    sendOptionByte();
}

void TEmulator::SetOptionBit2(bool on) {
    optionByte_ = static_cast<std::uint8_t>(on ? optionByte_ | OptionBit2 : optionByte_ & ~OptionBit2);
    sendOptionByte();
}

void TEmulator::SetLpcConfig() {
    if (TBasisEmulator::ConnectionState() == StateReady) PatchLpc4000();
}

// ---------------------------------------------------------------- watchdog and master blocks

TBasisEmulator::Bytes TEmulator::ReadMasterBlock(std::uint16_t address, std::size_t count) {
    auto lock = LockLink();
    Schreiben(MasterBlockReadCommand(address, count));
    return Lesen(count);
}

void TEmulator::WriteMasterBlock(std::uint16_t address, std::string_view data) {
    Schreiben(MasterBlockWriteCommand(address, data));
}

void TEmulator::ReadWatchdogTrailers() {
    auto lock = LockLink();
    Protokoll("WatchdogTrailerEinlesen Start");
    const auto tail = [](const Bytes& block) {
        std::array<std::uint8_t, 3> t{};
        if (block.size() >= 3)
            for (std::size_t i = 0; i < 3; ++i) t[i] = static_cast<std::uint8_t>(block[block.size() - 3 + i]);
        return t;
    };
    trailers_[0] = tail(ReadMasterBlock(0x7C00, 19));
    trailers_[1] = tail(ReadMasterBlock(0x7C18, 3));
    trailers_[2] = tail(ReadMasterBlock(IsDallasFamily(family()) ? 0x7DC0 : 0x7DBD, 19));
    trailersRead_ = !TimeoutFlag();
    Protokoll("WatchdogTrailerEinlesen Ende");
}

void TEmulator::UpdateWatchdog(int number, bool reset) {
    auto lock = LockLink();
    Protokoll("UpdateWatchdog");
    ITargetOptions::WatchdogCommands commands{};
    if (number != 0 && options_.watchdogActive()) commands = options_.watchdogCommands();
    const auto region = [&](int sequence, const std::array<std::uint8_t, 3>& trailer) {
        std::string data;
        for (int i = 0; i < 16; ++i) data += static_cast<char>(commands[static_cast<std::size_t>(sequence * 16 + i)]);
        for (std::uint8_t b : trailer) data += static_cast<char>(b);
        return data;
    };
    const bool dallas = IsDallasFamily(family());
    WriteMasterBlock(0x7C00, region(0, trailers_[0]));
    const std::string code = region(1, trailers_[2]);
    WriteMasterBlock(dallas ? 0x7DC0 : 0x7DBD, code);
    if (Profile().watchdogCopy) WriteMasterBlock(dallas ? 0x5CC0 : 0x5CBD, code);
    WriteMasterBlock(0x7C18, std::string(trailers_[1].begin(), trailers_[1].end()));
    if (reset && parts_.runControl && parts_.runControl->ResetSlave() < 0) noReaction();
}

// ---------------------------------------------------------------- chip patches

void TEmulator::applyPatch(std::string_view logText) {
    auto lock = LockLink();
    Protokoll(logText);
    const std::vector<TMonitorPatchLine>* patch = monitor_ ? monitor_->Patch(logText) : nullptr;
    if (!patch) {
        Protokoll(std::string(logText) + ": keine Daten");
        return;
    }
    for (const TMonitorPatchLine& line : *patch) {
        if (!line.AppliesTo(FirmwareCode())) continue;
        if (line.bytes.size() == 1) WriteN(line.address, static_cast<std::uint8_t>(line.bytes[0]));
        else WriteMasterBlock(line.address, line.bytes);
    }
}

void TEmulator::PatchDallas7BD0() {
    if (IsDallasFamily(family())) applyPatch("Dallas Patch 7BD0");
}

void TEmulator::PatchDallas7CEE() {
    if (IsDallasFamily(family()) && Profile().dallasPatch7CEE) applyPatch("Dallas Patch 7CEE");
}

void TEmulator::PatchDallas7EF7() {
    if (IsDallasFamily(family()) && monitorMode_ == 2) applyPatch("Dallas Patch 7EF7");
    else if (family() == 17) applyPatch("MSC12xx Patch 7EEA..7EF9");
}

void TEmulator::PatchDallas5C05() {
    if (IsDallasFamily(family()) && Profile().dallasPatch5C05) applyPatch("Dallas Patch 5C05");
}

void TEmulator::PatchDallasJumps() {
    if (!IsDallasFamily(family()) || monitorMode_ != 2) return;
    applyPatch("Dallas Patch LJMP -> AJMP");
    applyPatch("Dallas Patch LCALL -> ACALL");
    Protokoll("Dallas Patch LCALL -> ACALL Ende");
}

void TEmulator::PatchDallasTimedAccess() {
    if (!IsDallasFamily(family())) return;
    applyPatch("Dallas Patch TimedAccess");
    Protokoll("Dallas Patch TimedAccess Ende");
}

void TEmulator::PatchLpcMonitor() {
    if (family() == 9) applyPatch("LPC Patch Monitor");
}

void TEmulator::PatchLpc4000() {
    if (family() != 9) return;
    auto lock = LockLink();
    Protokoll("LPC Patch 4000");
    WriteMasterBlock(0x4000, bytes({options_.lpcConfig1(), options_.lpcConfig2()}));
}

void TEmulator::PatchAtmelDptr1() {
    if (family() == 13) applyPatch("Atmel Patch DPTR1");
}

void TEmulator::PatchAduc() {
    if (family() == 16) applyPatch("ADUC Patch DPCON,PLLCON");
}

void TEmulator::PatchDps() {
    if (Profile().dpsPatch && (IsDpsFamily(family()) || family() == 12)) applyPatch("DPS Patch");
}

}  // namespace tarvex
