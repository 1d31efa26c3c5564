#pragma once
// The driver's windows in the Windows builds: the trace window, modeless
// over the IDE's window, opened and closed by the driver menu, with the
// host's notifications routed to it; the menu's dialogs built of the
// system's own controls, modal over the IDE's window, with what follows
// their OK; the error form, the notice and the progress forms; the symbol
// browser behind every "?" button, the maintenance forms and the help on the
// attached object's session; the stop-error question.
#include <memory>

#include "emulator/target_parts.hpp"
#include "ui/model/driver_windows_base.hpp"
#include "ui/win32/driver/trace_window.hpp"
#include "ui/win32/status_forms.hpp"

namespace tarvex::ui::win32 {

class Win32StopErrorForm;

class Win32DriverWindows final : public DriverWindowsBase {
public:
    explicit Win32DriverWindows(platform::SettingsStore& store);
    ~Win32DriverWindows() override;

    // The question after a stop the target did not obey, made hidden at the
    // first call on the thread that makes the windows; the object takes it
    // when it is made.
    platform::StopErrorForm* stopErrorForm();

    // The open trace window; null when none.
    Win32TraceWindow* traceWindow() const;

private:
    struct TraceState;
    // The error form, the notice and the progress forms, while these live.
    ScopedWin32Forms forms_;
    std::unique_ptr<TraceState> trace_;
    std::unique_ptr<Win32StopErrorForm> stopError_;

    ITraceWindowSlot& traceSlot() const override;
    void* raiseTraceWindow() override;
    // The trace window and the options dialog are owned by the IDE's window
    // of the moment.
    void* openTraceWindow(ITraceSource& source, void* activeWindowVar) override;
    bool runOptionsDialog(IOptionsTarget& target) override;
};

}  // namespace tarvex::ui::win32
