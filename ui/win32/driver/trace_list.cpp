#include "ui/win32/driver/trace_list.hpp"

#include <algorithm>
#include <iterator>

#include "ui/win32/driver/trace_window.hpp"
#include "ui/win32/form.hpp"

namespace tarvex::ui::win32 {

namespace {

constexpr int kContextRowHeight = 16;

void frameRect(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FrameRect(dc, &r, brush);
    DeleteObject(brush);
}

COLORREF colourOf(TraceColour c, COLORREF font) {
    switch (c.role) {
        case TraceColour::Rgb: return c.rgb;
        case TraceColour::Control: return GetSysColor(COLOR_3DHILIGHT);
        case TraceColour::Window: return GetSysColor(COLOR_WINDOW);
        case TraceColour::Font: return font;
    }
    return font;
}

// The runs of a text from x on; the caller clips them.
void drawRuns(HDC dc, const std::vector<TextRun>& runs, int x, int y, COLORREF font) {
    SetBkMode(dc, TRANSPARENT);
    for (const TextRun& run : runs) {
        const std::string ansi = toAnsi(run.text);
        SetTextColor(dc, colourOf(run.colour, font));
        TextOutA(dc, x, y, ansi.c_str(), static_cast<int>(ansi.size()));
        x += textWidth(dc, ansi);
    }
}

}  // namespace

void fillRect(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

int textWidth(HDC dc, const std::string& ansi) {
    SIZE size{};
    GetTextExtentPoint32A(dc, ansi.c_str(), static_cast<int>(ansi.size()), &size);
    return size.cx;
}

// ---- Trace list

TraceListWin32::TraceListWin32(Win32TraceWindow& window, TraceBoxModel& box, HWND parent, int id)
    : Win32CaretList(box, parent, id, &box.list()), window_(window), box_(box) {
    setMitCaret(false);
    setOwnRows(false);
}

bool TraceListWin32::keyDown(WPARAM key, bool shift, bool ctrl) {
    if (window_.windowKey(key)) return true;
    using K = CaretList::Key;
    static const std::pair<WPARAM, K> keys[] = {{VK_LEFT, K::Left},   {VK_RIGHT, K::Right},  {VK_UP, K::Up},
                                                {VK_DOWN, K::Down},   {VK_PRIOR, K::PageUp}, {VK_NEXT, K::PageDown},
                                                {VK_HOME, K::Home},   {VK_END, K::End}};
    const auto k = std::find_if(std::begin(keys), std::end(keys), [&](const auto& p) { return p.first == key; });
    if (k == std::end(keys)) return false;
    window_.model().view().key(k->second, shift, ctrl);
    followCaret();
    window_.rowsChanged();
    return true;
}

void TraceListWin32::caretMoved() {
    window_.model().view().caretPlaced();
    window_.rowsChanged();
}

void TraceListWin32::dragged(int x, int y) {
    window_.model().view().drag(x, y, scrollX());
    followCaret();
    window_.rowsChanged();
}

void TraceListWin32::doubleClicked() {
    window_.model().view().doubleClick();
    window_.rowsChanged();
}

void TraceListWin32::contextMenu(POINT screen) { window_.popupMenu(screen); }

void TraceListWin32::wheel(int delta) { window_.wheel(delta); }

void TraceListWin32::resized() {
    // Rows are made before painting, never while painting.
    window_.model().view().resized(list().geometry.visibleRows());
    window_.rowsChanged();
}

void TraceListWin32::scrolledX(int) { window_.layout(); }

void TraceListWin32::drawCellExtras(HDC dc, int row, int section, const RECT& cell, bool selected) {
    const TraceCellExtras extras = box_.cellExtras(row, section);
    if (!extras.framedMark.empty()) {
        // From three pixels below the row's top to two above its bottom.
        const int width = textWidth(dc, extras.framedMark) + 2 * OffsetX;
        frameRect(dc, RECT{cell.left, cell.top + 3, cell.left + width, cell.bottom - 2}, extras.frameColour);
    } else if (!extras.runs.empty() && !selected) {
        fillRect(dc, cell, box_.GetCellColor(row, section));
        drawRuns(dc, extras.runs, cell.left + OffsetX, cell.top, GetSysColor(COLOR_WINDOWTEXT));
    }
}

// ---- Context list

ContextListWin32::ContextListWin32(const TraceBoxModel& box, HWND parent, int id, HFONT font) : box_(box) {
    hwnd_ = CreateWindowExA(WS_EX_CLIENTEDGE, "LISTBOX", "",
                            WS_CHILD | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT |
                                LBS_NOTIFY,
                            0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                            GetModuleHandleA(nullptr), nullptr);
    SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageA(hwnd_, LB_SETITEMHEIGHT, 0, kContextRowHeight);
}

void ContextListWin32::refresh() {
    if (box_.contextGeneration() == generation_) return;
    generation_ = box_.contextGeneration();
    SendMessageA(hwnd_, WM_SETREDRAW, FALSE, 0);
    SendMessageA(hwnd_, LB_RESETCONTENT, 0, 0);
    for (const TraceContextLine& line : box_.contextLines())
        SendMessageA(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(toAnsi(line.text).c_str()));
    if (!box_.contextLines().empty())
        SendMessageA(hwnd_, LB_SETTOPINDEX, static_cast<WPARAM>(box_.contextTopLine()), 0);
    SendMessageA(hwnd_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void ContextListWin32::draw(const DRAWITEMSTRUCT& item) const {
    if (item.itemID >= box_.contextLines().size()) return;
    const TraceContextRow row = box_.contextRow(static_cast<int>(item.itemID));
    HDC dc = item.hDC;
    const RECT r = item.rcItem;
    const COLORREF black = RGB(0, 0, 0);
    const RECT cell{r.left, r.top, r.left + kContextRowHeight, r.bottom};
    fillRect(dc, cell, colourOf(row.stateCell, black));
    if (row.range != TraceContextLine::NoCode) {
        const RECT mark{cell.left + 3, cell.top + 3, cell.right - 3, cell.bottom - 3};
        frameRect(dc, mark, black);
        const LONG top = row.range == TraceContextLine::Inside ? mark.top + 1 : mark.top + (mark.bottom - mark.top) / 2;
        if (row.range != TraceContextLine::Outside) fillRect(dc, RECT{mark.left + 1, top, mark.right, mark.bottom}, black);
    }
    const RECT number{cell.right, r.top, cell.right + textWidth(dc, std::string(row.number.size(), '0')) + 4, r.bottom};
    fillRect(dc, number, GetSysColor(COLOR_3DHILIGHT));
    drawRuns(dc, {{row.number, TraceColour::of(0x808080)}}, number.left + 2, r.top + 1, black);
    const RECT text{number.right, r.top, r.right, r.bottom};
    fillRect(dc, text, row.back);
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, text.left, text.top, text.right, text.bottom);
    drawRuns(dc, row.text, text.left + 3, r.top + 1, black);
    RestoreDC(dc, saved);
}

}  // namespace tarvex::ui::win32
