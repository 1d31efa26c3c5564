#include "ui/model/options_form.hpp"

#include <algorithm>
#include <functional>

#include "core/conversions.hpp"
#include "core/message_box.hpp"
#include "core/messages.hpp"
#include "ui/model/options_rows.hpp"

namespace tarvex::ui {

using namespace options;

namespace {

constexpr const char* kLogStart = "Optionen-Dialog: Eingaben übernehmen";
constexpr const char* kLogEnd = "Optionen-Dialog: Eingaben übernehmen Ende";

// What a step of the apply reads and writes, and where a failing step is
// told: it does not stop the later ones.
struct ApplyContext {
    const OptionsFormModel& m;
    IOptionsTarget& t;
    const OptionsSnapshot& s;
    ApplyResult& result;

    // The check box that edits the flag.
    const ControlState& box(OptionFlag flag) const {
        const CheckRow* row = checkRowOf(flag);
        return m.page(row->page).control(row->control);
    }
    // Writes the flag as its check box stands.
    void writeBox(OptionFlag flag) const { t.setFlag(flag, box(flag).checked); }

    void step(const char* what, const std::function<void()>& run) const {
        try {
            run();
        } catch (const std::exception& e) {
            result.failures.push_back(std::string(what) + ": " + e.what());
        }
    }
};

// One step of the apply: its name and what it writes.
struct ApplyRow {
    const char* step;
    void (*run)(const ApplyContext& c);
};

// A step that writes flags as their check boxes stand.
template <OptionFlag... flags>
void boxes(const ApplyContext& c) {
    (c.writeBox(flags), ...);
}

void bootLoader(const ApplyContext& c) {
    const auto& pref = c.m.preferences;
    c.t.setFlag(OptionFlag::BootLoaderLoad, pref.control("BootLoaderCheck").checked);
    const std::string& file = pref.control("BootFileName").text;
    const auto address = loadAddress(pref.control("BootAddress").text, c.s.bootLoaderAddress);
    const std::uint16_t value = address.value_or(c.s.bootLoaderAddress);
    if (file != c.s.bootLoaderFile || value != c.s.bootLoaderAddress) c.t.setBootLoader(file, value);
}

// The preferences' and the hardware's steps, before the processor's.
const ApplyRow kPreferenceAndHardwareRows[] = {
    {"BreakTraceSave", boxes<OptionFlag::BreakTraceSave, OptionFlag::MapSave>},
    {"SingleStep", boxes<OptionFlag::SingleStepInterrupt>},
    {"BootLoader", bootLoader},
    {"Generation",
     [](const ApplyContext& c) {
         const auto& hw = c.m.hardware;
         if (hw.control("EmulatorTypeGroup").enabled && hw.generation() >= 0) c.t.setGeneration(hw.generation());
     }},
    {"PodKennung", [](const ApplyContext& c) { c.t.setPodKennung(podKennungFrom(c.m.hardware.choices())); }},
    {"PellunarOption",
     [](const ApplyContext& c) {
         const auto& group = c.m.hardware.control("RegBankGroup");
         if (group.enabled) c.t.setPellunarOption(group.itemIndex);
     }},
    {"ExternalClock",
     [](const ApplyContext& c) {
         c.t.setFlag(OptionFlag::ExternalClock, c.m.hardware.control("ClockGroup").itemIndex == 1);
     }},
    {"U32Size",
     [](const ApplyContext& c) {
         c.t.setU32Size(std::max(0, c.m.hardware.control("ProgramMemoryGroup").itemIndex));
     }},
};

const ApplyRow kProcessorRows[] = {
    {"TargetName", [](const ApplyContext& c) { c.t.setTargetName(c.m.chosenProcessor()); }},
    {"InternalClock",
     [](const ApplyContext& c) {
         const int index = c.m.processor.control("ClockCombo").itemIndex;
         if (index >= 0) c.t.setInternalClock(index);
     }},
    {"DallasAddressingMode",
     [](const ApplyContext& c) {
         const auto& group = c.m.processor.control("AddressingGroup");
         c.t.setDallasAddressingMode(group.visible ? group.itemIndex : 0);
     }},
    {"LpcConfig",
     [](const ApplyContext& c) {
         if (c.m.chosenEntry().optionNumber == 9) c.t.setLpcConfig(c.m.lpcUcfg1(), c.m.lpcPartConfig());
     }},
    {"WaitTimeReset", [](const ApplyContext& c) { c.t.setWaitTimeReset(c.m.resetTimeoutTenths()); }},
    {"NonMultiplexed",
     [](const ApplyContext& c) {
         if (c.box(OptionFlag::NonMultiplexed).visible) c.writeBox(OptionFlag::NonMultiplexed);
     }},
    {"WatchdogSupport", boxes<OptionFlag::WatchdogSupport>},
    {"FpgaVariante", boxes<OptionFlag::FpgaVariante>},
    {"ExtReset",
     [](const ApplyContext& c) {
         const auto& cpu = c.m.processor;
         c.t.setExtReset(cpu.control("ExtResetCheck").checked, cpu.control("PolarityGroup").itemIndex == 1);
     }},
};

// The bit positions, a step per line.
void bitPositions(const ApplyContext& c) {
    for (std::size_t i = 0; i < kBitEdits.size(); ++i)
        c.step("BitNummer", [&] {
            const std::string& text = c.m.banking.control(kBitEdits[i]).text;
            if (bitPositionValid(text)) c.t.setBitNummer(static_cast<int>(i), text[0] - '0');
        });
}

// The banking's settings, each a step of its own inside the bracket that
// holds the banking's update back.
const ApplyRow kBankingRows[] = {
    {"BankingVersion",
     [](const ApplyContext& c) {
         c.t.setBankingVersion(bankingVersionFrom(c.m.banking.sizeIndex(), c.m.banking.memory512()));
     }},
    {"BankingMode",
     [](const ApplyContext& c) {
         if (auto mode = bankingModeFrom(c.m.banking.memory(), c.m.banking.sizeIndex())) c.t.setBankingMode(*mode);
     }},
    {"ResetBank",
     [](const ApplyContext& c) {
         const auto& rb = c.m.banking.control("ResetBank");
         if (rb.itemIndex >= 0) c.t.setResetBank(std::stoi(rb.items[static_cast<std::size_t>(rb.itemIndex)]));
     }},
    {"SfrPort", [](const ApplyContext& c) { c.t.setSfrPort(c.m.banking.control("SfrPort").text); }},
    {"XdataPort", [](const ApplyContext& c) { c.t.setXdataPort(c.m.banking.control("XdataPort").text); }},
    {"XdataSwitch",
     [](const ApplyContext& c) {
         c.t.setFlag(OptionFlag::XdataSwitch, c.m.banking.control("SwitchViaGroup").itemIndex == 1);
     }},
    {"BitNummer", bitPositions},
    {"DallasBanking",
     [](const ApplyContext& c) {
         const auto& bank = c.m.banking;
         c.t.setFlag(OptionFlag::DallasBanking,
                     bank.control("CodeBanking").checked && bank.control("CodeDallas").checked);
     }},
    {"VarBanking",
     [](const ApplyContext& c) {
         c.t.setFlag(OptionFlag::VarBanking, c.m.banking.control("VariableBanking").checked);
     }},
    {"ExternBank",
     [](const ApplyContext& c) {
         if (auto v = hex16(c.m.banking.control("ExternBankNumber").text)) c.t.setExternBank(*v);
     }},
    {"BankedArea",
     [](const ApplyContext& c) {
         const auto& bank = c.m.banking;
         const auto start = hex16(bank.control("BankStart").text), end = hex16(bank.control("BankEnd").text);
         if (start && end && bankedAreaValid(*start, *end)) c.t.setBankedArea(*start, *end);
     }},
};

const ApplyRow kLinkRows[] = {
    {"Link",
     [](const ApplyContext& c) {
         const auto& link = c.m.interface;
         c.t.setBaudRate(std::max(0, link.control("BaudRateGroup").itemIndex));
         const auto init = StrToIntRt(link.control("TimeoutInit").text);
         const auto rw = StrToIntRt(link.control("TimeoutReadWrite").text);
         c.t.setTimeouts(init > 0 ? static_cast<std::uint32_t>(init) : c.s.timeoutInit,
                         rw > 0 ? static_cast<std::uint32_t>(rw) : c.s.timeoutReadWrite);
         c.writeBox(OptionFlag::Protocol);
     }},
    {"Port",
     [](const ApplyContext& c) {
         const auto& link = c.m.interface;
         const auto& names = link.control("PortName");
         const std::string name =
             names.itemIndex >= 0 ? names.items[static_cast<std::size_t>(names.itemIndex)] : c.s.portName;
         const auto address = StrToIntRt(link.control("PortAddress").text);
         c.t.setPortSettings(name, static_cast<std::uint16_t>(address), link.control("ExclusiveCheck").checked);
         if (link.linkKind() == 2)
             if (auto board = link.chosenBoard()) c.t.setUsbSerial(*board);
     }},
    {"SaveRegistry", [](const ApplyContext& c) { c.t.saveRegistry(); }},
};

template <std::size_t n>
void run(const ApplyContext& c, const ApplyRow (&rows)[n]) {
    for (const ApplyRow& row : rows) c.step(row.step, [&] { row.run(c); });
}

}  // namespace

OptionsApplier::OptionsApplier(OptionsFormModel& model, AskFileName ask) : m_(model), ask_(std::move(ask)) {}

ApplyResult OptionsApplier::apply() {
    ApplyResult result;
    IOptionsTarget& t = m_.target();
    const OptionsSnapshot& s = m_.snapshot();
    const ApplyContext c{m_, t, s, result};

    c.step("Log", [&] { t.log(kLogStart); });
    run(c, kPreferenceAndHardwareRows);
    // The family is judged before the processor is written.
    const auto before = t.processor(s.targetName);
    result.familyChanged = !before || before->optionNumber != m_.chosenEntry().optionNumber;
    run(c, kProcessorRows);
    c.step("Banking", [&] {
        t.lockBankingUpdate(true);
        // The bracket closes whatever a setter inside it raised.
        struct Unlock {
            IOptionsTarget& t;
            ~Unlock() {
                try {
                    t.lockBankingUpdate(false);
                } catch (...) {
                }
            }
        } unlock{t};
        run(c, kBankingRows);
    });
    run(c, kLinkRows);
    bool save = true;
    if (!s.hasOptionFileName) {
        std::optional<std::string> name;
        if (ask_) name = ask_(s.projectDir);
        if (name && !name->empty()) {
            c.step("OptionFileName", [&] { t.setOptionFileName(*name); });
        } else {
            save = false;
            WarningBox("Options not saved to a project file.", kExclamation);
        }
    }
    if (save)
        c.step("SaveProjectOptions", [&] {
            t.saveProjectOptions();
            result.projectFileWritten = true;
        });
    c.step("ConfirmProjectOptions", [&] { t.confirmProjectOptions(); });
    c.step("Log", [&] { t.log(kLogEnd); });
    if (!result.failures.empty()) {
        std::string text;
        for (const auto& f : result.failures) text += (text.empty() ? "" : "\n") + f;
        ErrorBox(text, kErrorIcon);
    }
    return result;
}

}  // namespace tarvex::ui
