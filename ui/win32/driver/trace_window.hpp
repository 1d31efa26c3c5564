#pragma once
// The trace window on Windows: a modeless window owned by the IDE's window,
// with the header, the trace list (an owner-drawn caret list over the box's
// rows), the scroll bar over the frame indices, the context list, the
// status bar and the popup menu, bound to TraceWindowModel.
#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/model/trace_window.hpp"
#include "ui/win32/driver/trace_dialogs.hpp"
#include "ui/win32/driver/trace_list.hpp"

namespace tarvex::ui::win32 {

class Win32TraceWindow final : public TraceWindowForms {
public:
    // `reading` is the dialog the model was made with, when its opener made
    // one first so that the model's first reads could show it; the window
    // keeps it. Without one the window makes its own when the model wants it.
    // `forms`: other dialogs than the window's own (a test's).
    Win32TraceWindow(std::unique_ptr<TraceWindowModel> model, platform::SettingsStore& store, HWND owner,
                     TraceWindowForms* forms = nullptr, std::unique_ptr<ReadingTraceWin32> reading = nullptr);
    ~Win32TraceWindow() override;
    Win32TraceWindow(const Win32TraceWindow&) = delete;
    Win32TraceWindow& operator=(const Win32TraceWindow&) = delete;

    // Null once the system destroyed the window.
    HWND handle() const { return hwnd_; }
    TraceWindowModel& model() { return *model_; }
    TraceListWin32& list() { return *list_; }
    HWND header() const { return header_; }
    HWND scrollBar() const { return scroll_; }
    HWND contextList() const { return contextList_->handle(); }
    HWND statusBar() const { return status_; }
    // The text each status panel shows.
    const std::string& panel(int index) const { return panels_.at(static_cast<std::size_t>(index)); }
    // Closed by the user or the host, or destroyed with its owner.
    bool gone() const { return !hwnd_ || model_->closed(); }

    void show();
    void requestClose() { SendMessageA(hwnd_, WM_CLOSE, 0, 0); }
    std::intptr_t windowId() const { return reinterpret_cast<std::intptr_t>(hwnd_); }
    // Re-reads the model into every control.
    void refresh();
    // Rows changed in the box: the list and the scroll bar follow.
    void rowsChanged();
    // Runs a menu item by its name, as the popup menu does.
    void runItem(const std::string& name);
    bool frameSearch(FramePatternModel& model) override;
    bool gotoFrame(GotoModel& model) override;
    bool columns(TraceColumnsModel& model) override;
    // The popup menu as the model has it now (visible items only); the
    // caller destroys it. Each item's id is commandOf(its name).
    HMENU buildMenu() const;
    static unsigned commandOf(const std::string& name);
    static std::string nameOfCommand(unsigned id);
    // Opens the popup menu at a screen point and runs what is picked.
    void popupMenu(POINT screen);
    // The wheel over the list or its scroll bar, in 120ths of a notch: the
    // trace scrolls by the system's lines per notch.
    void wheel(int delta);
    // The system destroyed the window before it was closed (its owner
    // went): what the window's end owes the host runs here.
    std::function<void()> onDestroyed;

private:
    friend class TraceListWin32;
    template <typename Object>
    friend LRESULT CALLBACK objectWindowProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void layout();
    void applyHeader();
    void readHeader();
    void drawPanel(const DRAWITEMSTRUCT& item);
    void placePanels();
    void onScroll(int code);
    void help(const std::string& item = {});
    // F1, F3 and F5, wherever the focus is in the window; true when used.
    bool windowKey(WPARAM key);
    static LRESULT CALLBACK childKeys(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                      DWORD_PTR window);

    std::unique_ptr<TraceWindowModel> model_;
    platform::SettingsStore& store_;
    TraceWindowForms* forms_;
    HWND hwnd_ = nullptr;
    HWND header_ = nullptr;
    HWND scroll_ = nullptr;
    HWND status_ = nullptr;
    HFONT font_ = nullptr;
    std::unique_ptr<TraceListWin32> list_;
    std::unique_ptr<ContextListWin32> contextList_;
    std::unique_ptr<TraceReadingDialog> reading_;
    std::array<std::string, 4> panels_;
    int splitter_ = 0;
    int dragFrom_ = -1;
    bool applyingHeader_ = false;
    bool contextShown_ = false;
    bool destroying_ = false;
};

}  // namespace tarvex::ui::win32
