#include "ui/model/options_form.hpp"

#include <algorithm>

#include "core/conversions.hpp"
#include "core/message_box.hpp"
#include "core/messages.hpp"
#include "ui/model/options_rows.hpp"

namespace tarvex::ui {

const std::array<const char*, kOptionsPageCount> kOptionsPageNames = {
    "PagePreferences", "PageInterface", "PageProcessor", "PageHardware", "PageBanking", "PageWatchdog"};
const std::array<const char*, kOptionsPageCount> kOptionsPageCaptions = {
    "Preferences", "Interface", "Processor", "Hardware", "Banking", "Watchdog"};

namespace options {

std::string item(const char* group, int index) { return std::string(group) + "#" + std::to_string(index); }

std::string addressText(std::uint16_t address) { return "$" + WordToHex(address); }

const std::array<CheckRow, 9> kCheckRows = {{
    {OptionsPage::Preferences, "BreakTraceCheck", OptionFlag::BreakTraceSave},
    {OptionsPage::Preferences, "MapCheck", OptionFlag::MapSave},
    {OptionsPage::Preferences, "SingleStepCheck", OptionFlag::SingleStepInterrupt},
    {OptionsPage::Watchdog, "WatchdogCheck", OptionFlag::WatchdogSupport},
    {OptionsPage::Processor, "FpgaCheck", OptionFlag::FpgaVariante},
    {OptionsPage::Processor, "NonMultiplexedCheck", OptionFlag::NonMultiplexed},
    {OptionsPage::Processor, "ExtResetCheck", std::nullopt, &OptionsSnapshot::extReset},
    {OptionsPage::Interface, "ProtocolCheck", OptionFlag::Protocol},
    {OptionsPage::Interface, "ExclusiveCheck", std::nullopt, &OptionsSnapshot::portExclusive},
}};

bool shownChecked(const CheckRow& row, const OptionsSnapshot& s) {
    return row.flag ? s.*flagRow(*row.flag).value : s.*row.part;
}

const CheckRow* checkRowOf(OptionFlag flag) {
    for (const auto& row : kCheckRows)
        if (row.flag == flag) return &row;
    return nullptr;
}

const std::array<EditRow, 16> kEditRows = {{
    {OptionsPage::Interface, "TimeoutInit", OptionsEdit::Integer},
    {OptionsPage::Interface, "TimeoutReadWrite", OptionsEdit::Integer},
    {OptionsPage::Interface, "PortAddress", OptionsEdit::Integer},
    {OptionsPage::Processor, "ResetTimeout", OptionsEdit::ResetTimeout},
    {OptionsPage::Banking, "SfrPort", std::nullopt},
    {OptionsPage::Banking, "XdataPort", OptionsEdit::Hex16},
    {OptionsPage::Banking, "BankStart", OptionsEdit::Hex16},
    {OptionsPage::Banking, "BankEnd", OptionsEdit::Hex16},
    {OptionsPage::Banking, "ExternBankNumber", OptionsEdit::ExternBank},
    {OptionsPage::Banking, "EditA14", OptionsEdit::BitPosition},
    {OptionsPage::Banking, "EditA15", OptionsEdit::BitPosition},
    {OptionsPage::Banking, "EditA16", OptionsEdit::BitPosition},
    {OptionsPage::Banking, "EditA17", OptionsEdit::BitPosition},
    {OptionsPage::Banking, "EditA18", OptionsEdit::BitPosition},
    {OptionsPage::Preferences, "BootFileName", std::nullopt},
    {OptionsPage::Preferences, "BootAddress", OptionsEdit::LoadAddress},
}};

const EditRow* editRow(const std::string& control) {
    for (const auto& row : kEditRows)
        if (control == row.control) return &row;
    return nullptr;
}

}  // namespace options

using namespace options;

// The six pages: their controls and the rules each keeps within itself.

PreferencesPage::PreferencesPage() {
    setText("BreakTraceCheck", "&Break/Trace settings");
    setText("MapCheck", "&Mapping");
    setText("SingleStepCheck", "&Single Step");
    setText("BootLoaderCheck", "Load boot loader at startup");
    setText("BootAddress", "default");
    setText("BrowseButton", "Brows&e");
    setBootLoaderLoad(false);
}

void PreferencesPage::setBootLoaderLoad(bool on) {
    edit("BootLoaderCheck").checked = on;
    for (const char* c : {"BootFileName", "BootFileNameLabel", "BootAddress", "BootAddressLabel", "BrowseButton"})
        edit(c).enabled = on;
    changed();
}

ProcessorPage::ProcessorPage() {
    setItems("AddressingGroup", {"Standard", "22 Bit paged", "Contiguous"}, 0);
    setText("ConfigureButton", "&Configure");
    setText("ResetTimeoutLabel", "max. 25,5 sec.");
    setText("NonMultiplexedCheck", "A0..A7 non-multiplexed");
    setText("ExtResetCheck", "enable external reset");
    setItems("PolarityGroup", {"Reset (Standard 8051)", "/Reset"}, 1);
    setText("FpgaCheck", "FPGA load always");
    setText("JumperLabel", "(Jumper A1)");
    setText("ClockLabel", "f (MHz):");
}

void ProcessorPage::showRules(const ProcessorRules& rules, int optionNumber) {
    option_ = optionNumber;
    edit("AddressingGroup").visible = rules.addressingShown;
    if (rules.addressingShown) edit("AddressingGroup").itemIndex = rules.addressingPreset;
    edit("ConfigureButton").visible = rules.configureShown;
    auto& nonMux = edit("NonMultiplexedCheck");
    nonMux.visible = nonMux.enabled = rules.nonMultiplexed;
    edit("ResetTimeoutGroup").visible = true;
    if (optionNumber == 17 && control("ResetTimeout").text.empty()) edit("ResetTimeout").text = resetTimeoutText(1);
    changed();
}

bool ProcessorPage::dallas() const {
    const auto& g = control("AddressingGroup");
    return g.visible && (g.itemIndex == 1 || g.itemIndex == 2);
}

HardwarePage::HardwarePage() {
    setItems("EmulatorTypeGroup", {"TARVEX-IV", "TARVEX-V", "TARVEX-6"}, 1);
    setItems("P2Group", {"Bus", "Port", "Mixed"}, 0);
    setItems("P0Group", {"Bus", "Port", "Mixed"}, 0);
    setItems("HooksGroup", {"Pellunars", "Hardware Hooks"}, 0);
    setItems("PodGroup", {"POD with cable:", "Universal adapter", "TARVEX51-III-POD",
                          std::string(LoadResStr(rs::PodDirectPlug)), "Debug Connector"},
             1);
    setVisible(item("PodGroup", 2), false);
    setItems("CableGroup", {"A0/A3", "A1", "A2"}, 1);
    setItems("ConnectorGroup", {"TARVEX (40 pin)", "ICE connect (30 pin)"}, 0);
    setItems("ClockGroup", {"Emulator clock (POD)", "Target clock"}, 0);
    setItems("ProgramMemoryGroup", {"64k", "32k", "16k"}, 0);
    setItems("RegBankGroup", {"0", "1", "2", "3"}, 0);
}

AdapterChoices HardwarePage::choices() const {
    AdapterChoices c;
    c.pod = static_cast<PodType>(std::clamp(control("PodGroup").itemIndex, 0, 4));
    c.cable = static_cast<CableChoice>(std::clamp(control("CableGroup").itemIndex, 0, 2));
    c.p2 = static_cast<PortMode>(std::clamp(control("P2Group").itemIndex, 0, 2));
    c.p0 = static_cast<PortMode>(std::clamp(control("P0Group").itemIndex, 0, 2));
    c.hooks = control("HooksGroup").itemIndex == 1 ? PortHooks::HardwareHooks : PortHooks::Pellunars;
    // The connector choice counts only where it is shown.
    c.ice30 = control("ConnectorGroup").visible && control("ConnectorGroup").itemIndex == 1;
    return c;
}

void HardwarePage::showChoices(const AdapterChoices& c) {
    edit("PodGroup").itemIndex = static_cast<int>(c.pod);
    edit("CableGroup").itemIndex = static_cast<int>(c.cable);
    edit("P2Group").itemIndex = static_cast<int>(c.p2);
    edit("P0Group").itemIndex = static_cast<int>(c.p0);
    edit("HooksGroup").itemIndex = c.hooks == PortHooks::HardwareHooks ? 1 : 0;
    edit("ConnectorGroup").itemIndex = c.ice30 ? 1 : 0;
    changed();
}

void HardwarePage::setGeneration(int generation) {
    edit("EmulatorTypeGroup").itemIndex = generation >= 0 && generation <= 2 ? generation : -1;
    auto& pod = edit("PodGroup");
    pod.items[3] = std::string(LoadResStr(generation == 2 ? rs::ProcessorAdapter : rs::PodDirectPlug));
    edit("ConnectorGroup").visible = generation == 2;
    changed();
}

bool HardwarePage::portRules(bool hooksAvailable, bool a2Available) {
    bool a2GaveWay = false;
    auto& cable = edit(item("CableGroup", 2));
    cable.enabled = a2Available;
    const bool isCable = control("PodGroup").itemIndex == static_cast<int>(PodType::Cable);
    if (control("CableGroup").itemIndex == 2 && !a2Available) {
        edit("CableGroup").itemIndex = 1;
        a2GaveWay = isCable;
    }
    edit(item("HooksGroup", 1)).enabled = hooksAvailable;
    if (control("HooksGroup").itemIndex == 1 && !hooksAvailable) edit("HooksGroup").itemIndex = 0;
    for (const char* g : {"CableGroup"}) edit(g).enabled = isCable;

    const AdapterChoices c = choices();
    bool bus[2] = {true, true}, port[2] = {false, false}, mixed[2] = {false, false};  // [0] P2, [1] P0
    const bool pellunars = control("HooksGroup").itemIndex == 0;
    if (c.pod == PodType::DirectPlug || c.pod == PodType::DebugConnector ||
        (isCable && c.cable == CableChoice::A0A3)) {
        port[0] = port[1] = true;
        mixed[1] = pellunars;
        mixed[0] = mixed[1] && control("P0Group").itemIndex == 2;
    } else if (c.pod == PodType::Tarvex51III) {
        port[0] = port[1] = hooksAvailable;
    } else if (isCable && c.cable == CableChoice::A2) {
        port[0] = port[1] = true;
        bus[0] = false;
        edit("P2Group").itemIndex = 1;
    } else {
        edit("P2Group").itemIndex = 0;
    }
    const char* groups[2] = {"P2Group", "P0Group"};
    for (int g = 0; g < 2; ++g) {
        edit(item(groups[g], 0)).enabled = bus[g];
        edit(item(groups[g], 1)).enabled = port[g];
        edit(item(groups[g], 2)).enabled = mixed[g];
        auto& group = edit(groups[g]);
        if (group.itemIndex >= 0 && !control(item(groups[g], group.itemIndex)).enabled)
            group.itemIndex = bus[g] ? 0 : 1;
    }
    changed();
    return a2GaveWay;
}

WatchdogPage::WatchdogPage() {
    setText("WatchdogCheck", "&Watchdog support");
    setText("AfterStopLabel", "after stopp:");
    setText("WatchdogLabel", "Watchdog:");
    setText("BeforeStartLabel", "before start:");
}

void WatchdogPage::showListing(int watchdogNumber, const std::array<std::vector<std::string>, 3>& listing) {
    const char* lists[] = {"AfterStopList", "WatchdogList", "BeforeStartList"};
    for (int i = 0; i < 3; ++i) edit(lists[i]).items = listing[static_cast<std::size_t>(i)];
    auto& check = edit("WatchdogCheck");
    check.enabled = watchdogNumber != 0;
    if (!check.enabled) check.checked = false;
    for (const char* l : lists) edit(l).enabled = check.checked;
    changed();
}

}  // namespace tarvex::ui
