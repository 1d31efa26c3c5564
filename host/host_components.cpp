#include "host/host_components.hpp"

#include <algorithm>

#include "core/errors.hpp"
#include "core/line_table.hpp"
#include "core/register_table.hpp"
#include "core/symbol_table.hpp"
#include "emulator/banking.hpp"
#include "emulator/disassembler.hpp"
#include "emulator/emulator.hpp"
#include "emulator/memory_spaces.hpp"
#include "emulator/debug/performance.hpp"
#include "emulator/debug/run_control.hpp"
#include "emulator/debug/run_select.hpp"
#include "emulator/debug/select_table.hpp"
#include "emulator/sfr_config.hpp"
#include "emulator/debug/trace_board.hpp"
#include "emulator/validator.hpp"
#include "emulator/debug/watches.hpp"
#include "host/command_history.hpp"
#include "host/copy_fill.hpp"
#include "host/debug_run_control.hpp"
#include "host/load/loader.hpp"
#include "host/options.hpp"
#include "host/project_files.hpp"
#include "host/status_line.hpp"
#include "platform/clock.hpp"
#include "platform/settings.hpp"
#include "platform/ui.hpp"

namespace tarvex {

platform::Clock& ClockOf(const DriverEnvironment& env) {
    return env.clock ? *env.clock : platform::systemClock();
}

platform::SettingsStore& SettingsOf(const DriverEnvironment& env) {
    return env.settings ? *env.settings : platform::defaultSettings();
}

// A slot as its broadcast list sees it: the row's name and holder mark, the
// delivery under the failure rule.
class HostComponents::Receiver final : public TComponent {
public:
    Receiver(HostComponents& owner, const Slot& slot) : owner_(owner), slot_(slot) {}
    std::string_view Name() const override { return slot_.name; }
    bool HoldsTableRecords() const override { return slot_.holdsTableRecords; }
    void Notify(std::uint8_t code, const void* data) override {
        owner_.deliver(slot_.name, code, [&] { slot_.notify(owner_, code, data); });
    }
    const Slot& slot() const { return slot_; }

private:
    HostComponents& owner_;
    const Slot& slot_;
};

HostComponents::HostComponents(HostWiring wiring) : w_(std::move(wiring)) {}

HostComponents::~HostComponents() { Destroy(); }

void HostComponents::logLine(std::string line) {
    log_.push_back(std::move(line));
    if (w_.env.lifecycleLog) w_.env.lifecycleLog->push_back(log_.back());
}

void HostComponents::Create() {
    created_ = true;
    std::vector<const Slot*> hearing;
    for (const Slot& slot : Slots()) {
        const bool filled = slot.make(*this);
        logLine(std::string("create ") + slot.name);
        if (filled && slot.hears != 0) hearing.push_back(&slot);
    }
    std::stable_sort(hearing.begin(), hearing.end(), [](const Slot* a, const Slot* b) { return a->hears < b->hears; });
    for (const Slot* slot : hearing) {
        receiverSlots_.push_back(std::make_unique<Receiver>(*this, *slot));
        hearing_.Add(*receiverSlots_.back());
    }
    // The project's two files hold the sections of the components above.
    ProjectComponents files;
    files.options = options.get();
    files.symbols = symbols.get();
    if (debug) {
        files.runControl = debug.get();
        files.clearRunControlOptions = [this] { debug->SetOptionByte(0); };
    }
    files.emulator = emulator.get();
    files.banking = banking.get();
    files.selectTable = select.get();
    projectFiles = std::make_unique<TProjectFiles>(std::move(files));
}

void HostComponents::Destroy() {
    if (!created_) return;
    created_ = false;
    projectFiles.reset();
    const auto& slots = Slots();
    for (auto slot = slots.rbegin(); slot != slots.rend(); ++slot) {
        const auto hears = std::find_if(receiverSlots_.begin(), receiverSlots_.end(),
                                        [&](const auto& r) { return &r->slot() == &*slot; });
        if (hears != receiverSlots_.end()) {
            hearing_.Remove(**hears);
            receiverSlots_.erase(hears);
        }
        slot->free(*this);
        logLine(std::string("free ") + slot->name);
    }
}

void HostComponents::deliver(const char* name, std::uint8_t code, const std::function<void()>& receive) {
    w_.event(std::string("receive ") + name + " " + std::to_string(code));
    try {
        receive();
    } catch (const EEmulatorError&) {
        throw;
    } catch (...) {
        if (failure_ && !*failure_) *failure_ = std::current_exception();
    }
}

void HostComponents::Broadcast(std::uint8_t code, const void* data) {
    std::exception_ptr first;
    struct Scope {
        std::exception_ptr*& slot;
        std::exception_ptr* outer;
        ~Scope() { slot = outer; }
    } scope{failure_, failure_};
    failure_ = &first;
    hearing_.Broadcast(code, data);
    for (auto& receiver : receivers_) deliver("receiver", code, [&] { receiver(code, data); });
    if (first) std::rethrow_exception(first);
}

TSelectWiring HostComponents::SelectWiring() {
    TSelectWiring wiring{*emulator, *banking, *spaces, *options, w_.notifier};
    wiring.trace = trace.get();
    wiring.symbols = symbols.get();
    // Line steps and line-number ranges need the lines' qualifier on the
    // board, which the select table puts there from this table.
    wiring.lines = lines.get();
    wiring.disassembler = selectDisassembler.get();
    wiring.programCounter = [this] {
        const IRunControl* run = w_.env.runControl;
        return run ? run->ProgramCounter() : TBankAdresse{};
    };
    wiring.optionsInfo = options.get();
    wiring.registers = registers.get();
    wiring.memory = spaces.get();
    return wiring;
}

TargetContext HostComponents::DialogContext() {
    return TargetContext{spaces.get(), &spaces->CodeReader(), &w_.notifier, options.get(), banking.get()};
}

bool HostComponents::TraceBoardPresent() const {
    return w_.env.traceBoard != nullptr && (!trace || trace->BoardPresent());
}

void HostComponents::Protocol(std::string_view text) {
    if (emulator) emulator->Protokoll(text);
}

}  // namespace tarvex
