#pragma once
// What the parts of the Win32 renderer share: a control's slot, the ids its
// windows take, and the windows' texts in UTF-8.
#include <windows.h>

#include <string>
#include <vector>

#include "ui/win32/form.hpp"

namespace tarvex::ui::win32 {

constexpr const char* kFormClass = "TarvexForm";
constexpr int kFirstControlId = 1000;
// A page's controls: no id of the host's, whose default button the dialog
// keys find by its id among the pages' controls too.
constexpr int kFirstPageControlId = 5000;
constexpr int kFirstItemId = 20000;
// A drop-down's window includes its opened list.
constexpr int kDropDownHeight = 160;

// A window's text, and a text set only where it differs (no flicker).
std::string windowText(HWND window);
void setWindowText(HWND window, const std::string& utf8);

// One control of the description and its window; a radio group also has
// the windows of its items.
struct Win32Form::Slot {
    forms::Control control;
    int id = 0;
    HWND window = nullptr;
    std::vector<HWND> items;
    // The items the window shows, as the model gave them.
    std::vector<std::string> shown;
    // A list's widest line, in pixels.
    int extent = 0;
    // A tab control's pages and the chosen one.
    std::vector<Win32Form*> pages;
    int chosen = 0;
};

}  // namespace tarvex::ui::win32
