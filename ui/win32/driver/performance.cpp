#include "ui/win32/driver/performance.hpp"

#include <commctrl.h>

#include <algorithm>

#include "ui/forms/performance_forms.hpp"

namespace tarvex::ui::win32 {

// ------------------------------------------------------------ definitions

PerformanceDefineWin32::PerformanceDefineWin32(PerfDefineModel& model, platform::SettingsStore& store, HWND owner)
    : model_(model), histories_(model, store) {
    const forms::Form& description = forms::performanceDefineForm();
    histories_.load(description);
    FormEvents events{model_.events(formWindow(form_, histories_))};
    // A frame count checked when left shows in the arrows too.
    events.leave = [this, leave = std::move(events.leave)](const std::string& name) {
        const bool left = leave(name);
        if (arrows_) SendMessageA(arrows_, UDM_SETPOS32, 0, static_cast<LPARAM>(model_.Settings().frames));
        return left;
    };
    events.help = [this] { model_.help(); };
    form_ = std::make_unique<Win32Form>(description, model_, std::move(events), owner);
    HWND list = form_->control("ListView");
    for (int c = 0; c < 4; ++c) SendMessageA(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(c), model_.ColumnWidth(c));

    // The frame count's arrows, in hundreds, up to the trace memory.
    HWND frames = form_->control("FrameCount");
    RECT r;
    GetWindowRect(frames, &r);
    MapWindowPoints(nullptr, form_->handle(), reinterpret_cast<POINT*>(&r), 2);
    arrows_ = CreateWindowExA(0, UPDOWN_CLASSA, "",
                              WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, r.right, r.top,
                              16, r.bottom - r.top, form_->handle(), nullptr, GetModuleHandleA(nullptr), nullptr);
    SendMessageA(arrows_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(frames), 0);
    const auto& settings = model_.Settings();
    SendMessageA(arrows_, UDM_SETRANGE32, settings.minFrames,
                 static_cast<LPARAM>(std::min<std::uint32_t>(settings.maxFrames, 0x7FFFFFFF)));
    SendMessageA(arrows_, UDM_SETPOS32, 0, static_cast<LPARAM>(settings.frames));
    UDACCEL step{0, 100};
    SendMessageA(arrows_, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&step));
}

// --------------------------------------------------------------- analysis

namespace {

// What a cell adds to its text: the list's margins on both sides.
constexpr int kCellPadding = 12;

}  // namespace

PerformanceAnalyseWin32::PerformanceAnalyseWin32(PerfAnalyseModel& model, HWND owner) : model_(model) {
    FormEvents events{model_.events(formWindow(form_))};
    // The share of the run as a red bar over the blank column.
    events.paintCell = [this](const std::string&, int row, int column, HDC dc, const RECT& cell) {
        if (column != kBarColumn) return false;
        RECT bar{cell.left, cell.top + 1, cell.left + model_.BarWidth(row, cell.right - cell.left), cell.bottom};
        if (bar.right > bar.left) {
            HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
            FillRect(dc, &bar, red);
            DeleteObject(red);
        }
        return true;
    };
    events.help = [this] { model_.help(); };
    form_ = std::make_unique<Win32Form>(forms::performanceAnalyseForm(), model_, std::move(events), owner);
    HWND list = form_->control("ListView");
    LVCOLUMNA right{};
    right.mask = LVCF_FMT;
    right.fmt = LVCFMT_RIGHT;
    SendMessageA(list, LVM_SETCOLUMNA, 4, reinterpret_cast<LPARAM>(&right));
    fitColumns();
}

void PerformanceAnalyseWin32::fitColumns() {
    HWND list = form_->control("ListView");
    const auto& given = form_->description().find("ListView")->columnWidths;
    RECT client;
    GetClientRect(list, &client);
    const auto widths = model_.ColumnWidths(
        std::vector<int>(given.begin(), given.end()), {},
        [list](const std::string& row) {
            const std::string text = toAnsi(row);
            return static_cast<int>(SendMessageA(list, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(text.c_str()))) +
                   kCellPadding;
        },
        static_cast<int>(client.right));
    for (int c = 0; c < static_cast<int>(widths.size()); ++c)
        SendMessageA(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(c), widths[static_cast<std::size_t>(c)]);
}

}  // namespace tarvex::ui::win32
