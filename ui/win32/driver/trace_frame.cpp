#include "ui/win32/driver/trace_window.hpp"

#include <commctrl.h>

#include <algorithm>
#include <functional>

#include "ui/win32/form.hpp"

// The trace window's frame on Windows: its popup menu built from the
// model's rows, the header's sections, the places of its children beside
// the splitter, and the status panels drawn in the model's styles.
namespace tarvex::ui::win32 {

namespace {

constexpr int kSplitterWidth = 4;
constexpr unsigned kFirstCommand = 200;
// The window's panels at their widths; what is left of the bar stays empty.
constexpr int kPanelWidths[4] = {65, 70, 100, 75};

// An item's command is kFirstCommand + its place among the menu's items
// that run something; 0 for any other name.
unsigned commandIndex(const std::string& name) {
    unsigned i = 0;
    for (const TraceMenuItem& item : TraceWindowModel::menuItems()) {
        if (item.kind != TraceMenuItem::Command) continue;
        if (name == item.name) return kFirstCommand + i;
        ++i;
    }
    return 0;
}

// Moves a control only where it is not already: a move that changes
// nothing would still tell the control it was sized.
void place(HWND window, int left, int top, int width, int height) {
    RECT now;
    GetWindowRect(window, &now);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&now), 2);
    width = std::max(0, width);
    height = std::max(0, height);
    if (now.left == left && now.top == top && now.right - now.left == width && now.bottom - now.top == height) return;
    MoveWindow(window, left, top, width, height, TRUE);
}

}  // namespace

// ---- Menu

unsigned Win32TraceWindow::commandOf(const std::string& name) { return commandIndex(name); }

std::string Win32TraceWindow::nameOfCommand(unsigned id) {
    unsigned i = kFirstCommand;
    for (const TraceMenuItem& item : TraceWindowModel::menuItems())
        if (item.kind == TraceMenuItem::Command && i++ == id) return item.name;
    return {};
}

HMENU Win32TraceWindow::buildMenu() const {
    const auto& m = *model_;
    const auto add = [&m](HMENU into, const TraceMenuItem& item) {
        const ControlState& c = m.control(item.name);
        if (!c.visible) return;
        const std::string text = toAnsi(c.text) + (*item.key ? std::string("\t") + item.key : std::string());
        MENUITEMINFOA info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_STRING;
        info.fType = MFT_STRING | (item.radio ? MFT_RADIOCHECK : 0);
        info.fState = (c.enabled ? MFS_ENABLED : MFS_DISABLED) | (c.checked ? MFS_CHECKED : 0);
        info.wID = commandOf(item.name);
        info.dwTypeData = const_cast<char*>(text.c_str());
        InsertMenuItemA(into, GetMenuItemCount(into), TRUE, &info);
    };
    // A submenu's items first, then the submenu into its parent.
    const std::function<HMENU(const std::string&)> build = [&](const std::string& parent) {
        HMENU menu = CreatePopupMenu();
        for (const TraceMenuItem& item : TraceWindowModel::menuItems()) {
            if (parent != item.parent) continue;
            if (item.kind == TraceMenuItem::Separator) {
                AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
            } else if (item.kind == TraceMenuItem::Command) {
                add(menu, item);
            } else {
                HMENU items = build(item.name);
                const ControlState& c = m.control(item.name);
                if (!c.visible) {
                    DestroyMenu(items);
                    continue;
                }
                AppendMenuA(menu, MF_POPUP | MF_STRING | (c.enabled ? 0 : MF_GRAYED),
                            reinterpret_cast<UINT_PTR>(items), toAnsi(c.text).c_str());
            }
        }
        return menu;
    };
    return build("");
}

void Win32TraceWindow::popupMenu(POINT screen) {
    refresh();
    HMENU menu = buildMenu();
    const auto id = static_cast<unsigned>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN, screen.x, screen.y, 0, hwnd_, nullptr));
    DestroyMenu(menu);
    if (const std::string name = nameOfCommand(id); !name.empty()) runItem(name);
}

// ---- Header and places

void Win32TraceWindow::applyHeader() {
    applyingHeader_ = true;
    std::vector<int> widths;
    for (int c = 0; c < kTraceColumns; ++c) {
        const std::string title = toAnsi(model_->headerTitle(c));
        const int width = model_->widths()[static_cast<std::size_t>(c)];
        HDITEMA item{};
        item.mask = HDI_WIDTH | HDI_TEXT;
        item.cxy = width;
        item.pszText = const_cast<char*>(title.c_str());
        item.cchTextMax = static_cast<int>(title.size());
        HDITEMA now{};
        char text[64] = {};
        now.mask = HDI_WIDTH | HDI_TEXT;
        now.pszText = text;
        now.cchTextMax = sizeof(text);
        SendMessageA(header_, HDM_GETITEMA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&now));
        if (now.cxy != width || title != text)
            SendMessageA(header_, HDM_SETITEMA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&item));
        widths.push_back(width);
    }
    list_->setSections(std::move(widths));
    applyingHeader_ = false;
    layout();
}

// The user dragged a section's edge.
void Win32TraceWindow::readHeader() {
    if (applyingHeader_) return;
    std::vector<int> widths;
    for (int c = 0; c < kTraceColumns; ++c) {
        HDITEMA item{};
        item.mask = HDI_WIDTH;
        SendMessageA(header_, HDM_GETITEMA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&item));
        if (item.cxy != model_->widths()[static_cast<std::size_t>(c)]) model_->setWidth(c, item.cxy);
        widths.push_back(item.cxy);
    }
    list_->setSections(std::move(widths));
    layout();
}

void Win32TraceWindow::layout() {
    if (!hwnd_) return;
    RECT client;
    GetClientRect(hwnd_, &client);
    SendMessageA(status_, WM_SIZE, 0, 0);
    RECT bar;
    GetWindowRect(status_, &bar);
    const int statusHeight = bar.bottom - bar.top;
    const int height = std::max<int>(0, client.bottom - statusHeight);
    const int scrollWidth = GetSystemMetrics(SM_CXVSCROLL);
    // The trace keeps the columns up to the address beside the context
    // list, which takes the rest.
    int leftWidth = client.right;
    if (contextShown_) {
        if (splitter_ <= 0) {
            splitter_ = scrollWidth + 2 * GetSystemMetrics(SM_CXEDGE);
            for (int c = 0; c <= 6; ++c) splitter_ += model_->widths()[static_cast<std::size_t>(c)];
        }
        splitter_ = std::clamp<int>(splitter_, 60, std::max<int>(60, client.right - 100 - kSplitterWidth));
        leftWidth = splitter_;
        place(contextList(), leftWidth + kSplitterWidth, 0, client.right - leftWidth - kSplitterWidth, height);
    }
    const int listWidth = std::max(0, leftWidth - scrollWidth);
    HDLAYOUT hd{};
    RECT headerArea{0, 0, listWidth, height};
    WINDOWPOS pos{};
    hd.prc = &headerArea;
    hd.pwpos = &pos;
    SendMessageA(header_, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&hd));
    const int headerHeight = pos.cy > 0 ? pos.cy : 20;
    // The header scrolls with the list: it starts left of the window by the
    // list's scroll, in line with the list's client area.
    const int edge = GetSystemMetrics(SM_CXEDGE);
    const int scrolled = list_->scrollX();
    place(header_, edge - scrolled, 0, listWidth - edge + scrolled, headerHeight);
    place(list_->handle(), 0, headerHeight, listWidth, height - headerHeight);
    place(scroll_, listWidth, 0, scrollWidth, height);
}

// ---- Status panels

// Each panel at its width, or wider where its text needs it.
void Win32TraceWindow::placePanels() {
    HDC dc = GetDC(status_);
    HGDIOBJ old = SelectObject(dc, font_);
    int edges[4];
    for (int i = 0, right = 0; i < 4; ++i)
        edges[i] = right += std::max(kPanelWidths[i], textWidth(dc, toAnsi(panels_[static_cast<std::size_t>(i)])) + 8);
    SelectObject(dc, old);
    ReleaseDC(status_, dc);
    SendMessageA(status_, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(edges));
    for (int i = 0; i < 4; ++i) SendMessageA(status_, SB_SETTEXTA, static_cast<WPARAM>(i) | SBT_OWNERDRAW, i);
    InvalidateRect(status_, nullptr, TRUE);
}

void Win32TraceWindow::drawPanel(const DRAWITEMSTRUCT& item) {
    if (item.itemID >= panels_.size()) return;
    const std::string& text = panels_[item.itemID];
    COLORREF back = GetSysColor(COLOR_BTNFACE), fore = GetSysColor(COLOR_BTNTEXT);
    switch (TraceWindowModel::panelStyle(text)) {
        case TraceWindowModel::PanelStyle::OnWhite: back = RGB(0xFF, 0xFF, 0xFF); fore = RGB(0, 0, 0); break;
        case TraceWindowModel::PanelStyle::WhiteOnRed: back = RGB(0xFF, 0, 0); fore = RGB(0xFF, 0xFF, 0xFF); break;
        case TraceWindowModel::PanelStyle::Plain: break;
    }
    fillRect(item.hDC, item.rcItem, back);
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, fore);
    HGDIOBJ old = SelectObject(item.hDC, font_);
    RECT r = item.rcItem;
    const std::string ansi = toAnsi(text);
    r.left += 2;
    DrawTextA(item.hDC, ansi.c_str(), static_cast<int>(ansi.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    SelectObject(item.hDC, old);
}

}  // namespace tarvex::ui::win32
