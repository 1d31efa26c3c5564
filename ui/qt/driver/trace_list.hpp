#pragma once
// The trace window's two lists: the trace list, a caret list over the box's
// rows whose caret is the box's own, and the context list of source lines.
// Both draw what the box gives; their input goes to the window's view
// model.
#include <QListWidget>

#include "ui/model/trace_window.hpp"
#include "ui/qt/caret_list.hpp"

namespace tarvex::ui::qt {

class TraceWindow;

class TraceBoxView final : public CaretListView {
public:
    TraceBoxView(TraceWindow& window, TraceBoxModel& box, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void drawCellExtras(QPainter& painter, int row, int section, const QRect& cell, bool selected) override;

private:
    TraceWindow& window_;
    TraceBoxModel& box_;
};

// One row per source line of the context module, as the box gives it.
class ContextListView final : public QListWidget {
public:
    ContextListView(const TraceBoxModel& box, QWidget* parent);
    // Fills the rows again when the box's context changed.
    void refresh();

private:
    const TraceBoxModel& box_;
    unsigned generation_ = ~0u;
};

// Draws the runs of a text from x on, in the colours given (the control's
// font colour for its role), clipped to `clip`.
void drawRuns(QPainter& painter, const std::vector<TextRun>& runs, int x, const QRect& clip, const QColor& font);

}  // namespace tarvex::ui::qt
