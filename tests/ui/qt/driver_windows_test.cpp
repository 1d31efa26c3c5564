// The driver's Qt windows on the host object over the simulated board: the
// menu's "Trace memory" opens the trace window, a halt refreshes it, the
// entry again closes it and the menu forgets it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <memory>

#include "emulator/emulator.hpp"
#include "emulator/debug/trace_board.hpp"
#include "host/agdi_object.hpp"
#include "host/agdi_records.hpp"
#include "platform/clock.hpp"
#include "platform/host_window.hpp"
#include "platform/settings.hpp"
#include "platform/ui.hpp"
#include "sim/board.hpp"
#include "sim/sim_serial_port.hpp"
#include "sim/standin_root.hpp"
#include "tests/support/host/windowed_host.hpp"
#include "tests/support/target/sim_bench.hpp"
#include "tests/support/test_support.hpp"
#include "ui/qt/driver/driver_windows.hpp"
#include "ui/qt/driver/session_windows.hpp"
#include "ui/qt/driver/trace_window.hpp"
#include "ui/qt/runtime.hpp"

namespace tarvex::ui::qt {
namespace {

using WindowedHost = test::WindowedHost<QtDriverWindows>;

TEST(QtDriverWindows, TheMenuOpensTheTraceWindowAndAHaltRefreshesIt) {
    WindowedHost h;
    agdi::MenuEntry* traceMemory = h.traceEntryAfterARun();
    ASSERT_NE(traceMemory, nullptr);

    h.object->MenuSelected(traceMemory);
    TraceWindow* w = h.windows.traceWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(h.windows.TraceWindowExists());
    EXPECT_NE(traceMemory->descriptor->window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_EQ(w->model().section(), "Trace1");
    // Opened after a run: the newest line selected, the bar at its frame.
    EXPECT_GT(w->model().box().rowCount(), 1);
    EXPECT_EQ(w->model().box().caretRow(), w->model().box().rowCount() - 1);
    EXPECT_EQ(w->findChild<QScrollBar*>("VScrollBar")->value(), w->model().box().currentFrame());
    // The model was made with the window's reading dialog: the reads of its
    // own making could show it.
    EXPECT_NE(w->model().context().reading, nullptr);
    EXPECT_EQ(w->model().context().reading, w->findChild<ReadingTraceDialog*>("ReadingTrace"));
    const int before = w->model().box().scrollMaximum();
    EXPECT_EQ(before, static_cast<int>(h.object->TracePlatine()->FrameCount()) - 1);

    // The halt after more steps reaches the open window: its rows follow
    // the trace without any call of the window's own.
    ASSERT_EQ(h.object->AG_GoStep(2, 5, nullptr), 0u);
    EXPECT_EQ(w->model().box().scrollMaximum(), static_cast<int>(h.object->TracePlatine()->FrameCount()) - 1);
    EXPECT_GT(w->model().box().scrollMaximum(), before);
    EXPECT_EQ(w->boxView().itemCount(), w->model().box().rowCount());
    // The host's query with parameter 4 is answered with the window.
    EXPECT_EQ(h.windows.SendTraceWindow(agdi::code::TraceWindowId, 4, 0), static_cast<std::intptr_t>(w->winId()));
    EXPECT_EQ(h.windows.SendTraceWindow(agdi::code::TraceWindowId, 3, 0), 0);

    h.expectTraceEntryClosesAndReopens(traceMemory);
}

// The driver stays loaded to the end of the process, whose exit handlers may
// run after Qt's own: each session's windows, the notice window among them,
// go at the session's end, and the next session makes them again.
TEST(QtSessionWindows, TheEndOfEverySessionTakesItsWindowsAndTheNextMakesThemAgain) {
    test::WindowedHost<QtSessionWindows> h;
    const auto ours = [before = QApplication::topLevelWidgets()] {
        QWidgetList left;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.contains(w)) left << w;
        return left;
    };
    for (int session = 0; session < 2; ++session) {
        SCOPED_TRACE(session);
        ASSERT_TRUE(h.windows.begin());
        EXPECT_TRUE(QtRuntime::active());
        // The boxes of the way are answered by the test, not by a user.
        platform::currentUi().boxes = &h.boxes;
        platform::currentUi().errorDialog = &h.errorDialog;
        agdi::MenuEntry* traceMemory = h.traceEntryAfterARun();
        ASSERT_NE(traceMemory, nullptr);
        h.object->MenuSelected(traceMemory);
        EXPECT_TRUE(h.windows.TraceWindowExists());
        EXPECT_FALSE(ours().isEmpty());

        ASSERT_EQ(h.object->AG_Init(agdi::code::Exec + agdi::code::ExecEnd, 0), 0u);
        h.windows.end();
        EXPECT_FALSE(h.windows.open());
        EXPECT_FALSE(QtRuntime::active());
        EXPECT_FALSE(h.windows.TraceWindowExists());
        EXPECT_FALSE(h.windows.visible());
        EXPECT_TRUE(ours().isEmpty()) << ours().size() << " windows left";
    }
}

}  // namespace
}  // namespace tarvex::ui::qt
