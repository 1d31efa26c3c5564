#include "ui/qt/caret_list.hpp"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

#include "ui/qt/colors.hpp"
#include "ui/qt/fixed_font.hpp"

namespace tarvex::ui::qt {

CaretListView::CaretListView(const CaretCellSource& source, QWidget* parent, CaretList* list)
    : QAbstractScrollArea(parent), source_(source), list_(list ? *list : ownList_) {
    setFont(fixedWidthFont());
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    list_.geometry.setItemHeight(fontMetrics().height());
    updateGeometryModel();
}

void CaretListView::setHeaderLink(QHeaderView* header) {
    header_ = header;
    if (header_)
        connect(header_, &QHeaderView::sectionResized, this, [this] {
            updateGeometryModel();
            viewport()->update();
        });
    updateGeometryModel();
}

void CaretListView::setItemCount(int count) {
    if (count == list_.geometry.itemCount()) return;
    list_.setItemCount(count);
    updateScrollBars();
    viewport()->update();
}

void CaretListView::setMitCaret(bool on) {
    mitCaret_ = on;
    list_.selection.setWithCaret(on);
    viewport()->setCursor(on ? Qt::IBeamCursor : Qt::ArrowCursor);
    viewport()->update();
}

int CaretListView::scrollX() const { return list_.scrollX(); }

void CaretListView::updateGeometryModel() {
    auto& g = list_.geometry;
    g.setCharWidth(fontMetrics().horizontalAdvance('x'));
    std::vector<int> sections;
    if (header_)
        for (int i = 0; i < header_->count(); ++i) sections.push_back(header_->sectionSize(i));
    g.setSections(std::move(sections));
    if (g.hasHeader()) g.setHorzScrollRange(g.headerWidth());
    g.setClient(viewport()->width(), viewport()->height());
    g.setVScrollBarWidth(verticalScrollBar()->sizeHint().width());
    updateScrollBars();
}

// The bars show the list's scroll state; moving one moves the state
// (scrollContentsBy).
void CaretListView::updateScrollBars() {
    const auto apply = [](QScrollBar* bar, const ScrollBarState& s) {
        bar->setRange(0, s.max);
        bar->setPageStep(s.page);
        bar->setValue(s.pos);
    };
    apply(verticalScrollBar(), list_.verticalBar());
    apply(horizontalScrollBar(), list_.horizontalBar());
}

void CaretListView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateGeometryModel();
}

void CaretListView::scrollContentsBy(int, int) {
    list_.setTopRow(verticalScrollBar()->value());
    list_.setScrollX(horizontalScrollBar()->value());
    if (header_) header_->setOffset(scrollX());
    viewport()->update();
}

void CaretListView::followCaret() {
    list_.followCaret();
    updateScrollBars();
    viewport()->update();
}

void CaretListView::wheelEvent(QWheelEvent* event) {
    list_.wheel(event->angleDelta().y(), QApplication::wheelScrollLines());
    updateScrollBars();
    event->accept();
}

void CaretListView::keyPressEvent(QKeyEvent* event) {
    using K = CaretList::Key;
    K k;
    switch (event->key()) {
        case Qt::Key_Left: k = K::Left; break;
        case Qt::Key_Right: k = K::Right; break;
        case Qt::Key_Up: k = K::Up; break;
        case Qt::Key_Down: k = K::Down; break;
        case Qt::Key_PageUp: k = K::PageUp; break;
        case Qt::Key_PageDown: k = K::PageDown; break;
        case Qt::Key_Home: k = K::Home; break;
        case Qt::Key_End: k = K::End; break;
        default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    list_.key(k, event->modifiers() & Qt::ShiftModifier, event->modifiers() & Qt::ControlModifier);
    followCaret();
}

void CaretListView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        list_.pressLeft(p.x() - OffsetX, p.y(), scrollX());
    else if (event->button() == Qt::RightButton)
        list_.pressRight(p.x() - OffsetX, p.y(), scrollX());
    viewport()->update();
}

void CaretListView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPoint p = event->position().toPoint();
    list_.dragTo(p.x() - OffsetX, p.y(), scrollX());
    followCaret();
}

void CaretListView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) list_.releaseLeft();
    viewport()->update();
}

void CaretListView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QPalette& pal = palette();
    painter.fillRect(viewport()->rect(), pal.color(QPalette::Base));
    painter.translate(-scrollX(), 0);
    const CaretPaint paint = paintList(list_, source_, OffsetX, mitCaret_ && hasFocus());
    const int ascent = fontMetrics().ascent();
    for (const CaretRowPaint& row : paint.rows)
        for (const CaretCellPaint& c : row.cells) {
            const QRect cell(c.left, row.top, c.width, paint.height);
            const QString text = QString::fromStdString(c.text);
            // The text in the cell's colours, and again in the highlight's
            // clipped to the selection.
            painter.setClipRect(cell);
            painter.fillRect(cell, c.ownColours ? fromColorRef(c.back) : pal.color(QPalette::Base));
            painter.setPen(c.ownColours ? fromColorRef(c.fore) : pal.color(QPalette::Text));
            painter.drawText(QPoint(c.textLeft, row.top + ascent), text);
            if (c.selected) {
                const QRect sel(c.selected->first, row.top, c.selected->second - c.selected->first, paint.height);
                painter.setClipRect(sel);
                painter.fillRect(sel, pal.color(QPalette::Highlight));
                painter.setPen(pal.color(QPalette::HighlightedText));
                painter.drawText(QPoint(c.textLeft, row.top + ascent), text);
            }
            painter.setClipRect(cell);
            if (c.section >= 0) drawCellExtras(painter, row.row, c.section, cell, c.selected.has_value());
            painter.setClipping(false);
        }
    if (const auto& r = paint.caret) painter.fillRect(QRect((*r)[0], (*r)[1], (*r)[2], (*r)[3]), pal.color(QPalette::Text));
}

}  // namespace tarvex::ui::qt
