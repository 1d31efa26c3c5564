#include "ui/win32/form.hpp"

#include <commctrl.h>

#include "ui/win32/form_parts.hpp"

// The renderer's messages: a form's window procedure and what it hands to
// the form's events, and the message loops the forms run in.
namespace tarvex::ui::win32 {

Win32Form* Win32Form::of(HWND window) {
    if (!window) return nullptr;
    HWND root = GetAncestor(window, GA_ROOT);
    char cls[32] = {};
    if (!root || !GetClassNameA(root, cls, sizeof(cls)) || std::string(cls) != kFormClass) return nullptr;
    return reinterpret_cast<Win32Form*>(GetWindowLongPtrA(root, GWLP_USERDATA));
}

LRESULT CALLBACK Win32Form::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* form = reinterpret_cast<Win32Form*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!form) return DefWindowProcA(hwnd, message, wParam, lParam);
    return form->onMessage(message, wParam, lParam);
}

LRESULT Win32Form::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (LRESULT result = 0; events_.message && events_.message(message, wParam, lParam, result)) return result;
    switch (message) {
        case WM_COMMAND:
            onCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return 0;
        case WM_NOTIFY: {
            LRESULT answer = 0;
            if (onTabNotify(*reinterpret_cast<const NMHDR*>(lParam), answer)) return answer;
            return onNotify(*reinterpret_cast<const NMHDR*>(lParam));
        }
        case DM_GETDEFID:
            if (defaultId_) return MAKELONG(defaultId_, DC_HASDEFID);
            for (const auto& slot : slots_)
                if (slot->control.flags & forms::DefaultButton) return MAKELONG(slot->id, DC_HASDEFID);
            return 0;
        case WM_CLOSE:
            closeRequest();
            return 0;
        case WM_SIZE:
            if (wParam != SIZE_MINIMIZED) {
                clientWidth_ = LOWORD(lParam);
                clientHeight_ = HIWORD(lParam);
                layout();
            }
            return 0;
        case WM_GETMINMAXINFO: {
            // Never smaller than designed.
            RECT frame{0, 0, description_.clientWidth, description_.clientHeight};
            AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrA(hwnd_, GWL_STYLE)), GetMenu(hwnd_) != nullptr,
                               static_cast<DWORD>(GetWindowLongPtrA(hwnd_, GWL_EXSTYLE)));
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMinTrackSize.x = frame.right - frame.left;
            info->ptMinTrackSize.y = frame.bottom - frame.top;
            return 0;
        }
        // As a dialog does: the focus goes back where it was when the form
        // was left, not to the form itself.
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                if (HWND f = GetFocus(); f && IsChild(hwnd_, f)) focus_ = f;
            } else if (focus_ && IsWindow(focus_) && IsChild(hwnd_, focus_)) {
                SetFocus(focus_);
            }
            return 0;
        case WM_SETFOCUS:
            if (focus_ && IsWindow(focus_) && IsChild(hwnd_, focus_)) SetFocus(focus_);
            return 0;
        case WM_HELP:
            if (events_.help) events_.help();
            return TRUE;
        default:
            return DefWindowProcA(hwnd_, message, wParam, lParam);
    }
}

LRESULT Win32Form::onNotify(const NMHDR& header) {
    Slot* slot = slotOf(header.hwndFrom);
    if (!slot || slot->control.kind != forms::Kind::ReportList) return 0;
    const std::string& name = slot->control.name;
    switch (header.code) {
        case LVN_ITEMCHANGED: {
            const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
            if (!refreshing_ && events_.choose && (change.uChanged & LVIF_STATE) &&
                (change.uNewState & LVIS_SELECTED) && !(change.uOldState & LVIS_SELECTED))
                events_.choose(name, change.iItem);
            return 0;
        }
        case NM_SETFOCUS:
            if (events_.focus) events_.focus(name);
            return 0;
        case NM_CUSTOMDRAW: {
            if (!events_.paintCell) return CDRF_DODEFAULT;
            auto& draw = const_cast<NMLVCUSTOMDRAW&>(reinterpret_cast<const NMLVCUSTOMDRAW&>(header));
            if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
            if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT) return CDRF_NOTIFYSUBITEMDRAW;
            if (draw.nmcd.dwDrawStage != (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) return CDRF_DODEFAULT;
            const int row = static_cast<int>(draw.nmcd.dwItemSpec);
            // Asked for by its column in `top`; the first column's answer is the whole row.
            RECT cell{LVIR_BOUNDS, draw.iSubItem, 0, 0};
            SendMessageA(header.hwndFrom, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
            if (draw.iSubItem == 0)
                cell.right = cell.left + static_cast<int>(SendMessageA(header.hwndFrom, LVM_GETCOLUMNWIDTH, 0, 0));
            return events_.paintCell(name, row, draw.iSubItem, draw.nmcd.hdc, cell) ? CDRF_SKIPDEFAULT
                                                                                    : CDRF_DODEFAULT;
        }
        default:
            return 0;
    }
}

void Win32Form::onCommand(WORD id, WORD code, HWND from) {
    if (!from) {
        // Escape on a form without a Cancel button; Enter without a default one.
        if (id == IDCANCEL) return closeRequest();
        if (id == IDOK) return;
        // A menu item or an accelerator.
        if (events_.command) events_.command(id);
        return;
    }
    if (id >= kFirstItemId) {
        if (code != BN_CLICKED || refreshing_) return;
        const int slotIndex = (id - kFirstItemId) / 64, item = (id - kFirstItemId) % 64;
        for (auto& slot : slots_)
            if (slot->id - firstId_ == slotIndex && slot->control.kind == forms::Kind::RadioGroup) {
                if (events_.choose) events_.choose(slot->control.name, item);
                return;
            }
        return;
    }
    Slot* slot = slotOf(from);
    if (!slot) {
        // Escape without a Cancel button, Enter without a default one.
        if (id == IDCANCEL) closeRequest();
        return;
    }
    if (refreshing_) return;
    const std::string& name = slot->control.name;
    switch (slot->control.kind) {
        case forms::Kind::Button:
        case forms::Kind::RadioButton:
            if (code == BN_CLICKED && events_.click) events_.click(name);
            break;
        case forms::Kind::CheckBox:
            if (code == BN_CLICKED && events_.check)
                events_.check(name, SendMessageA(from, BM_GETCHECK, 0, 0) == BST_CHECKED);
            break;
        case forms::Kind::Label:
            if (code != STN_CLICKED) break;
            if (HWND target = control(slot->control.focusControl)) {
                SetFocus(target);
            } else if (slot->control.row >= 0 && events_.click) {
                // A row's label stands for its row.
                events_.click(name);
            }
            break;
        case forms::Kind::Edit:
            if (code == EN_SETFOCUS && events_.focus) events_.focus(name);
            if (code == EN_CHANGE && events_.text) events_.text(name, windowText(from));
            if (code == EN_KILLFOCUS && events_.leave && !events_.leave(name)) SetFocus(from);
            break;
        case forms::Kind::ComboEdit:
        case forms::Kind::DropDownList:
            if (code == CBN_EDITCHANGE && events_.text) {
                events_.text(name, windowText(from));
            } else if (code == CBN_SELCHANGE) {
                const auto index = static_cast<int>(SendMessageA(from, CB_GETCURSEL, 0, 0));
                if (index >= 0 && index < static_cast<int>(slot->shown.size())) {
                    if (events_.text && slot->control.kind == forms::Kind::ComboEdit)
                        events_.text(name, slot->shown[static_cast<std::size_t>(index)]);
                    if (events_.choose) events_.choose(name, index);
                }
            } else if (code == CBN_KILLFOCUS && events_.leave && !events_.leave(name)) {
                SetFocus(from);
            } else if (code == CBN_SETFOCUS && events_.focus) {
                events_.focus(name);
            }
            break;
        case forms::Kind::ListBox:
            if (code == LBN_SETFOCUS && events_.focus) events_.focus(name);
            if (code == LBN_SELCHANGE && events_.choose)
                events_.choose(name, static_cast<int>(SendMessageA(from, LB_GETCURSEL, 0, 0)));
            if (code == LBN_DBLCLK && events_.click) events_.click(name);
            break;
        default:
            break;
    }
}

namespace {

void dispatch(MSG& msg) {
    Win32Form* form = Win32Form::of(msg.hwnd);
    if (form && msg.message == WM_KEYDOWN && msg.wParam == VK_F1) {
        // F1 asks the form for help wherever the focus is on it.
        SendMessageA(form->handle(), WM_HELP, 0, 0);
        return;
    }
    if (form && IsDialogMessageA(form->handle(), &msg)) return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

}  // namespace

void pumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        dispatch(msg);
    }
}

void runMessages(const std::function<bool()>& done) {
    MSG msg;
    while (!done()) {
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // Quit: leave it for the outer loop.
            if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        dispatch(msg);
    }
}

bool registerWindowClass(const char* name, WindowClassLook look) {
    INITCOMMONCONTROLSEX common{sizeof(common),
                                ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS | ICC_TAB_CLASSES};
    InitCommonControlsEx(&common);
    const bool face = look == WindowClassLook::Face;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.style = face ? 0 : CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(face ? IDC_ARROW : IDC_IBEAM));
    wc.hbrBackground = face ? reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1) : nullptr;
    wc.lpszClassName = name;
    return RegisterClassExA(&wc) != 0;
}

HFONT messageFont() {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof(metrics);
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
        return CreateFontIndirectA(&metrics.lfMessageFont);
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace tarvex::ui::win32
