#include "ui/qt/driver/session_windows.hpp"

#include "ui/qt/driver/driver_windows.hpp"
#include "ui/qt/runtime.hpp"

namespace tarvex::ui::qt {

QtSessionWindows::QtSessionWindows(platform::SettingsStore& store) : store_(store) {}

QtSessionWindows::~QtSessionWindows() {
    (void)windows_.release();
}

void QtSessionWindows::attach(TAgdiObject* object) {
    object_ = object;
}

bool QtSessionWindows::begin() {
    if (windows_) return true;
    if (!QtRuntime::ensure()) return false;
    windows_ = std::make_unique<QtDriverWindows>(store_);
    windows_->stopErrorForm();
    windows_->attach(object_);
    return true;
}

void QtSessionWindows::end() {
    if (!windows_) return;
    // The windows read the object's board: the trace window goes first.
    windows_->FreeTraceWindow();
    windows_.reset();
    QtRuntime::shutdown();
}

IDriverWindows& QtSessionWindows::current() const {
    if (windows_) return *windows_;
    return none_;
}

bool QtSessionWindows::OptionsDialog() {
    return current().OptionsDialog();
}

void* QtSessionWindows::OpenTraceWindow(std::uint32_t dialogId, void* activeWindowVar) {
    return current().OpenTraceWindow(dialogId, activeWindowVar);
}

void QtSessionWindows::CloseTraceWindow() {
    current().CloseTraceWindow();
}

void QtSessionWindows::UpdateTraceWindow() {
    current().UpdateTraceWindow();
}

void QtSessionWindows::NotifyTraceWindow(std::uint32_t id, std::uint32_t code, const void* data) {
    current().NotifyTraceWindow(id, code, data);
}

std::intptr_t QtSessionWindows::SendTraceWindow(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    return current().SendTraceWindow(message, wParam, lParam);
}

bool QtSessionWindows::TraceWindowExists() const {
    return current().TraceWindowExists();
}

void QtSessionWindows::FreeTraceWindow() {
    current().FreeTraceWindow();
}

void QtSessionWindows::RunMenuDialog(MenuDialog which, const std::string& caption) {
    current().RunMenuDialog(which, caption);
}

void QtSessionWindows::show() {
    if (windows_) windows_->stopErrorForm()->show();
}

bool QtSessionWindows::visible() const {
    return windows_ && windows_->stopErrorForm()->visible();
}

bool QtSessionWindows::answeredYes() const {
    return windows_ && windows_->stopErrorForm()->answeredYes();
}

void QtSessionWindows::close() {
    if (windows_) windows_->stopErrorForm()->close();
}

}  // namespace tarvex::ui::qt
