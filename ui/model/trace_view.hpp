#pragma once
// The trace window's view as one state machine: every input the window gets
// (a key, a wheel notch, a scroll bar action, a new size, the mouse's caret,
// a menu command) comes in here, and the rows, the one caret and the scroll
// bar's state go out. A toolkit's window only translates its events into
// these calls and draws what the model holds.
#include <optional>
#include <string>

#include "ui/model/caret_list.hpp"

namespace tarvex::ui {

class TraceWindowModel;
class FramePatternModel;
class GotoModel;
class TraceColumnsModel;

// The trace's scroll bar is over the frame indices (ScrollBarState): 0..the
// last frame, a page of the visible rows.

// What the scroll bar asks: a line or a page either way, the start or the
// end, the thumb dragged to a frame (Track) and let go there (Release).
enum class TraceScroll { LineUp, LineDown, PageUp, PageDown, Top, Bottom, Track, Release };

// The dialogs of the window's menu, each modal over the window; true for OK.
// Each toolkit's window implements it over its own forms.
class TraceWindowForms {
public:
    virtual ~TraceWindowForms() = default;
    // "&Search..." and "Time &Filter..." (the model's filtern() says which).
    virtual bool frameSearch(FramePatternModel& model) = 0;
    // "Go to...": a frame index, without a bank group.
    virtual bool gotoFrame(GotoModel& model) = 0;
    virtual bool columns(TraceColumnsModel& model) = 0;
};

class TraceViewModel {
public:
    explicit TraceViewModel(TraceWindowModel& window) : window_(window) {}

    // The list's keys: Page Up and Page Down scroll the trace by a page and
    // then move the caret as the list does, so a row stays selected; Up on
    // the first row and Down on the last scroll a line; the rest is the
    // list's own.
    void key(CaretList::Key key, bool shift, bool ctrl);
    // F1 asks the window's help; a key a menu item names runs that item when
    // it is enabled. False for any other key.
    bool functionKey(int number, TraceWindowForms& forms);
    // In 120ths of a notch: parts of a notch add up; each notch scrolls the
    // trace by the lines the system gives.
    void wheel(int delta, int linesPerNotch);
    // `position`: the thumb's frame for Track and Release.
    void scroll(TraceScroll action, int position = 0);
    // The list shows this many whole rows now; the selected line keeps its
    // frame. The first size a window gets is its real one: the window that
    // opened at the end goes there again, the newest line selected.
    void resized(int visibleRows);
    // The mouse placed the list's caret: the context follows it.
    void caretPlaced();
    // The mouse dragged over the rows: the caret and the selection follow
    // it, and so does everything that follows the caret (the context, the
    // bar, the status, a search again), at once.
    void drag(int x, int y, int scrollX);
    void doubleClick();
    // A menu item by its name; one with a dialog opens it through `forms`.
    void menu(const std::string& name, TraceWindowForms& forms);

    // While the thumb is dragged it stands where it is; otherwise on the
    // caret's frame, or the last frame with no row selected.
    ScrollBarState bar() const;
    bool dragging() const { return track_.has_value(); }

private:
    void runForm(const std::string& name, TraceWindowForms& forms);

    TraceWindowModel& window_;
    int wheelRest_ = 0;
    std::optional<int> track_;
    bool sized_ = false;
};

}  // namespace tarvex::ui
