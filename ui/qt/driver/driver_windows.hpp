#pragma once
// The driver's windows when Qt runs: the trace window, opened and closed by
// the driver menu, with the host's notifications routed to it; the menu's
// dialogs with what follows their OK; the symbol browser behind every "?"
// button and the emulator's maintenance forms, both on the attached
// object's session; the load and save progress forms and the help, for as
// long as an object is attached. No Qt in this header: the driver library
// includes it.
#include <cstdint>
#include <memory>
#include <string>

#include "ui/model/driver_windows_base.hpp"

namespace tarvex {
namespace platform {
class SettingsStore;
class StopErrorForm;
}
}  // namespace tarvex

namespace tarvex::ui::qt {

class LoadStatusForm;
class SaveStatusForm;
class StopErrorForm;
class TraceWindow;

class QtDriverWindows final : public DriverWindowsBase {
public:
    explicit QtDriverWindows(platform::SettingsStore& store);
    ~QtDriverWindows() override;

    // The open trace window; null when none.
    TraceWindow* traceWindow() const;
    // The question after a stop the target did not obey, made hidden at the
    // first call; the object takes it when it is made.
    platform::StopErrorForm* stopErrorForm();

private:
    struct State;

    ITraceWindowSlot& traceSlot() const override;
    void* raiseTraceWindow() override;
    void* openTraceWindow(ITraceSource& source, void* activeWindowVar) override;
    bool runOptionsDialog(IOptionsTarget& target) override;

    std::unique_ptr<State> state_;
    std::unique_ptr<StopErrorForm> stopError_;
    // The progress forms of a load and of a save, made at the first attach;
    // they outlive the attachment that installs them.
    std::unique_ptr<LoadStatusForm> loadStatus_;
    std::unique_ptr<SaveStatusForm> saveStatus_;
};

}  // namespace tarvex::ui::qt
