#include "ui/win32/driver/trace_window.hpp"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <functional>
#include <cstdlib>
#include <iterator>

#include "core/message_box.hpp"
#include "core/messages.hpp"
#include "core/utilities.hpp"
#include "emulator/validator.hpp"
#include "platform/ui.hpp"
#include "ui/forms/status_forms.hpp"
#include "ui/win32/driver/trace_dialogs.hpp"
#include "ui/win32/driver/trace_list.hpp"
#include "ui/win32/form.hpp"
#include "ui/model/guarded.hpp"

namespace tarvex::ui::win32 {

namespace {

constexpr const char* kWindowClass = "TarvexTraceWindow";
constexpr int kHeaderId = 101, kListId = 102, kScrollId = 103, kContextId = 104, kStatusId = 105;

void registerClass() {
    static const bool registered = registerWindowClass(kWindowClass);
    (void)registered;
}

}  // namespace

// ---- The window

Win32TraceWindow::Win32TraceWindow(std::unique_ptr<TraceWindowModel> model, platform::SettingsStore& store, HWND owner,
                                   TraceWindowForms* forms, std::unique_ptr<ReadingTraceWin32> reading)
    : model_(std::move(model)), store_(store), forms_(forms ? forms : this) {
    registerClass();
    font_ = messageFont();
    int left = CW_USEDEFAULT, top = CW_USEDEFAULT, width = 900, height = 420;
    if (auto g = model_->storedGeometry()) {
        if (g->width > 100 && g->height > 80) {
            width = g->width;
            height = g->height;
        }
        // The stored corner only where a screen shows it (a monitor may have
        // gone since).
        if (MonitorFromPoint(POINT{g->left, g->top}, MONITOR_DEFAULTTONULL)) {
            left = g->left;
            top = g->top;
        }
    }
    hwnd_ = CreateWindowExA(0, kWindowClass, toAnsi(model_->caption()).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                            left, top, width, height, owner, nullptr, GetModuleHandleA(nullptr), nullptr);
    SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&objectWindowProc<Win32TraceWindow>));
    const auto child = [this](DWORD exStyle, const char* cls, DWORD style, int id) {
        HWND w = CreateWindowExA(exStyle, cls, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, hwnd_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
        SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        return w;
    };
    header_ = child(0, WC_HEADERA, HDS_HORZ | HDS_FULLDRAG, kHeaderId);
    for (int c = 0; c < kTraceColumns; ++c) {
        HDITEMA item{};
        item.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT;
        item.fmt = HDF_LEFT | HDF_STRING;
        item.pszText = const_cast<char*>("");
        SendMessageA(header_, HDM_INSERTITEMA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&item));
    }
    list_ = std::make_unique<TraceListWin32>(*this, model_->box(), hwnd_, kListId);
    scroll_ = child(0, "SCROLLBAR", SBS_VERT, kScrollId);
    contextList_ = std::make_unique<ContextListWin32>(model_->box(), hwnd_, kContextId, list_->font());
    // The window's keys work wherever its focus is.
    SetWindowSubclass(contextList(), &Win32TraceWindow::childKeys, 1, reinterpret_cast<DWORD_PTR>(this));
    SetWindowSubclass(scroll_, &Win32TraceWindow::childKeys, 1, reinterpret_cast<DWORD_PTR>(this));
    status_ = child(0, STATUSCLASSNAMEA, 0, kStatusId);
    placePanels();
    if (reading) {
        reading->holdWindow(hwnd_);
        reading_ = std::move(reading);
        model_->box().setReadingDialog(reading_.get());
    } else if (model_->box().wantsReadingDialog()) {
        reading_ = std::make_unique<ReadingTraceWin32>(hwnd_);
        model_->box().setReadingDialog(reading_.get());
    }
    model_->onChanged([this] { refresh(); });
    applyHeader();
    layout();
    refresh();
}

Win32TraceWindow::~Win32TraceWindow() {
    model_->onChanged({});
    model_->box().setReadingDialog(nullptr);
    destroying_ = true;
    list_.reset();
    if (hwnd_) {
        SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    DeleteObject(font_);
}

void Win32TraceWindow::show() {
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    SetFocus(list_->handle());
    rowsChanged();
    UpdateWindow(hwnd_);
    // Without its trace board the window closes at once; after the opener
    // took its handle, so that the closing reaches the menu it set.
    if (model_->boardAbsent()) PostMessageA(hwnd_, WM_CLOSE, 0, 0);
}

bool Win32TraceWindow::windowKey(WPARAM key) {
    if (key < VK_F1 || key > VK_F12 || !model_->view().functionKey(static_cast<int>(key - VK_F1) + 1, *forms_))
        return false;
    rowsChanged();
    return true;
}

LRESULT CALLBACK Win32TraceWindow::childKeys(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                             DWORD_PTR window) {
    if (message == WM_KEYDOWN && reinterpret_cast<Win32TraceWindow*>(window)->windowKey(wParam)) return 0;
    if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, &Win32TraceWindow::childKeys, id);
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

void Win32TraceWindow::help(const std::string& item) {
    guarded([&] { model_->help(item); });
}

void Win32TraceWindow::wheel(int delta) {
    UINT perNotch = 3;
    SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &perNotch, 0);
    model_->view().wheel(delta, static_cast<int>(std::min<UINT>(perNotch, 1000)));
    rowsChanged();
}

void Win32TraceWindow::runItem(const std::string& name) {
    model_->view().menu(name, *forms_);
    rowsChanged();
}

bool Win32TraceWindow::frameSearch(FramePatternModel& model) { return runFrameSearchDialog(model, store_, hwnd_); }

// A trace's goto has no bank group: OK or Cancel.
bool Win32TraceWindow::gotoFrame(GotoModel& model) { return runGotoDialog(model, store_, hwnd_) == IDOK; }

bool Win32TraceWindow::columns(TraceColumnsModel& model) { return runTraceColumnsDialog(model, hwnd_); }

void Win32TraceWindow::onScroll(int code) {
    static const std::pair<int, TraceScroll> actions[] = {
        {SB_LINEUP, TraceScroll::LineUp},     {SB_LINEDOWN, TraceScroll::LineDown}, {SB_PAGEUP, TraceScroll::PageUp},
        {SB_PAGEDOWN, TraceScroll::PageDown}, {SB_TOP, TraceScroll::Top},           {SB_BOTTOM, TraceScroll::Bottom},
        {SB_THUMBTRACK, TraceScroll::Track},  {SB_THUMBPOSITION, TraceScroll::Release}};
    const auto a = std::find_if(std::begin(actions), std::end(actions), [&](const auto& p) { return p.first == code; });
    if (a == std::end(actions)) return;
    // The thumb's 32-bit place; the message's own has 16 bits.
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_TRACKPOS;
    GetScrollInfo(scroll_, SB_CTL, &info);
    model_->view().scroll(a->second, info.nTrackPos);
    rowsChanged();
    if (a->second != TraceScroll::Track) SetFocus(list_->handle());
}

void Win32TraceWindow::rowsChanged() {
    if (!hwnd_) return;
    list_->setItemCount(model_->box().rowCount());
    // A range of 0..max with a page of the visible rows: the page's first
    // position reaches max.
    const ScrollBarState bar = model_->view().bar();
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = bar.max + bar.page - 1;
    info.nPage = static_cast<UINT>(bar.page);
    info.nPos = bar.pos;
    SetScrollInfo(scroll_, SB_CTL, &info, TRUE);
    list_->repaint();
    refresh();
}

void Win32TraceWindow::refresh() {
    if (!hwnd_) return;
    const std::string caption = toAnsi(model_->caption());
    char now[256] = {};
    GetWindowTextA(hwnd_, now, sizeof(now));
    if (caption != now) SetWindowTextA(hwnd_, caption.c_str());
    applyHeader();
    if (contextShown_ != model_->contextShown()) {
        contextShown_ = model_->contextShown();
        splitter_ = 0;
        ShowWindow(contextList(), contextShown_ ? SW_SHOWNA : SW_HIDE);
        layout();
    }
    contextList_->refresh();
    bool panelsChanged = false;
    for (int i = 0; i < 4; ++i) {
        std::string text = model_->panelText(i);
        if (text == panels_[static_cast<std::size_t>(i)]) continue;
        panels_[static_cast<std::size_t>(i)] = std::move(text);
        panelsChanged = true;
    }
    if (panelsChanged) placePanels();
}

LRESULT Win32TraceWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            if (wParam != SIZE_MINIMIZED) layout();
            return 0;
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMinTrackSize = POINT{200, 120};
            return 0;
        }
        case WM_SETFOCUS:
            if (list_) SetFocus(list_->handle());
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) model_->activated(reinterpret_cast<std::uintptr_t>(hwnd_));
            return 0;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->hwndFrom == header_ &&
                (header->code == HDN_ITEMCHANGEDA || header->code == HDN_ITEMCHANGEDW ||
                 header->code == HDN_ENDTRACKA || header->code == HDN_ENDTRACKW))
                readHeader();
            return 0;
        }
        case WM_VSCROLL:
            if (reinterpret_cast<HWND>(lParam) == scroll_) onScroll(LOWORD(wParam));
            return 0;
        case WM_MOUSEWHEEL:
            wheel(GET_WHEEL_DELTA_WPARAM(wParam));
            return 0;
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item.hwndItem == contextList()) contextList_->draw(item);
            else if (item.hwndItem == status_) drawPanel(item);
            return TRUE;
        }
        case WM_CONTEXTMENU:
            popupMenu(contextMenuPoint(hwnd_, lParam));
            return 0;
        case WM_HELP: {
            // F1 while a menu item is highlighted asks help on that item; a
            // submenu's own item has none of its own.
            const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
            help(info && info->iContextType == HELPINFO_MENUITEM ? nameOfCommand(static_cast<unsigned>(info->iCtrlId))
                                                                   : std::string());
            return TRUE;
        }
        case WM_KEYDOWN:
            if (windowKey(wParam)) return 0;
            break;
        // The splitter between the trace and the context list.
        case WM_SETCURSOR:
            if (contextShown_ && reinterpret_cast<HWND>(wParam) == hwnd_ && LOWORD(lParam) == HTCLIENT) {
                SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_SIZEWE)));
                return TRUE;
            }
            break;
        case WM_LBUTTONDOWN:
            if (contextShown_) {
                dragFrom_ = GET_X_LPARAM(lParam) - splitter_;
                SetCapture(hwnd_);
            }
            return 0;
        case WM_MOUSEMOVE:
            if (contextShown_ && GetCapture() == hwnd_) {
                splitter_ = GET_X_LPARAM(lParam) - dragFrom_;
                layout();
            }
            return 0;
        case WM_LBUTTONUP:
            if (GetCapture() == hwnd_) ReleaseCapture();
            return 0;
        case WM_CLOSE: {
            RECT r;
            GetWindowRect(hwnd_, &r);
            // Hidden, not destroyed: the driver frees it outside its events.
            ShowWindow(hwnd_, SW_HIDE);
            guarded([&] { model_->close({r.left, r.top, r.right - r.left, r.bottom - r.top}); });
            return 0;
        }
        case WM_DESTROY:
            if (!destroying_ && !model_->closed() && onDestroyed) guarded([&] { onDestroyed(); });
            return 0;
        case WM_NCDESTROY:
            return forgetWindow(hwnd_, message, wParam, lParam);
        default:
            break;
    }
    return DefWindowProcA(hwnd_, message, wParam, lParam);
}

}  // namespace tarvex::ui::win32
