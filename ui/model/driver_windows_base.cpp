#include "ui/model/driver_windows_base.hpp"

#include "host/agdi_object.hpp"
#include "ui/model/driver_session.hpp"
#include "ui/model/options_target.hpp"
#include "ui/model/window_routing.hpp"

namespace tarvex::ui {

DriverWindowsBase::DriverWindowsBase(platform::SettingsStore& store) : store_(store) {}

DriverWindowsBase::~DriverWindowsBase() = default;

void DriverWindowsBase::attach(TAgdiObject* object) {
    object_ = object;
    attachment_->attach(object);
}

bool DriverWindowsBase::OptionsDialog() {
    if (!object_) return fallback_.OptionsDialog();
    LiveOptionsTarget target(liveComponentsOf(*object_, store_));
    return runOptionsDialog(target);
}

void* DriverWindowsBase::OpenTraceWindow(std::uint32_t dialogId, void* activeWindowVar) {
    ITraceWindowSlot& slot = traceSlot();
    slot.retire();
    if (slot.isOpen()) return raiseTraceWindow();
    ITraceSource* source = slot.source(object_);
    if (!source) return fallback_.OpenTraceWindow(dialogId, activeWindowVar);
    return openTraceWindow(*source, activeWindowVar);
}

void DriverWindowsBase::CloseTraceWindow() { traceSlot().close(); }

void DriverWindowsBase::UpdateTraceWindow() { traceSlot().update(); }

void DriverWindowsBase::NotifyTraceWindow(std::uint32_t id, std::uint32_t code, const void*) {
    traceSlot().notify(id, code);
}

std::intptr_t DriverWindowsBase::SendTraceWindow(std::uint32_t message, std::uintptr_t wParam, std::intptr_t) {
    return traceSlot().send(object_, message, wParam);
}

bool DriverWindowsBase::TraceWindowExists() const { return traceSlot().isOpen(); }

void DriverWindowsBase::FreeTraceWindow() { traceSlot().free(); }

void DriverWindowsBase::RunMenuDialog(MenuDialog which, const std::string& caption) {
    traceSlot().retire();
    runMenuDialog(object_, which, caption, *menuForms_, store_, fallback_);
}

}  // namespace tarvex::ui
