#pragma once
// The trace window's two lists on Windows: the trace list, a caret list
// over the box's rows whose caret is the box's own, and the owner-drawn
// context list of source lines. Both draw what the box gives; their input
// goes to the window's view model.
#include <windows.h>

#include <string>
#include <vector>

#include "ui/model/trace_window.hpp"
#include "ui/win32/caret_list.hpp"

namespace tarvex::ui::win32 {

class Win32TraceWindow;

class TraceListWin32 final : public Win32CaretList {
public:
    TraceListWin32(Win32TraceWindow& window, TraceBoxModel& box, HWND parent, int id);

protected:
    bool keyDown(WPARAM key, bool shift, bool ctrl) override;
    void caretMoved() override;
    void dragged(int x, int y) override;
    void doubleClicked() override;
    void contextMenu(POINT screen) override;
    void wheel(int delta) override;
    void resized() override;
    void scrolledX(int x) override;
    void drawCellExtras(HDC dc, int row, int section, const RECT& cell, bool selected) override;

private:
    Win32TraceWindow& window_;
    TraceBoxModel& box_;
};

// One row per source line of the context module, as the box gives it; the
// owner passes on the list's WM_DRAWITEM.
class ContextListWin32 {
public:
    ContextListWin32(const TraceBoxModel& box, HWND parent, int id, HFONT font);
    HWND handle() const { return hwnd_; }
    // Fills the rows again when the box's context changed.
    void refresh();
    void draw(const DRAWITEMSTRUCT& item) const;

private:
    const TraceBoxModel& box_;
    HWND hwnd_;
    unsigned generation_ = ~0u;
};

void fillRect(HDC dc, const RECT& r, COLORREF colour);
int textWidth(HDC dc, const std::string& ansi);

}  // namespace tarvex::ui::win32
