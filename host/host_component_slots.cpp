// The slots' steps: how each component is made and wired, unwired and freed,
// and handed a notification; and the table of slots that names them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/line_table.hpp"
#include "core/messages.hpp"
#include "core/register_table.hpp"
#include "core/symbol_table.hpp"
#include "emulator/banking.hpp"
#include "emulator/debug/performance.hpp"
#include "emulator/debug/run_control.hpp"
#include "emulator/debug/run_select.hpp"
#include "emulator/debug/select_table.hpp"
#include "emulator/debug/trace_board.hpp"
#include "emulator/debug/watches.hpp"
#include "emulator/disassembler.hpp"
#include "emulator/emulator.hpp"
#include "emulator/memory_spaces.hpp"
#include "emulator/sfr_config.hpp"
#include "emulator/validator.hpp"
#include "host/command_history.hpp"
#include "host/copy_fill.hpp"
#include "host/debug_run_control.hpp"
#include "host/host_components.hpp"
#include "host/load/loader.hpp"
#include "host/options.hpp"
#include "host/status_line.hpp"
#include "platform/ui.hpp"

namespace tarvex {

// One struct per slot, in the order of creation; what each step answers and
// when it runs is the row's (Slot, host/host_components.hpp).
struct HostComponents::SlotSteps {
    // The context the symbol and line tables resolve in.
    static TargetContext tableContext(HostComponents& c) {
        TargetContext context;
        context.spaces = c.spaces.get();
        context.notifier = &c.w_.notifier;
        context.options = c.options.get();
        context.banking = c.banking.get();
        return context;
    }

    struct Options {
        static bool make(HostComponents& c) {
            OptionsEnvironment environment;
            if (!c.w_.env.root.empty()) {
                environment.root = c.w_.env.root;
                environment.registryRoot = c.w_.env.root;
            }
            c.options = std::make_unique<TVokWinOptionen>(SettingsOf(c.w_.env), environment);
            c.options->SetNotifier(&c.w_.notifier);
            c.options->SetLogSink([&c](std::string_view t) { c.Protocol(t); });
            return true;
        }
        static void free(HostComponents& c) { c.options.reset(); }
        static void notify(HostComponents& c, std::uint8_t code, const void* data) { c.options->Notify(code, data); }
    };

    struct Emulator {
        static bool make(HostComponents& c) {
            c.emulator = std::make_unique<TEmulator>(*c.options, ClockOf(c.w_.env), SettingsOf(c.w_.env));
            if (c.w_.env.serialPortOpener) c.emulator->setSerialPortOpener(c.w_.env.serialPortOpener);
            if (!c.w_.env.d2xxLibrary.empty()) c.emulator->setUsbLibrary(c.w_.env.d2xxLibrary);
            c.emulator->SetNotifier(&c.w_.notifier);
            // The tool chain decides how a download treats port-read calls.
            c.emulator->Download().SetOptionsInfo(c.options.get());
            c.options->SetEmulator(c.emulator.get());
            return true;
        }
        static void free(HostComponents& c) {
            if (c.options) c.options->SetEmulator(nullptr);
            c.emulator.reset();
        }
        static void notify(HostComponents& c, std::uint8_t code, const void* data) { c.emulator->Notify(code, data); }
    };

    struct TraceBoard {
        static bool make(HostComponents& c) {
            // A trace board part handed in (tests) stands instead of the board's.
            if (c.w_.env.traceBoard) return false;
            c.trace = std::make_unique<TTracePlatine>(*c.emulator, c.w_.notifier);
            c.trace->SetOptionsInfo(c.options.get());
            c.w_.env.traceBoard = c.trace.get();
            return true;
        }
        static void free(HostComponents& c) {
            if (!c.trace) return;
            c.parts.traceBoard = nullptr;
            if (c.emulator) c.emulator->SetParts(c.parts);
            c.w_.env.traceBoard = nullptr;
            c.trace.reset();
        }
    };

    struct Banking {
        static bool make(HostComponents& c) {
            c.banking = std::make_unique<TBanking>(*c.emulator, c.w_.notifier);
            if (c.trace) c.trace->SetBanking(c.banking.get());
            return true;
        }
        static void free(HostComponents& c) {
            if (c.trace) c.trace->SetBanking(nullptr);
            c.banking.reset();
        }
        static void notify(HostComponents& c, std::uint8_t code, const void* data) { c.banking->Notify(code, data); }
    };

    struct Registers {
        static bool make(HostComponents& c) {
            c.registers = std::make_unique<TRegisterTabelle>();
            if (c.trace) c.trace->SetTables(nullptr, nullptr, c.registers.get());
            return true;
        }
        static void free(HostComponents& c) {
            if (c.trace) c.trace->SetTables(nullptr, nullptr, nullptr);
            c.registers.reset();
        }
    };

    struct Sfr {
        static bool make(HostComponents& c) {
            c.sfr = std::make_unique<TSfrConfig>(*c.registers, *c.emulator, *c.options);
            c.emulator->SetSfrConfig(c.sfr.get());
            c.options->SetSfrConfig(c.sfr.get());
            if (c.trace) c.trace->SetSfrConfig(c.sfr.get());
            return true;
        }
        static void free(HostComponents& c) {
            if (c.emulator) c.emulator->SetSfrConfig(nullptr);
            if (c.options) c.options->SetSfrConfig(nullptr);
            if (c.trace) c.trace->SetSfrConfig(nullptr);
            c.sfr.reset();
        }
    };

    struct Debug {
        static bool make(HostComponents& c) {
            // A run control handed in (tests) stands instead of the board's.
            if (c.w_.env.runControl) return false;
            c.debug = std::make_unique<TDebug>(*c.emulator, *c.sfr, *c.registers, c.w_.notifier);
            c.debug->SetBanking(c.banking.get());
            c.debug->SetTracePlatine(c.trace.get());
            // A stop the target does not obey asks whether to interrupt it
            // hard: in the windows' form, else through the message boxes.
            platform::StopErrorForm* form = c.w_.env.stopErrorForm;
            if (!form) {
                c.ownStopErrorForm = std::make_unique<platform::BoxStopErrorForm>(
                    "Error", std::string(LoadResStr(rs::NoReactionOfTarget)) + "\r\nPerform hardware reset?");
                form = c.ownStopErrorForm.get();
            }
            c.debug->SetStopErrorForm(form);
            c.ownRunControl = std::make_unique<DebugRunControl>(*c.debug, form);
            c.w_.env.runControl = c.ownRunControl.get();
            c.parts.runControl = c.debug.get();
            return true;
        }
        static void free(HostComponents& c) {
            if (!c.debug) return;
            c.w_.env.runControl = nullptr;
            c.ownRunControl.reset();
            c.debug.reset();
        }
        static void notify(HostComponents& c, std::uint8_t code, const void* data) { c.debug->Notify(code, data); }
    };

    struct Spaces {
        static bool make(HostComponents& c) {
            c.parts.banking = c.banking.get();
            c.parts.traceBoard = c.w_.env.traceBoard;
            c.emulator->SetParts(c.parts);
            c.spaces = std::make_unique<TEmulSpaces>(*c.emulator, *c.sfr, *c.registers, c.w_.notifier, c.parts);
            c.spaces->SetBanking(c.banking.get());
            c.emulator->Download().SetBanking(c.banking.get());
            c.banking->SetRegisterTable(c.registers.get());
            if (c.debug) c.debug->SetSpaces(c.spaces.get());
            if (c.trace) c.trace->SetSpaces(c.spaces.get());
            c.options->SetSpaces(c.spaces.get());
            c.programClear = std::make_unique<TProgramClear>(*c.spaces);
            c.parts.programClear = c.programClear.get();
            c.emulator->SetParts(c.parts);
            return true;
        }
        static void free(HostComponents& c) {
            c.parts.programClear = nullptr;
            if (c.emulator) {
                c.emulator->SetParts(c.parts);
                c.emulator->Download().SetBanking(nullptr);
            }
            c.programClear.reset();
            if (c.trace) c.trace->SetSpaces(nullptr);
            if (c.options) c.options->SetSpaces(nullptr);
            c.spaces.reset();
        }
        static void notify(HostComponents& c, std::uint8_t code, const void* data) {
            c.spaces->EmulSpeicherNotify(code, data);
        }
    };

    struct Symbols {
        static bool make(HostComponents& c) {
            c.symbols = std::make_unique<TSymboltabelle>(tableContext(c));
            return true;
        }
        static void free(HostComponents& c) { c.symbols.reset(); }
        static void notify(HostComponents& c, std::uint8_t code, const void* data) { c.symbols->Notify(code, data); }
    };

    struct Lines {
        static bool make(HostComponents& c) {
            c.lines = std::make_unique<TZeilennummertabelle>(*c.symbols, tableContext(c));
            if (c.debug) c.debug->SetLineTable(c.lines.get());
            // The trace rows read their labels and source lines from the
            // session's tables.
            if (c.trace) c.trace->SetTables(c.symbols.get(), c.lines.get(), c.registers.get());
            return true;
        }
        static void free(HostComponents& c) {
            if (c.debug) c.debug->SetLineTable(nullptr);
            c.lines.reset();
        }
    };

    struct Select {
        static bool make(HostComponents& c) {
            c.selectDisassembler =
                std::make_unique<Disassembler>(c.symbols.get(), c.lines.get(), c.registers.get(), c.DialogContext());
            c.select = std::make_unique<TSelectTabelle>(c.SelectWiring());
            c.runSelect = std::make_unique<TRunSelectTable>(*c.select);
            c.parts.selectTable = c.select.get();
            c.emulator->SetParts(c.parts);
            if (c.debug) c.debug->SetSelectTable(c.runSelect.get());
            c.options->SetResetExtDataMap([&c] { c.select->ResetExtDataMap(); });
            return true;
        }
        static void free(HostComponents& c) {
            if (c.debug) c.debug->SetSelectTable(nullptr);
            c.parts.selectTable = nullptr;
            if (c.emulator) c.emulator->SetParts(c.parts);
            if (c.options) c.options->SetResetExtDataMap({});
            c.runSelect.reset();
            c.select.reset();
            c.selectDisassembler.reset();
        }
        static void notify(HostComponents& c, std::uint8_t code, const void* data) { c.select->Notify(code, data); }
    };

    struct StatusLine {
        static bool make(HostComponents& c) {
            c.statusLine = std::make_unique<TVokWinStatusZeile>([&c](const std::string& text) { c.w_.status(text); });
            if (c.debug) c.debug->SetRunIndicator(c.statusLine.get());
            return true;
        }
        static void free(HostComponents& c) {
            if (c.debug) c.debug->SetRunIndicator(nullptr);
            c.statusLine.reset();
        }
    };

    struct Watches {
        static bool make(HostComponents& c) {
            c.watchTarget = std::make_unique<TEmulWatchTarget>(*c.spaces, *c.emulator, c.debug.get(), c.options.get());
            c.watches = std::make_unique<TWatchTabelle>(*c.symbols, *c.registers, *c.watchTarget, c.w_.notifier);
            c.watchCommands = std::make_unique<TWatchTableCommands>(*c.watches);
            return true;
        }
        static void free(HostComponents& c) {
            c.watchCommands.reset();
            c.watches.reset();
            c.watchTarget.reset();
        }
        static void notify(HostComponents& c, std::uint8_t code, const void* data) { c.watches->Notify(code, data); }
    };

    struct Kommando {
        static bool make(HostComponents& c) {
            c.kommando = std::make_unique<TKommando>(c.w_.notifier);
            c.kommando->SetTracePresent([&c] { return c.TraceBoardPresent(); });
            c.kommando->SetBanking(c.banking.get());
            return true;
        }
        static void free(HostComponents& c) { c.kommando.reset(); }
        static void notify(HostComponents& c, std::uint8_t code, const void* data) { c.kommando->Notify(code, data); }
    };

    struct Performance {
        static bool make(HostComponents& c) {
            if (c.trace) c.perfTrace = std::make_unique<TTracePerformance>(*c.trace);
            TPerformanceWiring wiring;
            wiring.trace = c.perfTrace.get();
            wiring.select = c.select.get();
            wiring.debug = c.debug.get();
            auto validator = std::make_unique<TVokWinValidator>(c.symbols.get(), c.lines.get(), c.registers.get(),
                                                                c.trace.get(), c.DialogContext());
            c.performance = std::make_unique<TPerformance>(std::move(validator), wiring);
            // Its ranges and saved set-up travel in the select file's section.
            c.select->SetPerformance(c.performance.get());
            return true;
        }
        static void free(HostComponents& c) {
            if (c.select) c.select->SetPerformance(nullptr);
            c.performance.reset();
            c.perfTrace.reset();
        }
        static void notify(HostComponents& c, std::uint8_t code, const void* data) {
            c.performance->Notify(code, data);
        }
    };

    struct Loader {
        static bool make(HostComponents& c) {
            c.loader = std::make_unique<TVokWinLoader>(
                LoaderTarget{*c.spaces, *c.emulator, *c.sfr, *c.options, *c.symbols, *c.lines, c.banking.get(),
                             c.debug.get(), c.registers.get(), &ClockOf(c.w_.env)});
            return true;
        }
        static void free(HostComponents& c) { c.loader.reset(); }
    };
};

// The register table and the SFR configuration come before the memory spaces,
// which keep references to both. A plain array of constants: a host object
// kept in a static of its own (the IDE's library, a fuzzer) is destroyed at
// exit after any table built at run time would be.
std::span<const HostComponents::Slot> HostComponents::Slots() {
    using S = SlotSteps;
    static constexpr Slot slots[] = {
        {"Dll_Optionen", 2, false, S::Options::make, S::Options::free, S::Options::notify},
        {"Dll_Emulator", 1, false, S::Emulator::make, S::Emulator::free, S::Emulator::notify},
        {"TracePlatine", 0, false, S::TraceBoard::make, S::TraceBoard::free, nullptr},
        {"Banking", 3, false, S::Banking::make, S::Banking::free, S::Banking::notify},
        {"RegisterTabelle", 0, false, S::Registers::make, S::Registers::free, nullptr},
        {"SfrConfig", 0, false, S::Sfr::make, S::Sfr::free, nullptr},
        {"Dll_Debug", 4, true, S::Debug::make, S::Debug::free, S::Debug::notify},
        {"EmulSpeicher", 5, false, S::Spaces::make, S::Spaces::free, S::Spaces::notify},
        {"SymbolTabelle", 7, false, S::Symbols::make, S::Symbols::free, S::Symbols::notify},
        {"ZeilennummernTabelle", 0, false, S::Lines::make, S::Lines::free, nullptr},
        {"SelectTabelle", 6, false, S::Select::make, S::Select::free, S::Select::notify},
        {"VokWinStatusZeile", 0, false, S::StatusLine::make, S::StatusLine::free, nullptr},
        // The watches keep the symbols they resolved.
        {"WatchTabelle", 8, true, S::Watches::make, S::Watches::free, S::Watches::notify},
        {"Kommando", 9, false, S::Kommando::make, S::Kommando::free, S::Kommando::notify},
        {"PerformanceComp", 10, false, S::Performance::make, S::Performance::free, S::Performance::notify},
        {"VokWinLoader", 0, false, S::Loader::make, S::Loader::free, nullptr},
    };
    return slots;
}

}  // namespace tarvex
