#pragma once
// A window whose C++ object sits in the window's GWLP_USERDATA: one window
// procedure that hands every message to the object's onMessage (the default
// before the object is set and after it let go), and the end of the window
// that leaves the object without a handle.
#include <windows.h>

namespace tarvex::ui::win32 {

template <typename Object>
LRESULT CALLBACK objectWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Object*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcA(hwnd, message, wParam, lParam);
    return self->onMessage(message, wParam, lParam);
}

// WM_NCDESTROY: nothing of the window is left to touch.
inline LRESULT forgetWindow(HWND& hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND gone = hwnd;
    hwnd = nullptr;
    return DefWindowProcA(gone, message, wParam, lParam);
}

// Where WM_CONTEXTMENU asks for the menu: the mouse's point, or from the
// keyboard the window's corner.
inline POINT contextMenuPoint(HWND hwnd, LPARAM lParam) {
    POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    if (p.x == -1 && p.y == -1) {
        p = POINT{0, 0};
        ClientToScreen(hwnd, &p);
    }
    return p;
}

}  // namespace tarvex::ui::win32
