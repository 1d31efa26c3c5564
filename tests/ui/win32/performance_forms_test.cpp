// The performance windows on Windows: the default button following the
// focus, the frame count with its arrows up to the trace memory and its
// check when left, the histories and column widths after "&Ok", and the
// red bars of the analysis painted to the share of each row.
#include <gtest/gtest.h>

#include <cmath>

#include "core/symbol_table.hpp"
#include "tests/support/target/fake_performance_trace.hpp"
#include "tests/support/ui/window_examples.hpp"
#include "tests/ui/win32/win32_test_support.hpp"
#include "ui/win32/driver/performance.hpp"
#include "ui/win32/form_shot.hpp"

#include <commctrl.h>

namespace tarvex::ui::win32 {
namespace {

// The help viewer, recording what the forms ask of it.
struct ScopedHelp {
    platform::RecordingHelpViewer viewer;
    platform::HelpViewer* saved = platform::currentUi().help;
    ScopedHelp() { platform::currentUi().help = &viewer; }
    ~ScopedHelp() { platform::currentUi().help = saved; }
};

bool isDefault(HWND button) { return (GetWindowLongPtrA(button, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON; }

void selectRow(HWND list, int row) {
    LVITEMA item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    pumpMessages();
}

TEST(PerformanceWin32, DefineDefaultButtonFramesHistoriesAndWidths) {
    tarvex::test::Measurement measured;
    platform::MemorySettingsStore store;
    store.writeString(kDriverKey, "PerfFormAdresse", "History0", "0300 0380");
    const DialogTables tables = measured.tables();
    TPerformance& perf = measured.perf;
    platform::ScriptedMessageBoxes boxes;
    platform::ScopedUi ui(&boxes);
    ScopedHelp help;
    PerfDefineModel model(tables, store, perfSettingsOf(perf, 131072));
    {
        PerformanceDefineWin32 view(model, store, nullptr);
        auto& form = test::shown(view.form(), model);
        EXPECT_EQ(test::textOf(form.handle()), "Performance settings");
        EXPECT_EQ(test::textOf(form.control("FrameCount")), "1000");
        // The fields start empty, their histories offered.
        EXPECT_EQ(test::textOf(form.control("BereichAdresse")), "");
        EXPECT_EQ(SendMessageA(form.control("BereichAdresse"), CB_GETCOUNT, 0, 0), 1);
        const std::pair<const char*, const char*> steps[] = {{"Kommentar", "InsertButton"},
                                                             {"ListView", "EditButton"},
                                                             {"FrameCount", "OkButton"},
                                                             {"BereichAdresse", "InsertButton"}};
        for (const auto& [control, button] : steps) {
            test::focus(form.control(control));
            EXPECT_TRUE(isDefault(form.control(button))) << control;
            EXPECT_EQ(model.DefaultButton(), button) << control;
        }
        test::typeText(form.control("BereichAdresse"), "0100 0180");
        test::pressKey(VK_RETURN);  // the default button: Insert
        test::typeText(form.control("BereichAdresse"), "0200 0280");
        test::typeText(form.control("Kommentar"), "second");
        test::click(form.control("InsertButton"));
        // Refused: an error box, the list and the histories unchanged.
        test::typeText(form.control("BereichAdresse"), "0280 0200");
        test::click(form.control("InsertButton"));
        EXPECT_EQ(boxes.shown().size(), 1u);
        HWND list = form.control("ListView");
        ASSERT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 2);
        EXPECT_EQ(test::cellText(list, 1, 3), "second");
        EXPECT_EQ(test::cellText(list, 0, 0), "0100 0180");
        // A row picked in the list is the model's; "&Edit" then takes it.
        selectRow(list, 0);
        EXPECT_EQ(model.SelectedRow(), 0);
        test::click(form.control("EditButton"));
        EXPECT_EQ(test::textOf(form.control("BereichAdresse")), "0100 0180");
        ASSERT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 1);
        test::click(form.control("InsertButton"));
        ASSERT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 2);
        EXPECT_EQ(test::cellText(list, 1, 0), "0100 0180");
        // The frame count is checked when left: clamped, or back to the
        // count in force when it is no number.
        test::typeText(form.control("FrameCount"), "999999");
        test::focus(form.control("Kommentar"));
        EXPECT_EQ(test::textOf(form.control("FrameCount")), "131072");
        test::typeText(form.control("FrameCount"), "12x");
        test::focus(form.control("Kommentar"));
        EXPECT_EQ(test::textOf(form.control("FrameCount")), "131072");
        // The arrows step in hundreds.
        test::typeText(form.control("FrameCount"), "300");
        SendMessageA(view.arrows(), UDM_SETPOS32, 0, 400);
        EXPECT_EQ(test::textOf(form.control("FrameCount")), "400");
        EXPECT_EQ(clippedControls(form), std::vector<std::string>{});
        saveShot(form, "TFormPerformanceDefine");
        test::click(form.control("HelpButton"));
        EXPECT_EQ(help.viewer.calls(), (std::vector<std::pair<unsigned, unsigned>>{{1, 620}}));
        SendMessageA(list, LVM_SETCOLUMNWIDTH, 3, 150);
        test::focus(form.control("FrameCount"));
        test::pressKey(VK_RETURN);  // the focus is in the frame count: OK
        EXPECT_EQ(form.result(), IDOK);
        keepPosition(form, model);
    }
    tarvex::test::expectDefinitionsKept(model, perf, store);
    EXPECT_EQ(store.readString(kDriverKey, "PerfFormAdresse", "History2", ""), "0300 0380");
}

TEST(PerformanceWin32, CancelLeavesTheComponent) {
    tarvex::test::Measurement measured;
    platform::MemorySettingsStore store;
    const DialogTables tables = measured.tables();
    TPerformance& perf = measured.perf;
    const auto frames = perf.MaxFrames();
    bool accepted = true;
    {
        test::Later answer([&] {
            Win32Form* f = Win32Form::of(GetActiveWindow());
            ASSERT_NE(f, nullptr);
            test::typeText(f->control("BereichAdresse"), "0100 0180");
            test::click(f->control("InsertButton"));
            test::typeText(f->control("FrameCount"), "200");
            test::pressKey(VK_ESCAPE);
        });
        PerfDefineModel model(tables, store, perfSettingsOf(perf, 32768));
        model.SetDefinitionen(perf.Definitionen());
        PerformanceDefineWin32 view(model, store, nullptr);
        accepted = runDialog(view.form(), model) == IDOK;
    }
    EXPECT_FALSE(accepted);
    EXPECT_EQ(perf.MaxFrames(), frames);
    EXPECT_TRUE(perf.Definitionen().Items.empty());
    EXPECT_EQ(store.readString(kDriverKey, "PerfFormAdresse", "History0", ""), "0100 0180");
}

TEST(PerformanceWin32, AnalyseBarsFollowTheShareAndStayInTheirColumn) {
    platform::MemorySettingsStore store;
    tarvex::test::FakePerformanceTrace trace;
    const TPerformanceList result = tarvex::test::analysedRanges();
    ScopedHelp help;
    PerfAnalyseModel model(store, nullptr, &trace);
    model.SetErgebnis(result);
    PerformanceAnalyseWin32 view(model, nullptr);
    auto& form = test::shown(view.form(), model);
    EXPECT_EQ(test::textOf(form.handle()), "Performance analysis");
    HWND list = form.control("ListView");
    selectRow(list, 1);
    EXPECT_EQ(test::textOf(form.control("LabelMinimal")), "5");
    EXPECT_EQ(test::textOf(form.control("LabelMaximal")), "20");
    EXPECT_EQ(test::textOf(form.control("LabelMittel")), "12");
    EXPECT_EQ(test::textOf(form.control("LabelGesamtDiff")), "3");
    EXPECT_EQ(test::textOf(form.control("LabelFrames")), "12");
    EXPECT_EQ(test::listItems(form.control("ListBox")), result.Messages);
    // No text column cuts its text.
    for (int c = 0; c < 7; ++c) {
        if (c == PerformanceAnalyseWin32::kBarColumn) continue;
        for (int row = 0; row < 5; ++row) {
            const std::string text = test::cellText(list, row, c);
            EXPECT_LE(SendMessageA(list, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(text.c_str())) + 12,
                      SendMessageA(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0))
                << text;
        }
    }

    // The rows unselected, so that only the bars are red.
    LVITEMA none{};
    none.stateMask = LVIS_SELECTED;
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    // The share column in view: the "%" of the last row is as wide as its text.
    RECT shown{LVIR_BOUNDS, PerformanceAnalyseWin32::kBarColumn, 0, 0};
    SendMessageA(list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&shown));
    SendMessageA(list, LVM_SCROLL, static_cast<WPARAM>(shown.left - 20), 0);
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    pumpMessages();
    HDC dc = GetDC(list);
    const auto red = [&](int row, double at) {
        RECT cell{LVIR_BOUNDS, PerformanceAnalyseWin32::kBarColumn, 0, 0};
        SendMessageA(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
        const COLORREF c = GetPixel(dc, cell.left + static_cast<int>((cell.right - cell.left) * at),
                                    (cell.top + cell.bottom) / 2);
        return GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60;
    };
    tarvex::test::expectBarsFollowTheShare(red, 1.03);
    ReleaseDC(list, dc);
    EXPECT_EQ(clippedControls(form), std::vector<std::string>{});
    saveShot(form, "TFormPerformanceAnalyse");
    test::pressKey(VK_F1);
    EXPECT_EQ(help.viewer.calls(), (std::vector<std::pair<unsigned, unsigned>>{{1, 630}}));
    test::pressKey(VK_ESCAPE);
    EXPECT_TRUE(form.ended());
}

}  // namespace
}  // namespace tarvex::ui::win32
