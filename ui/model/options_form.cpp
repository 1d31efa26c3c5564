#include "ui/model/options_form.hpp"

#include <algorithm>

#include "core/conversions.hpp"
#include "core/message_box.hpp"
#include "core/messages.hpp"
#include "ui/model/options_rows.hpp"

namespace tarvex::ui {

using namespace options;

// The frame: the pages filled from the components, the rules across pages,
// and the checks of the edits.

namespace {

constexpr const char* kAll = " All ";

}  // namespace

OptionsFormModel::OptionsFormModel(IOptionsTarget& target, platform::SettingsStore& store)
    : DialogModel("FormOptions", kHelpContext, store), target_(target), settings_(store) {
    setCaption("Options");
    setText("VersionCaption", "Tarvex-Dll Version:");
    setText("VersionLabel", "7.3.80");
    setText("OkButton", "Ok");
    setText("CancelButton", "Cancel");
    setText("HelpButton", "Help");
    setText("LoadButton", "Load");
    setVisible("LoadButton", false);
    interface.setText("PortNameLabel", "&Name:");
    interface.setText("PortAddressLabel", "&Address:");
    preferences.setText("BootFileNameLabel", "&File name:");
    preferences.setText("BootAddressLabel", "Load address:");
    interface.setText("TimeoutInit", "4000");
    interface.setText("TimeoutReadWrite", "2000");
    showPage(storedPage());
}

FormModel& OptionsFormModel::page(OptionsPage p) {
    return const_cast<FormModel&>(static_cast<const OptionsFormModel&>(*this).page(p));
}

const FormModel& OptionsFormModel::page(OptionsPage p) const {
    switch (p) {
        case OptionsPage::Preferences: return preferences;
        case OptionsPage::Interface: return interface;
        case OptionsPage::Processor: return processor;
        case OptionsPage::Hardware: return hardware;
        case OptionsPage::Banking: return banking;
        case OptionsPage::Watchdog: break;
    }
    return watchdog;
}

int OptionsFormModel::storedPage() const {
    const int page = settings_.readInteger(kDriverKey, "FormOptions", "Active", 0);
    return page >= 0 && page < kOptionsPageCount ? page : 0;
}

void OptionsFormModel::setActivePage(int page) {
    if (page < 0 || page >= kOptionsPageCount) return;
    showPage(page);
    changed();
}

// The tabs show the page, and help (button and F1) is the page's.
void OptionsFormModel::showPage(int page) {
    active_ = page;
    edit(kTabs).itemIndex = page;
    setHelpContext(page == static_cast<int>(OptionsPage::Banking) ? kBankingHelpContext : kHelpContext);
}

unsigned OptionsFormModel::pageHelpContext() const { return helpContext(); }

void OptionsFormModel::markAccept() {
    setText("OkButton", std::string(LoadResStr(rs::Accept)));
}

void OptionsFormModel::fill() {
    snapshot_ = target_.read();
    const OptionsSnapshot& s = snapshot_;
    lpc1_ = s.lpcUcfg1;
    lpc2_ = s.lpcPartConfig;

    // The plain settings first: no rule below changes a check box.
    for (const auto& row : kCheckRows) page(row.page).setChecked(row.control, shownChecked(row, s));

    // Preferences
    preferences.setText("BootFileName", s.bootLoaderFile);
    if (s.bootLoaderAddress != 0 || !s.bootLoaderFile.empty())
        preferences.setText("BootAddress", WordToHex(s.bootLoaderAddress));
    preferences.setBootLoaderLoad(s.bootLoaderLoad);

    // Hardware: the generation and the adapter before the rules run.
    hardware.setGeneration(s.generation);
    hardware.setEnabled("EmulatorTypeGroup", s.connectionState < 2);
    hardware.setText("FirmwareLabel", "Firmware version: " + s.firmwareText);
    hardware.setText("DeviceLabel", "Device number " + s.deviceNumber);
    hardware.showChoices(choicesFrom(s.podKennung));
    hardware.setItems("ClockGroup", hardware.control("ClockGroup").items, s.externalClock ? 1 : 0);
    hardware.setItems("ProgramMemoryGroup", hardware.control("ProgramMemoryGroup").items, std::clamp(s.u32Size, 0, 2));
    hardware.setItems("RegBankGroup", hardware.control("RegBankGroup").items, std::clamp(s.pellunarOption, 0, 3));
    hardware.setEnabled("RegBankGroup", s.generation != 0);

    // Processor
    processor.setText("ResetTimeout", resetTimeoutText(s.waitTimeReset));
    processor.setItems("PolarityGroup", processor.control("PolarityGroup").items, s.extResetPolarity ? 1 : 0);
    processor.setItems("ClockCombo", s.clockNames, s.internalClock);
    {
        const std::string maker = target_.manufacturerOf(s.targetName);
        std::vector<std::string> makers{kAll};
        for (auto& m : target_.manufacturers()) makers.push_back(m);
        int index = 0;
        for (std::size_t i = 0; i < makers.size(); ++i)
            if (makers[i] == maker) index = static_cast<int>(i);
        processor.setItems("ManufacturerList", makers, index);
        listProcessors(s.targetName);
    }
    // Every rule once: processor rules (with the hardware's), then banking.
    processorRules(false);
    if (processor.control("AddressingGroup").visible)
        processor.setItems("AddressingGroup", processor.control("AddressingGroup").items, s.dallasMode);
    bankingContext();

    // Banking from the banking's values.
    const int size = std::clamp(s.bankingVersion / 2, 0, 2);
    const bool m512 = s.bankingVersion % 2 == 1;
    int k = s.bankingMode == 0 ? 0 : s.bankingMode - 4 * size;
    if (k < 0 || k > 4) k = 0;
    banking.fill(m512, size, static_cast<EmulationMemory>(k), s.areaStart, s.areaEnd, s.dallasBanking, s.varBanking);
    bankingContext();
    banking.chooseSwitchVia(s.xdataSwitch ? 1 : 0);
    banking.setText("SfrPort", s.sfrPort);
    banking.setText("XdataPort", s.xdataPort);
    for (std::size_t i = 0; i < kBitEdits.size(); ++i) banking.setText(kBitEdits[i], std::to_string(s.bits[i]));
    banking.setText("ExternBankNumber", ByteToHex(static_cast<std::uint8_t>(s.externBank)));
    {
        // The reset bank shows what the banking holds, not the highest.
        const auto& items = banking.control("ResetBank").items;
        const std::string bank = std::to_string(s.resetBank);
        const auto it = std::find(items.begin(), items.end(), bank);
        if (it != items.end()) banking.setItems("ResetBank", items, static_cast<int>(it - items.begin()));
    }

    // Interface: the link kind from the port name, then the current values.
    const std::string kind = s.portName.substr(0, 3);
    interface.setText("TimeoutInit", std::to_string(s.timeoutInit));
    interface.setText("TimeoutReadWrite", std::to_string(s.timeoutReadWrite));
    interface.setItems("BaudRateGroup", interface.control("BaudRateGroup").items, s.baudRate);
    chooseLinkKind(kind == "COM" ? 0 : kind == "USB" ? 2 : 1);
    if (kind == "USB") {
        interface.refreshUsb(target_.usbBoards(), s.usbSerial);
        if (s.connectionState >= 2) interface.setVisible("UsbHintLabel", false);
    } else {
        auto items = interface.control("PortName").items;
        auto it = std::find(items.begin(), items.end(), s.portName);
        if (it == items.end()) {
            items.push_back(s.portName);
            it = items.end() - 1;
        }
        const int index = static_cast<int>(it - items.begin());
        interface.setItems("PortName", items, index);
    }
    interface.setText("PortAddress", addressText(s.portAddress));
    setText("OkButton", "Ok");
}

void OptionsFormModel::listProcessors(const std::string& wanted) {
    const auto& makers = processor.control("ManufacturerList");
    const std::string maker =
        makers.itemIndex > 0 ? makers.items[static_cast<std::size_t>(makers.itemIndex)] : std::string{};
    auto cpus = target_.processors(maker);
    int index = cpus.empty() ? -1 : 0;
    for (std::size_t i = 0; i < cpus.size(); ++i)
        if (cpus[i] == wanted) index = static_cast<int>(i);
    processor.setItems("ProcessorList", std::move(cpus), index);
}

std::string OptionsFormModel::chosenProcessor() const {
    const auto& list = processor.control("ProcessorList");
    if (list.itemIndex < 0 || list.itemIndex >= static_cast<int>(list.items.size())) return snapshot_.targetName;
    return list.items[static_cast<std::size_t>(list.itemIndex)];
}

ProcessorEntry OptionsFormModel::chosenEntry() const {
    return target_.processor(chosenProcessor()).value_or(ProcessorEntry{});
}

void OptionsFormModel::processorRules(bool fromUser) {
    const ProcessorEntry entry = chosenEntry();
    const ProcessorRules rules =
        processorRulesFor(entry.optionNumber, snapshot_.firmwareCode, entry.watchdogNumber, hardware.choices());
    processor.showRules(rules, entry.optionNumber);
    if (hardware.portRules(rules.hooksAvailable, rules.a2Available) && fromUser)
        WarningBox(std::string(LoadResStr(rs::AdapterConfigurationChanged)), kExclamation);
    watchdog.showListing(entry.watchdogNumber, target_.watchdogListing(entry.watchdogNumber));
    bankingContext();
}

void OptionsFormModel::hardwareRules(bool fromUser) { processorRules(fromUser); }

void OptionsFormModel::bankingContext() {
    BankingContext c;
    c.generation = hardware.generation();
    c.p2Port = hardware.control("P2Group").itemIndex == 1;
    c.dallas = processor.dallas();
    c.option15 = processor.optionNumber() == 15;
    banking.setContext(c);
}

void OptionsFormModel::chooseManufacturer(int index) {
    const auto& makers = processor.control("ManufacturerList");
    if (index < 0 || index >= static_cast<int>(makers.items.size())) return;
    processor.setItems("ManufacturerList", makers.items, index);
    listProcessors(chosenProcessor());
    processorRules(true);
}

void OptionsFormModel::chooseProcessor(int index) {
    const auto& list = processor.control("ProcessorList");
    if (index < 0 || index >= static_cast<int>(list.items.size())) return;
    processor.setItems("ProcessorList", list.items, index);
    markAccept();
    // The pending LPC bytes are the options' again for a new choice.
    lpc1_ = snapshot_.lpcUcfg1;
    lpc2_ = snapshot_.lpcPartConfig;
    processorRules(true);
}

void OptionsFormModel::chooseLinkKind(int kind) {
    try {
        ports_ = target_.ports();
        portListFailed_ = false;
    } catch (const std::exception&) {
        portListFailed_ = true;
        if (kind != 2) WarningBox("Die COM-Port-Liste konnte nicht erstellt werden.", kExclamation);
    }
    interface.chooseLinkKind(kind, ports_);
}

void OptionsFormModel::refreshUsb() { interface.refreshUsb(target_.usbBoards(), snapshot_.usbSerial); }

void OptionsFormModel::choosePortName(int index) {
    const auto& names = interface.control("PortName");
    if (index < 0 || index >= static_cast<int>(names.items.size())) return;
    interface.setItems("PortName", names.items, index);
    markAccept();
}

void OptionsFormModel::chooseGeneration(int generation) {
    hardware.setGeneration(generation);
    hardware.setEnabled("RegBankGroup", generation != 0);
    hardwareRules(true);
}

void OptionsFormModel::chooseP2(PortMode mode) {
    if (mode == PortMode::Port) {
        const auto memory = banking.memory();
        if (hardware.generation() == 0 && memory != EmulationMemory::M64_64) {
            WarningBox(std::string(LoadResStr(rs::NoBankingWithP2Portmode)), kExclamation);
            mode = PortMode::Bus;
        } else if (hardware.generation() == 1 && memory == EmulationMemory::M512_0) {
            WarningBox(std::string(LoadResStr(rs::Program512kWithP2)), kExclamation);
            mode = PortMode::Bus;
        }
    }
    hardware.setItems("P2Group", hardware.control("P2Group").items, static_cast<int>(mode));
    if (mode == PortMode::Port &&
        !(hardware.control(item("HooksGroup", 1)).enabled && hardware.control("HooksGroup").itemIndex == 1))
        hardware.setItems("HooksGroup", hardware.control("HooksGroup").items, 0);
    hardwareRules(true);
}

void OptionsFormModel::chooseP0(PortMode mode) {
    hardware.setItems("P0Group", hardware.control("P0Group").items, static_cast<int>(mode));
    hardwareRules(true);
}

void OptionsFormModel::chooseHooks(PortHooks hooks) {
    hardware.setItems("HooksGroup", hardware.control("HooksGroup").items, hooks == PortHooks::HardwareHooks ? 1 : 0);
    hardwareRules(true);
}

void OptionsFormModel::choosePod(PodType pod) {
    const auto& nonMux = processor.control("NonMultiplexedCheck");
    if (pod != PodType::Universal && nonMux.visible && nonMux.checked)
        WarningBox(std::string(LoadResStr(rs::ProzessorNonMultiplexed)), kExclamation);
    hardware.setItems("PodGroup", hardware.control("PodGroup").items, static_cast<int>(pod));
    hardwareRules(true);
}

void OptionsFormModel::chooseCable(CableChoice cable) {
    hardware.setItems("CableGroup", hardware.control("CableGroup").items, static_cast<int>(cable));
    hardwareRules(true);
}

void OptionsFormModel::chooseConnector(bool ice30) {
    hardware.setItems("ConnectorGroup", hardware.control("ConnectorGroup").items, ice30 ? 1 : 0);
    hardwareRules(true);
}

void OptionsFormModel::setWatchdogSupport(bool on) {
    watchdog.setChecked("WatchdogCheck", on && watchdog.control("WatchdogCheck").enabled);
    for (const char* l : {"AfterStopList", "WatchdogList", "BeforeStartList"})
        watchdog.setEnabled(l, watchdog.control("WatchdogCheck").checked);
}

void OptionsFormModel::setLpcBytes(std::uint8_t ucfg1, std::uint8_t part) {
    lpc1_ = ucfg1;
    lpc2_ = part;
}

OptionsPage OptionsFormModel::pageOf(const std::string& control) {
    if (const EditRow* row = editRow(control)) return row->page;
    return control == "PortName" ? OptionsPage::Interface : OptionsPage::Banking;
}

bool OptionsFormModel::checkedOnLeaving(const std::string& control) { return editRow(control) != nullptr; }

void OptionsFormModel::editText(const std::string& control, const std::string& text, bool modified) {
    FormModel& on = page(pageOf(control));
    if (on.control(control).text == text) return;
    // Fixed-size banks fix the banked area: nothing typed there counts.
    if (&on == &banking && banking.readOnly(control)) return;
    on.setText(control, text);
    if (modified && !checkControl(control)) markAccept();
}

std::optional<std::string> OptionsFormModel::checkControl(const std::string& name) const {
    const EditRow* row = editRow(name);
    if (!row) return std::nullopt;
    const std::string& text = page(row->page).control(name).text;
    // A processor without the reset time-out has no such input.
    if (name == "ResetTimeout" && !processor.control("ResetTimeoutGroup").visible) return std::nullopt;
    if (row->check)
        if (auto e = editError(*row->check, text)) return e;
    if (name == "BankEnd") return bankedAreaError(banking.control("BankStart").text, text);
    if (name == "SfrPort") {
        const std::string cpu = chosenProcessor();
        const bool valid = cpu != snapshot_.targetName ? target_.groupContains(cpu, text) : target_.sfrPortValid(text);
        if (valid) return std::nullopt;
        return FmtResStr(rs::InvalidPortAddress, text);
    }
    return std::nullopt;
}

std::optional<OptionsInputError> OptionsFormModel::validateAll() const {
    static const char* const kInterface[] = {"TimeoutInit", "TimeoutReadWrite", "PortAddress"};
    auto enabled = [this](const std::string& name) {
        const ControlState& c = page(pageOf(name)).control(name);
        return c.enabled && c.visible;
    };
    for (const char* name : kInterface)
        if (enabled(name) || std::string(name) != "PortAddress")
            if (auto e = checkControl(name)) return OptionsInputError{*e, OptionsPage::Interface, name};
    if (auto e = checkControl("ResetTimeout")) return OptionsInputError{*e, OptionsPage::Processor, "ResetTimeout"};
    if (enabled("BootAddress"))
        if (auto e = checkControl("BootAddress")) return OptionsInputError{*e, OptionsPage::Preferences, "BootAddress"};
    const bool switching = banking.control("BitPositionGroup").visible;
    std::vector<std::string> bankingEdits;
    if (switching) bankingEdits.insert(bankingEdits.end(), {"SfrPort", "XdataPort"});
    if (switching)
        for (const char* bit : kBitEdits) bankingEdits.emplace_back(bit);
    bankingEdits.insert(bankingEdits.end(), {"ExternBankNumber", "BankStart", "BankEnd"});
    for (const auto& name : bankingEdits) {
        if (!enabled(name)) continue;
        if (auto e = checkControl(name)) {
            // A start after its end is refused on the start.
            const std::string focus = name == "BankEnd" && !editError(OptionsEdit::Hex16, banking.control(name).text)
                                          ? "BankStart"
                                          : name;
            return OptionsInputError{*e, OptionsPage::Banking, focus};
        }
    }
    if (switching) {
        std::array<std::string, 5> texts;
        std::array<bool, 5> on{};
        for (std::size_t i = 0; i < 5; ++i) {
            texts[i] = banking.control(kBitEdits[i]).text;
            on[i] = banking.control(kBitEdits[i]).enabled;
        }
        if (auto first = firstEqualBitPosition(texts, on))
            return OptionsInputError{"Bit positions must be different", OptionsPage::Banking,
                                     kBitEdits[static_cast<std::size_t>(*first)]};
    }
    return std::nullopt;
}

int OptionsFormModel::resetTimeoutTenths() const {
    if (!processor.control("ResetTimeoutGroup").visible) return 0;
    return resetTimeoutTenthsOf(processor.control("ResetTimeout").text).value_or(0);
}

}  // namespace tarvex::ui
