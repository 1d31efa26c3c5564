#include "ui/qt/driver/trace_list.hpp"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QWheelEvent>
#include <map>

#include "ui/qt/colors.hpp"
#include "ui/qt/driver/trace_window.hpp"
#include "ui/qt/fixed_font.hpp"

namespace tarvex::ui::qt {

namespace {

constexpr int kContextRowHeight = 16;

QColor colourOf(TraceColour c, const QPalette& palette) {
    switch (c.role) {
        case TraceColour::Rgb: return fromColorRef(c.rgb);
        case TraceColour::Control: return palette.color(QPalette::Light);
        case TraceColour::Window: return palette.color(QPalette::Base);
        case TraceColour::Font: return palette.color(QPalette::Text);
    }
    return {};
}

// A row of the context list: the box's contextRow.
class ContextLineDelegate final : public QStyledItemDelegate {
public:
    ContextLineDelegate(const TraceBoxModel& box, QObject* parent) : QStyledItemDelegate(parent), box_(box) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kContextRowHeight};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const TraceContextRow row = box_.contextRow(index.row());
        p->save();
        const QRect r = option.rect;
        const QRect cell(r.left(), r.top(), kContextRowHeight, r.height());
        p->fillRect(cell, colourOf(row.stateCell, option.palette));
        if (row.range != TraceContextLine::NoCode) {
            const QRect mark = cell.adjusted(3, 3, -4, -4);
            p->setPen(Qt::black);
            p->drawRect(mark);
            const int top = row.range == TraceContextLine::Inside ? mark.top() + 1 : mark.top() + mark.height() / 2;
            if (row.range != TraceContextLine::Outside) p->fillRect(QRect(mark.left() + 1, top, mark.width(), mark.bottom() - top + 1), Qt::black);
        }
        const int numberWidth = QFontMetrics(option.font).horizontalAdvance(QString(static_cast<int>(row.number.size()), '0')) + 4;
        const QRect number(cell.right() + 1, r.top(), numberWidth, r.height());
        p->fillRect(number, option.palette.color(QPalette::Light));
        p->setFont(option.font);
        p->setPen(fromColorRef(0x808080));
        p->drawText(number.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(row.number));
        const QRect text(number.right() + 1, r.top(), r.right() - number.right(), r.height());
        p->fillRect(text, fromColorRef(row.back));
        drawRuns(*p, row.text, text.left() + 3, text, option.palette.color(QPalette::Text));
        p->restore();
    }

private:
    const TraceBoxModel& box_;
};

}  // namespace

void drawRuns(QPainter& painter, const std::vector<TextRun>& runs, int x, const QRect& clip, const QColor& font) {
    const QFontMetrics metrics(painter.font());
    painter.setClipRect(clip);
    for (const TextRun& run : runs) {
        const QString s = QString::fromStdString(run.text);
        painter.setPen(run.colour.role == TraceColour::Rgb ? fromColorRef(run.colour.rgb) : font);
        painter.drawText(QPoint(x, clip.top() + (clip.height() - metrics.height()) / 2 + metrics.ascent()), s);
        x += metrics.horizontalAdvance(s);
    }
}

// ---- Trace list

TraceBoxView::TraceBoxView(TraceWindow& window, TraceBoxModel& box, QWidget* parent)
    : CaretListView(box, parent, &box.list()), window_(window), box_(box) {
    setMitCaret(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TraceBoxView::keyPressEvent(QKeyEvent* event) {
    using K = CaretList::Key;
    static const std::map<int, K> keys{{Qt::Key_Left, K::Left},     {Qt::Key_Right, K::Right},
                                       {Qt::Key_Up, K::Up},         {Qt::Key_Down, K::Down},
                                       {Qt::Key_PageUp, K::PageUp}, {Qt::Key_PageDown, K::PageDown},
                                       {Qt::Key_Home, K::Home},     {Qt::Key_End, K::End}};
    const auto k = keys.find(event->key());
    // The window's keys (F1) reach the window.
    if (k == keys.end()) return event->ignore();
    window_.model().view().key(k->second, event->modifiers() & Qt::ShiftModifier,
                               event->modifiers() & Qt::ControlModifier);
    followCaret();
    window_.rowsChanged();
}

void TraceBoxView::mousePressEvent(QMouseEvent* event) {
    CaretListView::mousePressEvent(event);
    window_.model().view().caretPlaced();
    window_.rowsChanged();
}

void TraceBoxView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPoint p = event->position().toPoint();
    window_.model().view().drag(p.x() - OffsetX, p.y(), scrollX());
    followCaret();
    window_.rowsChanged();
}

void TraceBoxView::mouseDoubleClickEvent(QMouseEvent*) {
    window_.model().view().doubleClick();
    window_.rowsChanged();
}

void TraceBoxView::resizeEvent(QResizeEvent* event) {
    CaretListView::resizeEvent(event);
    // Rows are made before painting, never while painting.
    window_.model().view().resized(list().geometry.visibleRows());
    window_.rowsChanged();
}

void TraceBoxView::wheelEvent(QWheelEvent* event) {
    window_.wheel(event->angleDelta().y());
    event->accept();
}

void TraceBoxView::contextMenuEvent(QContextMenuEvent* event) {
    window_.refresh();
    window_.popupMenu().popup(event->globalPos());
}

void TraceBoxView::drawCellExtras(QPainter& painter, int row, int section, const QRect& cell, bool selected) {
    const TraceCellExtras extras = box_.cellExtras(row, section);
    if (!extras.framedMark.empty()) {
        // From three pixels below the row's top to two above its bottom.
        const int width = fontMetrics().horizontalAdvance(QString::fromStdString(extras.framedMark)) + 2 * OffsetX;
        painter.setPen(fromColorRef(extras.frameColour));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(cell.left(), cell.top() + 3, width, cell.height() - 5).adjusted(0, 0, -1, -1));
    } else if (!extras.runs.empty() && !selected) {
        painter.fillRect(cell, fromColorRef(box_.GetCellColor(row, section)));
        drawRuns(painter, extras.runs, cell.left() + OffsetX, cell, palette().color(QPalette::Text));
    }
}

// ---- Context list

ContextListView::ContextListView(const TraceBoxModel& box, QWidget* parent) : QListWidget(parent), box_(box) {
    setUniformItemSizes(true);
    setFont(fixedWidthFont());
    setItemDelegate(new ContextLineDelegate(box_, this));
}

void ContextListView::refresh() {
    if (box_.contextGeneration() == generation_) return;
    generation_ = box_.contextGeneration();
    clear();
    for (int i = 0; i < static_cast<int>(box_.contextLines().size()); ++i) {
        const TraceContextRow row = box_.contextRow(i);
        auto* line = new QListWidgetItem(QString::fromStdString(box_.contextLines()[static_cast<std::size_t>(i)].text), this);
        line->setBackground(fromColorRef(row.back));
    }
    if (count() > 0) scrollToItem(item(box_.contextTopLine()), QAbstractItemView::PositionAtTop);
}

}  // namespace tarvex::ui::qt
