#include "ui/model/trace_view.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "emulator/validator.hpp"
#include "ui/model/frame_pattern.hpp"
#include "ui/model/guarded.hpp"
#include "ui/model/trace_dialogs.hpp"
#include "ui/model/trace_window.hpp"

namespace tarvex::ui {

void TraceViewModel::key(CaretList::Key key, bool shift, bool ctrl) {
    TraceBoxModel& box = window_.box();
    bool used = false;
    guarded([&] {
        using K = CaretList::Key;
        switch (key) {
            case K::PageUp: box.pageUp(ctrl); break;
            case K::PageDown: box.pageDown(ctrl); break;
            case K::Up: used = !shift && box.lineUp(); break;
            case K::Down: used = !shift && box.lineDown(); break;
            default: break;
        }
        if (!used) box.list().key(key, shift, ctrl);
        box.setCaretRow(box.caretRow());
    });
}

bool TraceViewModel::functionKey(int number, TraceWindowForms& forms) {
    const std::string name = "F" + std::to_string(number);
    if (number == 1) {
        guarded([&] { window_.help(); });
        return true;
    }
    const TraceMenuItem* item = TraceWindowModel::menuItemOfKey(name);
    if (!item) return false;
    if (window_.control(item->name).enabled) menu(item->name, forms);
    return true;
}

void TraceViewModel::wheel(int delta, int linesPerNotch) {
    wheelRest_ += delta;
    const int notches = wheelRest_ / 120;
    if (notches == 0) return;
    wheelRest_ -= notches * 120;
    const int lines = std::abs(notches) * std::clamp(linesPerNotch, 1, 1000);
    TraceBoxModel& box = window_.box();
    guarded([&] {
        if (notches > 0)
            box.scrollUp(lines);
        else
            box.scrollDown(lines);
    });
}

void TraceViewModel::scroll(TraceScroll action, int position) {
    TraceBoxModel& box = window_.box();
    if (action == TraceScroll::Track) {
        // The thumb moves alone while dragged; the trace follows where it is
        // let go.
        track_ = std::clamp(position, 0, box.scrollMaximum());
        return;
    }
    track_.reset();
    guarded([&] {
        switch (action) {
            case TraceScroll::LineUp: box.scrollUp(1); break;
            case TraceScroll::LineDown: box.scrollDown(1); break;
            case TraceScroll::PageUp: box.scrollUp(box.visibleRows()); break;
            case TraceScroll::PageDown: box.scrollDown(box.visibleRows()); break;
            case TraceScroll::Bottom: box.goToEnd(); break;
            case TraceScroll::Top: position = 0; [[fallthrough]];
            case TraceScroll::Release: {
                // The frame let go at is the caret's: the bar stays there.
                const auto frame = static_cast<std::uint32_t>(std::clamp(position, 0, box.scrollMaximum()));
                box.showFrame(frame);
                if (box.rowCount() > 0) box.setCaretRow(box.rowOfFrame(frame));
                break;
            }
            case TraceScroll::Track: break;
        }
    });
}

void TraceViewModel::resized(int visibleRows) {
    TraceBoxModel& box = window_.box();
    box.list().geometry.setVisibleRows(visibleRows);
    guarded([&] {
        box.setVisibleRows(visibleRows);
        if (!std::exchange(sized_, true)) box.goToEnd();
    });
}

void TraceViewModel::caretPlaced() {
    TraceBoxModel& box = window_.box();
    guarded([&] { box.setCaretRow(box.caretRow()); });
}

void TraceViewModel::drag(int x, int y, int scrollX) {
    TraceBoxModel& box = window_.box();
    box.list().dragTo(x, y, scrollX);
    guarded([&] { box.setCaretRow(box.caretRow()); });
}

void TraceViewModel::doubleClick() {
    guarded([&] { window_.doubleClick(); });
    window_.box().list().releaseLeft();
}

void TraceViewModel::menu(const std::string& name, TraceWindowForms& forms) {
    guarded([&] {
        CaretSelection& selection = window_.box().list().selection;
        std::vector<int> rows;
        // The selected lines the window shows: those scrolled out are
        // beyond its rows.
        if (selection.shown())
            for (int r = std::max(0, selection.start().row);
                 r <= std::min(selection.end().row, window_.box().rowCount() - 1); ++r)
                rows.push_back(r);
        const TraceMenuRun run = window_.runItem(name, rows);
        if (run == TraceMenuRun::SelectionUsed) selection.hide();
        if (run == TraceMenuRun::Dialog) runForm(name, forms);
    });
}

void TraceViewModel::runForm(const std::string& name, TraceWindowForms& forms) {
    TraceWindowModel& m = window_;
    const TraceMenuItem* item = TraceWindowModel::menuItem(name);
    switch (item ? item->form : TraceMenuItem::NoForm) {
        case TraceMenuItem::SearchForm:
        case TraceMenuItem::FilterForm: {
            TVokWinValidator validator(m.context().symbols, m.context().lines, nullptr, nullptr);
            FramePatternModel model(m.store(), validator);
            model.setFiltern(item->form == TraceMenuItem::FilterForm);
            if (!forms.frameSearch(model)) return;
            if (model.filtern())
                m.setTimeFilter(model.pattern(), model.emptyPattern());
            else
                m.search(model.pattern(), model.emptyPattern());
            return;
        }
        case TraceMenuItem::GotoForm: {
            GotoModel model(m.store());
            model.setAufruf(saTrace);
            if (forms.gotoFrame(model)) m.goToFrame(model.target());
            return;
        }
        case TraceMenuItem::ColumnsForm: {
            TraceColumnsModel model(m.store(), m.darstellung());
            const auto shown = m.columnsShown();
            for (int c = 0; c < kTraceColumns; ++c) model.setColumn(c, shown[static_cast<std::size_t>(c)]);
            if (!forms.columns(model)) return;
            std::array<bool, kTraceColumns> now{};
            for (int c = 0; c < kTraceColumns; ++c) now[static_cast<std::size_t>(c)] = model.column(c);
            m.applyColumns(now);
            return;
        }
        case TraceMenuItem::NoForm: return;
    }
}

ScrollBarState TraceViewModel::bar() const {
    const TraceBoxModel& box = window_.box();
    ScrollBarState s;
    s.max = box.scrollMaximum();
    s.page = std::max(1, box.visibleRows());
    s.pos = track_ ? *track_ : std::max(0, box.currentFrame());
    return s;
}

}  // namespace tarvex::ui
