// The trace window's view model: every input a window gets, and after each
// the rows, the one caret and the scroll bar, with no toolkit.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>

#include "core/line_table.hpp"
#include "core/symbol_table.hpp"
#include "tests/ui/model/trace_test_support.hpp"
#include "ui/model/frame_pattern.hpp"
#include "ui/model/trace_dialogs.hpp"
#include "ui/model/trace_window.hpp"

namespace tarvex::ui {
namespace {

using K = CaretList::Key;

// The forms of a window whose user answers at once.
struct AnsweringForms final : TraceWindowForms {
    std::string gotoTarget;
    std::vector<std::string> asked;
    bool frameSearch(FramePatternModel& m) override {
        asked.push_back(m.filtern() ? "filter" : "search");
        return false;
    }
    bool gotoFrame(GotoModel& m) override {
        asked.push_back("goto");
        m.setText("Ziel", gotoTarget);
        return true;
    }
    bool columns(TraceColumnsModel& m) override {
        asked.push_back("columns");
        m.setColumn(1, false);
        return true;
    }
};

// A window opened over the trace of a board after a run: it is made before
// its list has a size, as the windows make it.
struct Window {
    platform::ScriptedMessageBoxes boxes;
    platform::ScopedUi ui{&boxes};
    platform::MemorySettingsStore store;
    TraceWindowNumbers numbers;
    ScriptedTraceSource source;
    // Source lines at the loop's first and its last instruction.
    TSymboltabelle symbols;
    TZeilennummertabelle lines{symbols};
    TraceWindowModel model;
    AnsweringForms forms;

    explicit Window(std::uint32_t frames, TTraceDarstellung mode = tdDisassembliert)
        : source(test::loopTrace(frames)), model(source, withLines(), store, TraceWindowHost{}, numbers) {
        model.setDarstellung(mode);
    }
    TraceContext withLines() {
        lines.AddLine(UnbankedAdresse(0x0000), 6, 0, 0, 0);
        lines.AddLine(UnbankedAdresse(0x0003), 8, 0, 0, 0);
        return TraceContext{&lines};
    }
    TraceBoxModel& box() { return model.box(); }
    TraceViewModel& view() { return model.view(); }
    int topFrame() { return box().frameOfRow(0); }
    int caretFrame() { return box().frameOfRow(box().caretRow()); }
};

// The newest line of a trace: its last frame that makes a line.
int newestLine(std::uint32_t frames) {
    const std::uint32_t last = frames - 1;
    // The loop's frames: opcode, fetch, opcode, read, opcode, fetch.
    return static_cast<int>(last % 6 == 1 || last % 6 == 5 ? last - 1 : last);
}

struct Expect {
    int top, caret, bar;
};

struct Step {
    const char* what;
    std::function<void(Window&)> input;
    Expect after;
};

// Each row: an input as a window gets it, and the first row's frame, the
// caret's frame and the scroll bar's position after it. 577 frames of the
// loop, in Assembled mode; the newest line is frame 576.
const Step kSteps[] = {
    {"opened, the list sized to 14 rows", [](Window& w) { w.view().resized(14); }, {561, 576, 576}},
    {"Page Up", [](Window& w) { w.view().key(K::PageUp, false, false); }, {544, 544, 544}},
    {"Page Up", [](Window& w) { w.view().key(K::PageUp, false, false); }, {528, 528, 528}},
    {"Page Up", [](Window& w) { w.view().key(K::PageUp, false, false); }, {510, 510, 510}},
    {"Down", [](Window& w) { w.view().key(K::Down, false, false); }, {510, 512, 512}},
    {"a wheel notch up (3 lines) keeps the selected line", [](Window& w) { w.view().wheel(120, 3); }, {507, 512, 512}},
    {"half notches add up", [](Window& w) { w.view().wheel(-60, 3); }, {507, 512, 512}},
    {"to a whole notch down", [](Window& w) { w.view().wheel(-60, 3); }, {510, 512, 512}},
    {"the bar's page up", [](Window& w) { w.view().scroll(TraceScroll::PageUp); }, {494, 508, 508}},
    {"the bar's line down", [](Window& w) { w.view().scroll(TraceScroll::LineDown); }, {495, 510, 510}},
    {"the thumb dragged to 100", [](Window& w) { w.view().scroll(TraceScroll::Track, 100); }, {495, 510, 100}},
    {"and on to 120", [](Window& w) { w.view().scroll(TraceScroll::Track, 120); }, {495, 510, 120}},
    {"let go at 120", [](Window& w) { w.view().scroll(TraceScroll::Release, 120); }, {120, 120, 120}},
    {"Page Down", [](Window& w) { w.view().key(K::PageDown, false, false); }, {138, 153, 153}},
    {"the resize to 10 rows keeps the selected line", [](Window& w) { w.view().resized(10); }, {142, 153, 153}},
    {"to 27 rows", [](Window& w) { w.view().resized(27); }, {142, 153, 153}},
    {"Cycle mode keeps its frame", [](Window& w) { w.view().menu("cmPopZyklus", w.forms); }, {153, 153, 153}},
    {"Assembled again", [](Window& w) { w.view().menu("cmPopDisassembliert", w.forms); }, {153, 153, 153}},
    {"the bar's top", [](Window& w) { w.view().scroll(TraceScroll::Top); }, {0, 0, 0}},
    {"the wheel down from the first row", [](Window& w) { w.view().wheel(-360, 3); }, {12, 12, 12}},
    {"the bar's bottom", [](Window& w) { w.view().scroll(TraceScroll::Bottom); }, {546, 576, 576}},
    {"the wheel up from the last row", [](Window& w) { w.view().wheel(120, 3); }, {542, 573, 573}},
    {"Ctrl+Page Up", [](Window& w) { w.view().key(K::PageUp, false, true); }, {0, 0, 0}},
    {"Ctrl+Page Down", [](Window& w) { w.view().key(K::PageDown, false, true); }, {546, 576, 576}},
    {"F5: go to frame 300", [](Window& w) { w.forms.gotoTarget = "300"; w.view().functionKey(5, w.forms); },
     {300, 300, 300}},
};

TEST(TraceView, EachInputLeavesTheRowsTheCaretAndTheBar) {
    Window w(577);
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.what);
        step.input(w);
        EXPECT_EQ(w.topFrame(), step.after.top);
        EXPECT_EQ(w.caretFrame(), step.after.caret);
        EXPECT_EQ(w.view().bar().pos, step.after.bar);
        EXPECT_EQ(w.view().bar().max, 576);
        EXPECT_EQ(w.view().bar().page, w.box().visibleRows());
    }
    EXPECT_EQ(w.forms.asked, std::vector<std::string>{"goto"});
}

// Opened after a run, whatever size its list then takes: the newest line is
// selected and the bar is at it.
TEST(TraceView, AWindowOpenedAfterARunShowsTheNewestLineSelected) {
    for (TTraceDarstellung mode : {tdDisassembliert, tdMixedMode, tdZyklus})
        for (std::uint32_t frames : {7u, 60u, 149u, 577u, 2000u})
            for (int rows : {2, 3, 10, 14, 27, 60}) {
                SCOPED_TRACE(std::to_string(mode) + ": " + std::to_string(frames) + " frames, " +
                             std::to_string(rows) + " rows");
                Window w(frames, mode);
                w.view().resized(rows);
                ASSERT_GE(w.box().caretRow(), 0);
                EXPECT_EQ(w.box().caretRow(), w.box().rowCount() - 1);
                EXPECT_EQ(w.box().item(w.box().caretRow()).kind, TTraceItem::Line);
                EXPECT_EQ(w.caretFrame(), mode == tdZyklus ? static_cast<int>(frames) - 1 : newestLine(frames));
                EXPECT_EQ(w.view().bar().pos, w.caretFrame());
            }
}

// Whatever the inputs, the window acts on a line it shows: a row is
// selected, and the bar stands at its frame (or where the thumb is held).
TEST(TraceView, AfterAnyInputARowIsSelectedAndTheBarIsAtItsFrame) {
    std::mt19937 random(48);
    const std::function<void(Window&, int)> inputs[] = {
        [](Window& w, int) { w.view().key(K::PageUp, false, false); },
        [](Window& w, int) { w.view().key(K::PageDown, false, false); },
        [](Window& w, int) { w.view().key(K::Up, false, false); },
        [](Window& w, int) { w.view().key(K::Down, false, false); },
        [](Window& w, int n) { w.view().key(n % 2 ? K::PageUp : K::PageDown, false, true); },
        [](Window& w, int n) { w.view().wheel(n % 2 ? 120 : -120, 1 + n % 4); },
        [](Window& w, int n) { w.view().wheel(n % 2 ? 40 : -40, 3); },
        [](Window& w, int n) { w.view().scroll(static_cast<TraceScroll>(n % 6)); },
        [](Window& w, int n) { w.view().scroll(TraceScroll::Track, n % 700); },
        [](Window& w, int n) { w.view().scroll(TraceScroll::Release, n % 700); },
        // A view of one row may show a gap alone, which has no frame.
        [](Window& w, int n) { w.view().resized(2 + n % 40); },
        [](Window& w, int n) {
            static const char* const modes[] = {"cmPopZyklus", "cmPopDisassembliert", "cmPopMixedMode"};
            w.view().menu(modes[n % 3], w.forms);
        },
        [](Window& w, int n) {
            w.box().list().pressLeft(5, (n % 20) * w.box().list().geometry.itemHeight(), 0);
            w.view().caretPlaced();
        },
    };
    for (std::uint32_t frames : {40u, 577u}) {
        Window w(frames);
        w.view().resized(12);
        for (int i = 0; i < 600; ++i) {
            const auto pick = static_cast<std::size_t>(random() % std::size(inputs));
            const int n = static_cast<int>(random() % 1000);
            inputs[pick](w, n);
            SCOPED_TRACE("frames " + std::to_string(frames) + ", step " + std::to_string(i) + ", input " +
                         std::to_string(pick) + "/" + std::to_string(n));
            ASSERT_GE(w.box().caretRow(), 0);
            ASSERT_LT(w.box().caretRow(), w.box().rowCount());
            ASSERT_LE(w.box().rowCount(), w.box().visibleRows());
            if (!w.view().dragging()) {
                ASSERT_EQ(w.view().bar().pos, w.caretFrame());
            }
        }
    }
}

// A drag over the rows moves the caret, and with it at once everything
// that follows the caret: the status's index, the bar, the context (in
// context mode) and where "Search again" starts.
TEST(TraceView, ADragMovesEverythingThatFollowsTheCaretAtOnce) {
    Window w(577, tdSource), placed(577, tdSource);
    for (Window* x : {&w, &placed}) {
        x->view().resized(14);
        x->model.setContext(true);
        ASSERT_TRUE(x->box().contextMode());
    }
    // What the context list shows, the line it is at among them.
    const auto context = [](Window& x) {
        std::vector<std::string> rows{std::to_string(x.box().contextTopLine())};
        for (int l = 0; l < static_cast<int>(x.box().contextLines().size()); ++l) {
            const TraceContextRow row = x.box().contextRow(l);
            rows.push_back(row.number + ":" + std::to_string(row.range) + ":" + std::to_string(row.back));
        }
        return rows;
    };
    // A search that found nothing: F3 searches again.
    w.model.search(TraceFramePattern{}, false);
    const int h = w.box().list().geometry.itemHeight();
    int cases = 0;
    for (int from = 0; from < w.box().rowCount(); ++from)
        for (int to = 0; to < w.box().rowCount(); to += 3, ++cases) {
            SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
            w.box().list().pressLeft(5, from * h, 0);
            w.view().caretPlaced();
            w.view().drag(40, to * h, 0);
            ASSERT_EQ(w.box().caretRow(), to);
            const TTraceItem& line = w.box().item(to);
            EXPECT_EQ(w.model.panelText(0), line.kind == TTraceItem::Gap ? "" : w.box().GetCellText(to, 0));
            if (line.isReal()) {
                EXPECT_EQ(w.view().bar().pos, static_cast<int>(line.frame));
                w.source.searches.clear();
                w.source.searchAnswers.clear();
                w.view().functionKey(3, w.forms);
                ASSERT_EQ(w.source.searches.size(), 1u);
                EXPECT_EQ(w.source.searches[0].first, line.frame + 1);
            }
            // The context is the one a caret placed on that row gives.
            placed.box().setCaretRow(to);
            EXPECT_EQ(context(w), context(placed));
            w.box().list().releaseLeft();
        }
    EXPECT_GT(cases, 50);
}

// A band of lines selected by a drag stays on those lines whatever scrolls
// the list (the wheel, the bar's lines and pages, a new size), so "Collapse
// selected" folds the lines picked, those still in view.
TEST(TraceView, ASelectionStaysOnItsLinesWhenTheListScrolls) {
    const std::function<void(Window&)> scrolls[] = {
        [](Window& w) { w.view().wheel(-120, 1); },
        [](Window& w) { w.view().wheel(120, 2); },
        [](Window& w) { w.view().scroll(TraceScroll::LineDown); },
        [](Window& w) { w.view().scroll(TraceScroll::LineUp); },
        [](Window& w) { w.view().scroll(TraceScroll::PageUp); },
        [](Window& w) { w.view().resized(9); },
    };
    int cases = 0;
    for (std::size_t s = 0; s < std::size(scrolls); ++s)
        for (int from = 2; from < 10; ++from)
            for (int span = 0; span < 3; ++span, ++cases) {
                SCOPED_TRACE("scroll " + std::to_string(s) + ", rows " + std::to_string(from) + "+" +
                             std::to_string(span));
                Window w(577);
                w.view().resized(14);
                for (int i = 0; i < 3; ++i) w.view().key(K::PageUp, false, false);
                const int h = w.box().list().geometry.itemHeight();
                w.box().list().pressLeft(5, from * h, 0);
                w.view().caretPlaced();
                w.view().drag(60, (from + span) * h, 0);
                w.box().list().releaseLeft();
                std::set<test::LineKey> picked;
                for (int r = from; r <= from + span; ++r) picked.insert(test::keyOf(w.box().item(r)));
                scrolls[s](w);
                const CaretSelection& selection = w.box().list().selection;
                ASSERT_TRUE(selection.shown());
                std::set<test::LineKey> shown, inView;
                std::set<std::uint32_t> addresses;
                for (int r = 0; r < w.box().rowCount(); ++r) {
                    const TTraceItem& line = w.box().item(r);
                    if (r >= selection.start().row && r <= selection.end().row) shown.insert(test::keyOf(line));
                    if (!picked.count(test::keyOf(line))) continue;
                    inView.insert(test::keyOf(line));
                    if (line.isReal()) addresses.insert(line.address);
                }
                EXPECT_EQ(shown, inView);
                w.view().menu("cmPopAusblenden", w.forms);
                for (std::uint32_t a : {0x0000u, 0x0002u, 0x0003u})
                    EXPECT_EQ(w.box().collapsed().find(a) != nullptr, addresses.count(a) == 1) << a;
            }
    EXPECT_EQ(cases, 144);
}

// "Time stamp = 0" and "Search again" after Page Up work on the selected
// line, which the view shows.
TEST(TraceView, TheMenuActsOnTheSelectedLineInView) {
    Window w(577);
    w.view().resized(14);
    for (int i = 0; i < 3; ++i) w.view().key(K::PageUp, false, false);
    const int caret = w.caretFrame();
    ASSERT_GE(caret, w.topFrame());
    w.view().menu("cmPopTime0", w.forms);
    EXPECT_EQ(w.box().times().manualZeroFrame(), std::optional<std::uint32_t>(static_cast<std::uint32_t>(caret)));
    // The search starts after the caret's frame, and "Search again" (F3)
    // after the frame it found, which the caret is on.
    const auto frame = [](int f) { return static_cast<std::uint32_t>(f); };
    w.source.searchAnswers = {frame(caret + 2), frame(caret + 4)};
    w.model.search(TraceFramePattern{}, false);
    ASSERT_EQ(w.source.searches.size(), 1u);
    EXPECT_EQ(w.source.searches[0].first, frame(caret + 1));
    EXPECT_EQ(w.caretFrame(), caret + 2);
    EXPECT_TRUE(w.view().functionKey(3, w.forms));
    ASSERT_EQ(w.source.searches.size(), 2u);
    EXPECT_EQ(w.source.searches[1].first, frame(caret + 3));
    EXPECT_EQ(w.caretFrame(), caret + 4);
    EXPECT_EQ(w.view().bar().pos, caret + 4);
    EXPECT_TRUE(w.boxes.shown().empty());
    // The columns and the goto come through the window's forms.
    w.view().menu("cmPopSpalten", w.forms);
    EXPECT_EQ(w.model.widths()[1], 0);
    EXPECT_FALSE(w.view().functionKey(7, w.forms));
    EXPECT_EQ(w.forms.asked, std::vector<std::string>{"columns"});
}

}  // namespace
}  // namespace tarvex::ui
