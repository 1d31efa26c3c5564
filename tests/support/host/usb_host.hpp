#pragma once
// A debug session over USB as the IDE holds it: the driver over the stand-in
// D2XX library, whose bus has a simulated board plugged in, and the program
// and data every session starts with. Needs the stand-in libraries.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "emulator/link/d2xx.hpp"
#include "emulator/link/transport.hpp"
#include "host/agdi_object.hpp"
#include "host/agdi_records.hpp"
#include "platform/dynlib.hpp"
#include "platform/host_window.hpp"
#include "sim/standin_root.hpp"
#include "sim/usb_bus.hpp"
#include "tests/support/hand_over_clock.hpp"
#include "tests/support/target/sim_bench.hpp"
#include "tests/support/test_support.hpp"

namespace tarvex::test {

namespace usb_session {

using Bytes = std::vector<std::uint8_t>;

// LJMP 0010H; at 0010H two NOPs and SJMP $.
inline const Bytes Entry = {0x02, 0x00, 0x10};
inline const Bytes Body = {0x00, 0x00, 0x80, 0xFE};
inline const Bytes Idata = {0x11, 0x22, 0x33, 0x44};
inline const Bytes Xdata = {0xA5, 0x5A, 0xC3, 0x3C};
inline const Bytes Written = {0x01, 0x02, 0x03, 0x04};
constexpr std::uint32_t CodeAt = 0xFF000000, IdataAt = 0xF0000030, XdataAt = 0x01000100, WrittenAt = 0x01000200;
constexpr std::uint32_t PcAfterStep = 0xFF000010;
// The self-jump the program ends in.
constexpr std::uint32_t SelfJump = 0xFF000012;

}  // namespace usb_session

// One installation root for every cell: made once, it is only read.
inline const std::string& sharedRoot() {
    static TempDir root;
    static const std::string path = [] {
        sim::MakeStandinRoot(root.path(), sourceDir() / "data");
        return root.path().string();
    }();
    return path;
}

// A debug session over USB through the stand-in D2XX library. On virtual
// time by default; on `ownClock` (a real one) the bus, the board and the
// driver all take their time from it.
struct UsbHost : SimBench {
    explicit UsbHost(platform::Clock* ownClock = nullptr) : ownClock_(ownClock) {
        library = platform::DynamicLibrary::load(ftd2xx::LibraryName());
        if (!library.loaded()) return;
        bus = library.function<sim::UsbBus* (*)()>("tarvex_sim_usb_bus")();
        bus->clear();
        bus->setClock(&linkClock());
        plugIn();
        settings.writeString(LinkRegistryKey, "Interface", "Port", "USB");
        // On virtual time a short time-out keeps the failing cells quick; a
        // real clock keeps the link's own.
        if (!ownClock_) settings.writeInteger(LinkRegistryKey, "Interface", "TimeoutReadWrite", 500);
        openDriver();
    }
    ~UsbHost() {
        object.reset();
        if (bus) {
            bus->clear();
            bus->setClock(nullptr);
        }
    }
    // The driver as the IDE loads it: a new object, its message window named.
    void openDriver() {
        object.reset();
        DriverEnvironment env;
        env.clock = &linkClock();
        env.settings = &settings;
        env.root = sharedRoot();
        env.d2xxLibrary = ftd2xx::LibraryName();
        object = std::make_unique<TAgdiObject>(env);
        handOver();
    }
    void handOver() {
        object->AG_Init(agdi::code::Item + agdi::code::ItemHostWindow, reinterpret_cast<std::uintptr_t>(&sink));
        object->AG_Init(agdi::code::Item + agdi::code::ItemPcVar, reinterpret_cast<std::uintptr_t>(&pc));
    }
    // The IDE ends the session and starts the next one in the same driver.
    void endSession() {
        object->AG_Init(agdi::code::Exec + agdi::code::ExecEnd, 0);
        handOver();
    }
    bool shown(const std::string& text) const {
        const auto& b = boxes.shown();
        return std::any_of(b.begin(), b.end(), [&](const auto& box) { return box.text.find(text) != std::string::npos; });
    }
    std::uint16_t targetPc() {
        std::uint16_t at = 0xFFFF;
        usbBoard->withCpu([&](const sim::Cpu8051& cpu) { at = cpu.pc(); });
        return at;
    }
    void plugIn() {
        sim::BoardConfig config;
        config.frameSize = 12;
        // On virtual time a slow crystal keeps the simulated target cheap
        // through the link's long waits (a recovery's 6 s) while it runs;
        // a real clock gets the board as it comes.
        if (!ownClock_) config.crystalHz = 120'000;
        usbBoard = &bus->addDevice("TX1", "TARVEX Emulator", config);
    }

    std::uint32_t start() { return object->AG_Init(agdi::code::Startup, 0); }
    std::uint32_t reset() { return object->AG_Init(agdi::code::Exec + agdi::code::ExecReset, 0); }
    std::uint32_t read(std::uint32_t host, std::size_t count, usb_session::Bytes& out) {
        out.assign(count, 0);
        agdi::MemRequest r{host, 0};
        return object->AG_MemAcc(1, out.data(), &r, static_cast<std::uint32_t>(count));
    }
    std::uint32_t write(std::uint32_t host, usb_session::Bytes bytes) {
        agdi::MemRequest r{host, 0};
        return object->AG_MemAcc(2, bytes.data(), &r, static_cast<std::uint32_t>(bytes.size()));
    }
    // The program and the known data, as a session begins.
    bool prepare() {
        using namespace usb_session;
        return write(CodeAt, Entry) == 0 && write(CodeAt + 0x10, Body) == 0 && write(IdataAt, Idata) == 0 &&
               write(XdataAt, Xdata) == 0 && reset() == 0;
    }
    // A go on another thread, `arm` once the board runs the target, then the
    // IDE's stop from a third thread. On virtual time the go sleeps between
    // two polls until the fault is in and the stop asked for: the go's next
    // poll comes first, then the stop, the same way round in every run
    // rather than as the scheduler has it.
    std::uint32_t goAndStop(const std::function<void()>& arm) {
        object->ClearEventLog();
        const auto outcome = stopAHeldGo(
            driverClock, [this] { return usbBoard->targetRunning(); }, [this] { object->AG_GoStep(4, 0, nullptr); },
            arm, [this] { return object->AG_GoStep(1, 0, nullptr); }, [this] { return logged("stop requested"); });
        goEndedBeforeStop = outcome.goEndedFirst;
        // A fault that breaks the link on the go's own poll ends the go there;
        // the stop then finds no run to stop.
        if (!goEndedBeforeStop) goEndedBeforeStop = !logged("stop taken");
        return outcome.stop;
    }
    bool logged(const std::string& line) const {
        const auto log = object->EventLog();
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    platform::Clock& linkClock() { return ownClock_ ? *ownClock_ : driverClock; }

    bool goEndedBeforeStop = false;
    platform::Clock* ownClock_ = nullptr;
    HandOverClock driverClock{clock};

    platform::HostMessageSink sink{nullptr, [](void*, std::uint32_t, std::uintptr_t, std::intptr_t) -> std::intptr_t {
                                       return 0;
                                   },
                                   [](void*, std::uint32_t, std::uintptr_t, std::intptr_t) {}};
    std::unique_ptr<TAgdiObject> object;
    platform::DynamicLibrary library;
    sim::UsbBus* bus = nullptr;
    sim::Board* usbBoard = nullptr;
    std::uint32_t pc = 0;
};

}  // namespace tarvex::test
