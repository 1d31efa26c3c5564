#pragma once
// The driver's windows as every build with windows has them: the host's
// calls on the trace window, the menu's dialogs with what follows their OK,
// the options dialog over the live components and the session of forms on
// the attached object. A build adds only how its trace window is made and
// raised and how its options dialog runs.
#include <cstdint>
#include <memory>
#include <string>

#include "host/driver_windows.hpp"

namespace tarvex {
class TAgdiObject;
namespace platform {
class SettingsStore;
}
}  // namespace tarvex

namespace tarvex::ui {

class DriverAttachment;
class IOptionsTarget;
class ITraceSource;
class MenuForms;

// The host's calls on the one trace window, whichever build makes it
// (TraceWindowSlot in window_routing.hpp).
class ITraceWindowSlot {
public:
    virtual ~ITraceWindowSlot() = default;
    virtual bool isOpen() const = 0;
    // Lets go of a window that closed itself since the last call.
    virtual void retire() = 0;
    virtual void free() = 0;
    virtual void close() = 0;
    virtual void update() = 0;
    virtual void notify(std::uint32_t id, std::uint32_t code) = 0;
    // The host's query: the window's id, or 0.
    virtual std::intptr_t send(TAgdiObject* object, std::uint32_t message, std::uintptr_t wParam) = 0;
    // The source over the object's trace board; null without a board.
    virtual ITraceSource* source(TAgdiObject* object) = 0;
};

class DriverWindowsBase : public IDriverWindows {
public:
    ~DriverWindowsBase() override;
    DriverWindowsBase(const DriverWindowsBase&) = delete;
    DriverWindowsBase& operator=(const DriverWindowsBase&) = delete;

    // The object whose board, tables and notifications the windows use; set
    // once it exists (it takes the windows when it is made) and before it
    // starts: the symbol picker and the maintenance forms are installed
    // here, for as long as these windows live.
    void attach(TAgdiObject* object);

    bool OptionsDialog() final;
    void* OpenTraceWindow(std::uint32_t dialogId, void* activeWindowVar) final;
    void CloseTraceWindow() final;
    void UpdateTraceWindow() final;
    void NotifyTraceWindow(std::uint32_t id, std::uint32_t code, const void* data) final;
    std::intptr_t SendTraceWindow(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) final;
    bool TraceWindowExists() const final;
    void FreeTraceWindow() final;
    void RunMenuDialog(MenuDialog which, const std::string& caption) final;

protected:
    explicit DriverWindowsBase(platform::SettingsStore& store);

    virtual ITraceWindowSlot& traceSlot() const = 0;
    // The open trace window brought to the front; its window's id.
    virtual void* raiseTraceWindow() = 0;
    // A new trace window over the source, shown; its window's id.
    virtual void* openTraceWindow(ITraceSource& source, void* activeWindowVar) = 0;
    virtual bool runOptionsDialog(IOptionsTarget& target) = 0;

    platform::SettingsStore& store_;
    TAgdiObject* object_ = nullptr;
    std::unique_ptr<MenuForms> menuForms_;
    // Made by the build with its forms of a session; reset by the build's
    // destructor before the windows that own those forms go.
    std::unique_ptr<DriverAttachment> attachment_;

private:
    NoDriverWindows fallback_;
};

}  // namespace tarvex::ui
