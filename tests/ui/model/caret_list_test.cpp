// Column maths, selection spans and caret bounds of the owner-drawn list.
#include <gtest/gtest.h>

#include <random>

#include "ui/model/caret_list.hpp"

namespace tarvex::ui {
namespace {

CaretGeometry header(std::vector<int> sections) {
    CaretGeometry g;
    g.setCharWidth(7);
    g.setSections(std::move(sections));
    return g;
}

TEST(CaretGeometry, ColumnsFollowTheHeaderSections) {
    const auto g = header({50, 35});
    EXPECT_EQ(g.ColumnToX(8), 57);
    EXPECT_EQ(g.ColumnToX(0), 0);
    EXPECT_EQ(g.ColumnAtX(70), 9);
    EXPECT_EQ(g.ColumnAtX(90), 12);  // past the last section, counted from its right edge 85
    EXPECT_EQ(g.ColumnToX(14), 85 + 2 * 7);
    const auto plain = header({});
    for (int x : {0, 6, 7, 100}) EXPECT_EQ(plain.ColumnAtX(x), x / 7) << x;
}

TEST(CaretGeometry, MaxColumnAndAZeroCharacterWidth) {
    CaretGeometry g;
    g.setCharWidth(7);
    g.setClient(300, 200);
    g.setHorzScrollRange(703);
    EXPECT_EQ(g.MaxColumn(), 100);
    g.setHorzScrollRange(702);  // a remainder of 2 pixels is no column
    EXPECT_EQ(g.MaxColumn(), 99);
    g.setCharWidth(0);
    EXPECT_EQ(g.charWidth(), 1);
    EXPECT_EQ(g.ColumnAtX(10), 10);
}

TEST(CaretSelection, SpansPerRow) {
    auto g = header({50, 35, 70});
    CaretSelection s;
    s.set({9, 3}, {2, 1});  // normalised: start (2,1), end (9,3)
    EXPECT_FALSE(s.GetSelectionSpan(g, 0, 400));
    EXPECT_EQ(s.GetSelectionSpan(g, 1, 400), std::make_pair(14, 400));
    EXPECT_EQ(s.GetSelectionSpan(g, 2, 400), std::make_pair(0, 400));
    EXPECT_EQ(s.GetSelectionSpan(g, 3, 400), std::make_pair(0, 64));
    s.setSpaltenMarkierung(true);  // whole sections on the rows between
    EXPECT_EQ(s.GetSelectionSpan(g, 2, 400), std::make_pair(0, 85));
    EXPECT_EQ(s.GetSelectionSpan(g, 3, 400), std::make_pair(0, 64));
    s.setWithCaret(false);
    EXPECT_EQ(s.GetSelectionSpan(g, 1, 400), std::make_pair(0, 400));
    s.hide();
    EXPECT_FALSE(s.GetSelectionSpan(g, 2, 400));
}

TEST(CaretList, CaretStaysOnRowsThatExist) {
    CaretList list;
    list.geometry.setCharWidth(7);
    list.geometry.setItemHeight(16);
    list.geometry.setClient(200, 160);
    list.key(CaretList::Key::End, false, true);  // Ctrl+End on an empty list
    EXPECT_EQ(list.caretRow(), -1);
    list.pressRight(10, 100, 0);
    EXPECT_EQ(list.caretRow(), -1);
    list.setItemCount(3);
    list.pressRight(10, 150, 0);  // below the last row
    EXPECT_EQ(list.caretRow(), 2);
    list.key(CaretList::Key::Home, false, true);
    EXPECT_EQ(list.caretRow(), 0);
    EXPECT_EQ(list.caretColumn(), 0);
    list.key(CaretList::Key::End, false, false);
    EXPECT_EQ(list.caretColumn(), list.geometry.MaxColumn());
    list.setItemCount(1);
    EXPECT_EQ(list.caretRow(), 0);
}

TEST(CaretList, DragAndShiftSelect) {
    CaretList list;
    list.geometry.setCharWidth(7);
    list.geometry.setClient(200, 160);
    list.setItemCount(10);
    list.pressLeft(14, 5, 0);
    list.releaseLeft();
    EXPECT_FALSE(list.selection.shown());  // a click selects nothing
    list.pressLeft(14, 5, 0);
    list.dragTo(35, 40, 0);
    EXPECT_EQ(list.selection.start(), (CaretPoint{2, 0}));
    EXPECT_EQ(list.selection.end(), (CaretPoint{5, 2}));
    list.key(CaretList::Key::Down, true, false);
    EXPECT_EQ(list.selection.end(), (CaretPoint{5, 3}));
    list.key(CaretList::Key::Down, false, false);
    EXPECT_FALSE(list.selection.shown());

    // Dragged upwards from row 5 to row 2: Shift+Down moves the caret end,
    // the drag's start stays.
    list.pressLeft(14, 16 * 5 + 3, 0);
    list.dragTo(35, 16 * 2 + 3, 0);
    list.releaseLeft();
    list.key(CaretList::Key::Down, true, false);
    EXPECT_EQ(list.selection.start(), (CaretPoint{5, 3}));
    EXPECT_EQ(list.selection.end(), (CaretPoint{2, 5}));
}

// Whatever the keys, the drags, the wheel and the sizes: after a key or a
// drag the caret's row is among the rows shown and its column within the
// client width; both bars stay within their ranges and show the state.
TEST(CaretList, TheCaretStaysInViewAndTheBarsShowTheScrollState) {
    std::mt19937 random(101);
    for (bool header : {false, true}) {
        CaretList list;
        list.geometry.setCharWidth(7);
        list.geometry.setItemHeight(16);
        if (header) list.geometry.setSections({50, 35, 120, 300, 200});
        list.geometry.setHorzScrollRange(header ? 705 : 900);
        list.setItemCount(200);
        for (int step = 0; step < 2000; ++step) {
            const int n = static_cast<int>(random() % 1000);
            bool follows = true;
            switch (random() % 5) {
                case 0: list.key(static_cast<CaretList::Key>(n % 8), n % 3 == 0, n % 5 == 0); break;
                case 1: list.dragTo(n % 400 - 50, n % 300 - 40, list.scrollX()); break;
                case 2:
                    list.geometry.setClient(100 + n % 500, 40 + n % 300);
                    list.setScrollX(list.scrollX());
                    follows = false;
                    break;
                case 3: list.wheel(n % 2 ? 120 : -120, 1 + n % 5); follows = false; break;
                default: list.pressLeft(n % 300, n % 200, list.scrollX()); follows = false; break;
            }
            if (follows) list.followCaret();
            SCOPED_TRACE("header " + std::to_string(header) + ", step " + std::to_string(step));
            for (const ScrollBarState& bar : {list.verticalBar(), list.horizontalBar()}) {
                ASSERT_GE(bar.pos, 0);
                ASSERT_LE(bar.pos, std::max(bar.max, list.topRow()));
            }
            ASSERT_EQ(list.verticalBar().pos, list.topRow());
            ASSERT_EQ(list.horizontalBar().pos, list.scrollX());
            if (!follows) continue;
            const int v = std::max(1, list.geometry.visibleRows());
            ASSERT_GE(list.caretRow(), list.topRow());
            ASSERT_LT(list.caretRow(), list.topRow() + v);
            const int x = list.geometry.ColumnToX(list.caretColumn());
            const int room = std::max(0, list.geometry.clientWidth() - list.geometry.charWidth());
            if (x <= list.horizontalBar().max + room) {
                ASSERT_GE(x, list.scrollX());
                ASSERT_LE(x, list.scrollX() + room);
            }
        }
    }
}

// The paint list of a header box: each row's cells in the sections, the
// selection's part of each cell (the text margin included), the caret.
TEST(CaretList, ThePaintListOfRowsCellsSelectionAndCaret) {
    struct Cells final : CaretCellSource {
        std::string GetItemText(int row) const override { return "row " + std::to_string(row); }
        std::string GetCellText(int row, int section) const override {
            return std::to_string(row) + "." + std::to_string(section);
        }
        std::uint32_t GetCellColor(int row, int) const override { return 0x100 * static_cast<unsigned>(row); }
    } cells;
    CaretList list;
    list.geometry.setCharWidth(7);
    list.geometry.setSections({50, 0, 35, 70});
    list.geometry.setHorzScrollRange(155);
    list.geometry.setClient(300, 64);
    list.setItemCount(5);
    list.selection.set({9, 3}, {2, 1});
    list.setCaretRow(2);
    list.setCaretColumn(3);
    using Span = std::optional<std::pair<int, int>>;
    const Span none;
    const auto span = [](int from, int to) { return Span(std::make_pair(from, to)); };
    // Row by row: the selected part of the sections 0, 2 and 3 (1 is 0 wide).
    const Span expected[5][3] = {{none, none, none},
                                 {span(16, 50), span(50, 85), span(85, 155)},
                                 {span(2, 50), span(50, 85), span(85, 155)},
                                 {span(2, 50), span(50, 66), none},
                                 {none, none, none}};
    const CaretPaint paint = paintList(list, cells, 2, true);
    ASSERT_EQ(paint.rows.size(), 5u);
    for (int r = 0; r < 5; ++r) {
        const CaretRowPaint& row = paint.rows[static_cast<std::size_t>(r)];
        EXPECT_EQ(row.top, r * 16);
        ASSERT_EQ(row.cells.size(), 3u);
        const int sections[3] = {0, 2, 3}, lefts[3] = {0, 50, 85}, widths[3] = {50, 35, 70};
        for (int c = 0; c < 3; ++c) {
            const CaretCellPaint& cell = row.cells[static_cast<std::size_t>(c)];
            SCOPED_TRACE(std::to_string(r) + "/" + std::to_string(c));
            EXPECT_EQ(cell.section, sections[c]);
            EXPECT_EQ(cell.left, lefts[c]);
            EXPECT_EQ(cell.width, widths[c]);
            EXPECT_EQ(cell.textLeft, lefts[c] + 2);
            EXPECT_EQ(cell.text, std::to_string(r) + "." + std::to_string(sections[c]));
            EXPECT_EQ(cell.back, 0x100u * static_cast<unsigned>(r));
            EXPECT_EQ(cell.selected, expected[r][c]);
        }
    }
    EXPECT_EQ(paint.caret, (std::array<int, 4>{23, 32, 2, 16}));
    EXPECT_FALSE(paintList(list, cells, 2, false).caret);
    // Scrolled down by two rows: the caret row is the first.
    list.setTopRow(2);
    EXPECT_EQ(paintList(list, cells, 2, true).rows.front().row, 2);
    EXPECT_EQ(paintList(list, cells, 2, true).caret, (std::array<int, 4>{23, 0, 2, 16}));
}

}  // namespace
}  // namespace tarvex::ui
