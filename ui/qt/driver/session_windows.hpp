#pragma once
// The driver's Qt windows for one debug session at a time. The driver stays
// mapped once loaded (Qt cannot be unloaded), so its static objects go in
// the process's exit handlers, which may run after Qt's own globals have
// gone: nothing of Qt may be left to them. The windows, the notice window
// and an application of our own are therefore made at the first call of a
// session and go at its end (the tear-down); the object keeps these
// forwarders for its whole life and, between sessions, they answer as a
// build without windows. No Qt in this header: the driver library includes
// it.
#include <cstdint>
#include <memory>
#include <string>

#include "host/driver_windows.hpp"
#include "platform/ui.hpp"

namespace tarvex {
class TAgdiObject;
namespace platform {
class SettingsStore;
}
}  // namespace tarvex

namespace tarvex::ui::qt {

class QtDriverWindows;

class QtSessionWindows final : public IDriverWindows, public platform::StopErrorForm {
public:
    explicit QtSessionWindows(platform::SettingsStore& store);
    // A session that never ended leaves its windows to the end of the
    // process: by then Qt may be gone, and touching them would crash.
    ~QtSessionWindows() override;
    QtSessionWindows(const QtSessionWindows&) = delete;
    QtSessionWindows& operator=(const QtSessionWindows&) = delete;

    // The object whose windows these are; set before the first begin().
    void attach(TAgdiObject* object);
    // Opens the session's windows where Qt can show them; true when open.
    bool begin();
    // The session's windows go, and our own application with them.
    void end();
    bool open() const { return windows_ != nullptr; }

    bool OptionsDialog() override;
    void* OpenTraceWindow(std::uint32_t dialogId, void* activeWindowVar) override;
    void CloseTraceWindow() override;
    void UpdateTraceWindow() override;
    void NotifyTraceWindow(std::uint32_t id, std::uint32_t code, const void* data) override;
    std::intptr_t SendTraceWindow(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
    bool TraceWindowExists() const override;
    void FreeTraceWindow() override;
    void RunMenuDialog(MenuDialog which, const std::string& caption) override;

    // The question after a stop the target did not obey; between sessions
    // nothing is shown and nothing answered.
    void show() override;
    bool visible() const override;
    bool answeredYes() const override;
    void close() override;

private:
    IDriverWindows& current() const;

    platform::SettingsStore& store_;
    TAgdiObject* object_ = nullptr;
    std::unique_ptr<QtDriverWindows> windows_;
    mutable NoDriverWindows none_;
};

}  // namespace tarvex::ui::qt
