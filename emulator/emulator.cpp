// The emulator above the link: the board's generation and version, the start
// sequence that brings the board and the components up, and the notifications
// it answers.
#include "emulator/emulator.hpp"

#include "core/message_box.hpp"
#include "core/notice.hpp"
#include "core/target_interfaces.hpp"
#include "emulator/emulator_internal.hpp"
#include "emulator/sfr_config.hpp"

namespace tarvex {

using namespace emulator_detail;

TEmulator::TEmulator(ITargetOptions& options, platform::Clock& clock, platform::SettingsStore& settings)
    : TBasisEmulator(clock, settings), options_(options), download_(std::make_unique<TEmulDownload>(*this)) {}

TEmulator::~TEmulator() {
    try {
        // The base destructor calls the base's SaveSettings; the generation
        // is this object's to keep.
        if (SettingsChanged()) SaveSettings();
    } catch (...) {
        // Nothing may escape a destructor.
    }
}

void TEmulator::SetMonitorData(TMonitorData data) { monitor_ = std::make_unique<TMonitorData>(std::move(data)); }

void TEmulator::notify(std::uint8_t code) {
    if (notifier_) notifier_->send(code, this);
}

// ---------------------------------------------------------------- generation and version

int TEmulator::traceVersion() const { return Profile().traceVersion; }

void TEmulator::applyTraceVersion() {
    if (parts_.traceBoard) parts_.traceBoard->SetVersion(traceVersion());
}

void TEmulator::SetGeraet(std::uint8_t generation) {
    if (generation > 2) {
        // Always asked, also when none was chosen before: the link starts
        // without a generation, so "only on a change" would never ask.
        if (parts_.maintenanceForms) {
            generation = parts_.maintenanceForms->ChooseGeneration();
        } else {
            Protokoll("Geraeteauswahl ohne Fenster: TARVEX-V");
            generation = 1;
        }
        if (generation > 2) return;
    }
    if (generation == Generation()) return;
    Protokoll("Geraet setzen");
    TBasisEmulator::SetGeraet(generation);
    SetTraceFrameSize(Profile().traceFrameSize);
    if (!Profile().pellunars) {
        pellunarsOn_ = false;
        optionByte_ = static_cast<std::uint8_t>(optionByte_ & ~OptionPellunars);
    }
    applyTraceVersion();
    sendOptionByte();
    MarkSettingsChanged();
    if (sfr_) sfr_->ChooseFpgaImage();
}

void TEmulator::CheckEpromVersion() {
    // Read before the SFR configuration applies its processor below: it
    // takes its access codes from these data.
    if (!monitor_) monitor_ = std::make_unique<TMonitorData>(
                       LoadMonitorData(options_.rootDirName(), options_.rootDirRegistry()));
    TBasisEmulator::CheckEpromVersion();
    applyTraceVersion();
    Protokoll("OptionNummer abh. von EpromTyp");
    options_.firmwareKnown(FirmwareCode());
    if (sfr_) sfr_->SetOptionNummer(sfr_->OptionNummer());
}

void TEmulator::ReadSeriennummer() {
    TBasisEmulator::ReadSeriennummer();
    applyTraceVersion();
}

std::uint8_t TEmulator::WriteHardwareId(std::uint8_t id) {
    const std::uint8_t answer = TBasisEmulator::WriteHardwareId(id);
    applyTraceVersion();
    return answer;
}

void TEmulator::ResetMaster() {
    auto lock = LockLink();
    if (TBasisEmulator::ConnectionState() >= StateIdentified) {
        // The trailers are monitor code: before they were read back, zeros
        // would overwrite it.
        if (trailersRead_) UpdateWatchdog(0, false);
        if (!TimeoutFlag()) {
            pellunarsOn_ = false;
            optionByte_ = static_cast<std::uint8_t>(optionByte_ & ~OptionPellunars);
            download_->PellunarClearProgram();
        }
    }
    configShadow_.reset();
    TBasisEmulator::ResetMaster();
}

void TEmulator::WriteV(std::uint16_t index, std::uint8_t value) { TBasisEmulator::WriteV(index, value); }

// ---------------------------------------------------------------- start sequence

void TEmulator::InitEmulStart() {
    auto lock = LockLink();
    auto notice = HinweisZeigen(std::string(LoadStr(7)));
    Protokoll("InitEmulStart");
    configShadow_.reset();
    // What the caches hold came from the board before this start, which may
    // since have been switched off and on, or replaced.
    notify(notify::AllMemoryChanged);
    if (Profile().flashAtStart) {
        if (options_.systemMode() && parts_.maintenanceForms) parts_.maintenanceForms->ShowIapForm(Profile().iapForm);
        FlashBlockSwitch(1);
        ReadSeriennummer();
        FlashBlockSwitch(1);
    }
    LoadFpga();
    monitorSettings();
    componentStarts();
    if (sessionStart_) {
        // Only the first start of a session: a restart after a link failure
        // must not erase the program the user downloaded.
        sessionStart_ = false;
        if (assemble_ && Profile().pellunars) {
            Protokoll("Pellunar verschleiern: Programmspeicher löschen");
            if (parts_.programClear) parts_.programClear->ClearProgramMemory();
        }
    }
    HinweisSchliessen(notice);
    finishStart();
}

void TEmulator::monitorSettings() {
    auto lock = LockLink();
    Protokoll("Prozessortyp");
    WriteV(0x000F, prozessorTyp_);
    SetPodKennung(podFlag_);
    if (podBit5_) SetConfigByte(static_cast<std::uint8_t>(ConfigByte() & ~ConfigInternalClock));
    TransmitOkiCpu();
    TransmitWaitTimeReset();
    PatchDallas7BD0();
    PatchDallas7CEE();
    PatchDallas7EF7();
    PatchDallas5C05();
    PatchDallasJumps();
    if (parts_.banking) parts_.banking->TransmitDallasAddressingMode();
    PatchDallasTimedAccess();
    PatchLpcMonitor();
    PatchLpc4000();
    PatchAtmelDptr1();
    PatchAduc();
    PatchDps();
    TransmitT6InternalClock();
}

void TEmulator::componentStarts() {
    auto lock = LockLink();
    if (parts_.banking) parts_.banking->InitEmulStart();
    if (parts_.runControl) parts_.runControl->InitEmulStart();
    if (parts_.traceBoard) parts_.traceBoard->InitEmulStart();
    if (parts_.selectTable) parts_.selectTable->InitEmulStart();
    ReadWatchdogTrailers();
    UpdateWatchdog(options_.watchdogNumber(), false);
    pellunarStart();
}

void TEmulator::pellunarStart() {
    auto lock = LockLink();
    TEmulPellunarComp& comp = download_->Pellunars();
    if (pellunarsOn_) comp.SetCodeBankCount(pellunarBankCount());
    const std::uint8_t variant = PellunarVariant();
    if (variant != comp.ProcessorVariant()) {
        comp.SetProcessorVariant(variant);
        if (comp.HookCount() > 0) comp.SetChanged(true);
    }
    download_->PellunarTransmit();
}

int TEmulator::pellunarBankCount() const {
    const int maxBank = download_->MaxBank();
    return maxBank < 255 ? maxBank + 1 : 1;
}

std::uint8_t TEmulator::PellunarVariant() const {
    if (family() == 12) return VariantW77X;
    if (family() == 17) return VariantTIMSC;
    return Variant8051;
}

void TEmulator::SetPellunars(bool on) {
    if (on == pellunarsOn_) return;
    if (on && !Profile().pellunars) return;
    auto lock = LockLink();
    Protokoll(std::string("Pellunars setzen ") + (on ? "1" : "0"));
    if (on) {
        pellunarsOn_ = true;
        download_->Pellunars().ClearHooks();
        download_->PellunarTransmit();
        optionByte_ = static_cast<std::uint8_t>(optionByte_ | OptionPellunars);
        sendOptionByte();
        return;
    }
    // The flag stays set through the transmission, so that the board's hook
    // tables of every bank are cleared before the option byte turns the
    // pellunar port off.
    download_->PellunarClearProgram();
    download_->PellunarTransmit();
    pellunarsOn_ = false;
    optionByte_ = static_cast<std::uint8_t>(optionByte_ & ~OptionPellunars);
    sendOptionByte();
    if (TBasisEmulator::ConnectionState() >= StateStarting && !TimeoutFlag() && parts_.traceBoard)
        parts_.traceBoard->ResetTrace();
}

void TEmulator::SetPellunarOption(int option) {
    static constexpr std::uint8_t r7[] = {7, 15, 23, 31};
    download_->Pellunars().SetHookVariant(r7[option >= 1 && option <= 3 ? option : 0]);
    if (download_->Pellunars().Changed()) download_->PellunarTransmit();
}

int TEmulator::GetPellunarOption() const {
    switch (download_->Pellunars().R7Address()) {
        case 15: return 1;
        case 23: return 2;
        case 31: return 3;
        default: return 0;
    }
}

void TEmulator::SetPellunarMode(bool lineNumbersRequired) {
    TEmulPellunarComp& comp = download_->Pellunars();
    comp.SetLineNumbersRequired(lineNumbersRequired);
    comp.SetProcessorVariant(PellunarVariant());
    download_->PellunarBegin();
}

void TEmulator::WriteAssembleRegistry(bool on) { settings().writeBool(RegistryKey, InitSection, "Assemble1", on); }

void TEmulator::finishStart() {
    auto lock = LockLink();
    IRunControlPart* run = parts_.runControl;
    if (options_.systemMode() && run && run->NotYetReset()) {
        WarningBox(std::string(LoadStr(8)), platform::mb::Ok | platform::mb::IconWarning);
    } else {
        const int result = run ? run->ResetAll() : 0;
        if (result < 0) {
            Restart();
            throw EEmulatorStartError(std::string(LoadResStr(rs::NoReactionOfTarget)));
        }
    }
    SetConnectionState(StateReady);
    ClockUmschalten();
    Protokoll("Ende InitEmulStart");
    notify(NotifyEmulatorState);
}

// ---------------------------------------------------------------- notifications

void TEmulator::Notify(std::uint8_t code, const void*) {
    Protokoll("VWMRefresh=" + std::to_string(code));
    if (code == notify::BankingChanged && pellunarsOn_) download_->Pellunars().SetCodeBankCount(pellunarBankCount());
    if (code != NotifyProcessorChanged) return;
    const std::uint8_t state = TBasisEmulator::ConnectionState();
    if (state != StateStarting && state != StateReady) return;
    if (reloadDone_) {
        // The reload of this change sent everything already.
        reloadDone_ = false;
        return;
    }
    auto lock = LockLink();
    monitorSettings();
    SetConnectionState(StateReady);
    pellunarVariantChanged();
}

void TEmulator::pellunarVariantChanged() {
    TEmulPellunarComp& comp = download_->Pellunars();
    const std::uint8_t variant = PellunarVariant();
    if (variant == comp.ProcessorVariant()) return;
    comp.SetProcessorVariant(variant);
    if (comp.HookCount() == 0) return;
    comp.SetChanged(true);
    download_->PellunarTransmit();
}

}  // namespace tarvex
