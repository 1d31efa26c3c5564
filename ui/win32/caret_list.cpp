#include "ui/win32/caret_list.hpp"

#include <windowsx.h>

#include <algorithm>
#include <string>

#include "ui/win32/form.hpp"

namespace tarvex::ui::win32 {

namespace {

constexpr const char* kListClass = "TarvexCaretList";

void registerClass() {
    static const bool registered = registerWindowClass(kListClass, WindowClassLook::SelfPaintedText);
    (void)registered;
}

void drawText(HDC dc, int x, int y, const RECT& clip, const std::string& ansi) {
    ExtTextOutA(dc, x, y, ETO_CLIPPED | ETO_OPAQUE, &clip, ansi.c_str(), static_cast<UINT>(ansi.size()), nullptr);
}

}  // namespace

Win32CaretList::Win32CaretList(const CaretCellSource& source, HWND parent, int id, CaretList* list)
    : source_(source), list_(list ? *list : ownList_) {
    registerClass();
    font_ = CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "Courier New");
    hwnd_ = CreateWindowExA(WS_EX_CLIENTEDGE, kListClass, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_HSCROLL, 0, 0, 0,
                            0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr),
                            nullptr);
    SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&objectWindowProc<Win32CaretList>));
    HDC dc = GetDC(hwnd_);
    HGDIOBJ old = SelectObject(dc, font_);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SIZE x{};
    GetTextExtentPoint32A(dc, "x", 1, &x);
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    list_.geometry.setItemHeight(metrics.tmHeight);
    list_.geometry.setCharWidth(x.cx);
    updateGeometry();
}

Win32CaretList::~Win32CaretList() {
    if (hwnd_) {
        SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    DeleteObject(font_);
}

void Win32CaretList::setSections(std::vector<int> widths) {
    if (widths == list_.geometry.sections()) return;
    list_.geometry.setSections(std::move(widths));
    updateGeometry();
    repaint();
}

void Win32CaretList::setItemCount(int count) {
    if (count == list_.geometry.itemCount()) return;
    list_.setItemCount(count);
    updateScrollBars();
    repaint();
}

void Win32CaretList::setMitCaret(bool on) {
    mitCaret_ = on;
    list_.selection.setWithCaret(on);
    repaint();
}

void Win32CaretList::setOwnRows(bool on) {
    ownRows_ = on;
    if (!on) ShowScrollBar(hwnd_, SB_VERT, FALSE);
    updateScrollBars();
}

void Win32CaretList::setScrollX(int x) {
    const int before = list_.scrollX();
    list_.setScrollX(x);
    if (list_.scrollX() == before) return;
    SetScrollPos(hwnd_, SB_HORZ, list_.scrollX(), TRUE);
    scrolledX(list_.scrollX());
    repaint();
}

void Win32CaretList::repaint() {
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void Win32CaretList::updateGeometry() {
    auto& g = list_.geometry;
    if (g.hasHeader()) g.setHorzScrollRange(g.headerWidth());
    RECT client;
    GetClientRect(hwnd_, &client);
    g.setClient(client.right, client.bottom);
    g.setVScrollBarWidth(ownRows_ ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    updateScrollBars();
}

// The bars show the list's scroll state: a range of 0..max with a page
// reaches max with the page's first position.
void Win32CaretList::updateScrollBars() {
    const auto apply = [this](int bar, const ScrollBarState& state) {
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
        info.nMax = state.max + state.page - 1;
        info.nPage = static_cast<UINT>(state.page);
        info.nPos = state.pos;
        SetScrollInfo(hwnd_, bar, &info, TRUE);
    };
    list_.setScrollX(list_.scrollX());
    apply(SB_HORZ, list_.horizontalBar());
    if (ownRows_) apply(SB_VERT, list_.verticalBar());
}

void Win32CaretList::followCaret() {
    const int before = list_.scrollX();
    list_.followCaret();
    updateScrollBars();
    if (list_.scrollX() != before) scrolledX(list_.scrollX());
    repaint();
}

void Win32CaretList::wheel(int delta) {
    if (!ownRows_) return;
    UINT lines = 3;
    SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    list_.wheel(delta, static_cast<int>(lines));
    updateScrollBars();
    repaint();
}

void Win32CaretList::onKey(WPARAM key) {
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    if (keyDown(key, shift, ctrl)) return;
    using K = CaretList::Key;
    K k;
    switch (key) {
        case VK_LEFT: k = K::Left; break;
        case VK_RIGHT: k = K::Right; break;
        case VK_UP: k = K::Up; break;
        case VK_DOWN: k = K::Down; break;
        case VK_PRIOR: k = K::PageUp; break;
        case VK_NEXT: k = K::PageDown; break;
        case VK_HOME: k = K::Home; break;
        case VK_END: k = K::End; break;
        default: return;
    }
    list_.key(k, shift, ctrl);
    followCaret();
    caretMoved();
}

void Win32CaretList::onScroll(int bar, int code) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    GetScrollInfo(hwnd_, bar, &info);
    const int page = static_cast<int>(info.nPage);
    int pos = info.nPos;
    const int step = bar == SB_HORZ ? list_.geometry.charWidth() : 1;
    switch (code) {
        case SB_LINEUP: pos -= step; break;
        case SB_LINEDOWN: pos += step; break;
        case SB_PAGEUP: pos -= page; break;
        case SB_PAGEDOWN: pos += page; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: pos = info.nTrackPos; break;
        case SB_TOP: pos = info.nMin; break;
        case SB_BOTTOM: pos = info.nMax; break;
        default: return;
    }
    if (bar == SB_HORZ) {
        setScrollX(pos);
    } else {
        list_.setTopRow(pos);
        updateScrollBars();
        repaint();
    }
}

void Win32CaretList::onPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    RECT client;
    GetClientRect(hwnd_, &client);
    // Drawn off screen first: no flicker while the trace scrolls.
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom));
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    paint(memory, client);
    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    EndPaint(hwnd_, &ps);
}

void Win32CaretList::dragged(int x, int y) { list_.dragTo(x, y, list_.scrollX()); }

void Win32CaretList::onMouse(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN: {
            SetFocus(hwnd_);
            const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
            if (message == WM_LBUTTONDOWN) {
                list_.pressLeft(x - OffsetX, y, list_.scrollX());
                SetCapture(hwnd_);
                dragging_ = true;
            } else {
                list_.pressRight(x - OffsetX, y, list_.scrollX());
            }
            repaint();
            caretMoved();
            break;
        }
        case WM_MOUSEMOVE:
            if (dragging_ && (wParam & MK_LBUTTON)) {
                dragged(GET_X_LPARAM(lParam) - OffsetX, GET_Y_LPARAM(lParam));
                followCaret();
            }
            break;
        case WM_LBUTTONUP:
            if (dragging_) {
                dragging_ = false;
                ReleaseCapture();
                list_.releaseLeft();
                repaint();
            }
            break;
        case WM_CAPTURECHANGED:
            if (dragging_) {
                dragging_ = false;
                list_.releaseLeft();
            }
            break;
        case WM_LBUTTONDBLCLK:
            SetFocus(hwnd_);
            doubleClicked();
            list_.releaseLeft();
            repaint();
            break;
        default:
            break;
    }
}

LRESULT Win32CaretList::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            onPaint();
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_SIZE:
            updateGeometry();
            resized();
            repaint();
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            repaint();
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_KEYDOWN:
            onKey(wParam);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
        case WM_LBUTTONDBLCLK:
            onMouse(message, wParam, lParam);
            return 0;
        case WM_CONTEXTMENU:
            contextMenu(contextMenuPoint(hwnd_, lParam));
            return 0;
        case WM_MOUSEWHEEL:
            wheel(GET_WHEEL_DELTA_WPARAM(wParam));
            return 0;
        case WM_HSCROLL:
            onScroll(SB_HORZ, LOWORD(wParam));
            return 0;
        case WM_VSCROLL:
            onScroll(SB_VERT, LOWORD(wParam));
            return 0;
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT) {
                SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(mitCaret_ ? IDC_IBEAM : IDC_ARROW)));
                return TRUE;
            }
            break;
        case WM_NCDESTROY:
            // Destroyed with its parent: nothing of it is left to touch.
            return forgetWindow(hwnd_, message, wParam, lParam);
        default:
            break;
    }
    return DefWindowProcA(hwnd_, message, wParam, lParam);
}

void Win32CaretList::paint(HDC dc, const RECT& client) {
    const COLORREF base = GetSysColor(COLOR_WINDOW), text = GetSysColor(COLOR_WINDOWTEXT);
    HBRUSH baseBrush = CreateSolidBrush(base);
    FillRect(dc, &client, baseBrush);
    DeleteObject(baseBrush);
    HGDIOBJ oldFont = SelectObject(dc, font_);
    SetBkMode(dc, OPAQUE);
    // Cells are placed in list coordinates; the window shows them shifted
    // by the horizontal scroll.
    SetViewportOrgEx(dc, -list_.scrollX(), 0, nullptr);
    const CaretPaint paint = paintList(list_, source_, OffsetX, mitCaret_ && GetFocus() == hwnd_);
    for (const CaretRowPaint& row : paint.rows)
        for (const CaretCellPaint& c : row.cells) {
            const RECT cell{c.left, row.top, c.left + c.width, row.top + paint.height};
            const std::string ansi = toAnsi(c.text);
            // The text in the cell's colours, and again in the highlight's
            // where the selection covers the cell.
            SetBkColor(dc, c.ownColours ? c.back : base);
            SetTextColor(dc, c.ownColours ? c.fore : text);
            drawText(dc, c.textLeft, row.top, cell, ansi);
            if (c.selected) {
                SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
                SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
                drawText(dc, c.textLeft, row.top, RECT{c.selected->first, cell.top, c.selected->second, cell.bottom}, ansi);
            }
            if (c.section < 0) continue;
            const int saved = SaveDC(dc);
            IntersectClipRect(dc, cell.left, cell.top, cell.right, cell.bottom);
            drawCellExtras(dc, row.row, c.section, cell, c.selected.has_value());
            RestoreDC(dc, saved);
        }
    if (const auto& r = paint.caret) {
        const RECT caret{(*r)[0], (*r)[1], (*r)[0] + (*r)[2], (*r)[1] + (*r)[3]};
        HBRUSH brush = CreateSolidBrush(text);
        FillRect(dc, &caret, brush);
        DeleteObject(brush);
    }
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SelectObject(dc, oldFont);
}

}  // namespace tarvex::ui::win32
