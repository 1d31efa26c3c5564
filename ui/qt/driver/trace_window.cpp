#include "ui/qt/driver/trace_window.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QWheelEvent>
#include <map>

#include "ui/model/guarded.hpp"

namespace tarvex::ui::qt {

TraceWindow::TraceWindow(std::unique_ptr<TraceWindowModel> model, platform::SettingsStore& store, QWidget* parent,
                         std::unique_ptr<ReadingTraceDialog> reading)
    : QWidget(parent, Qt::Window), model_(std::move(model)), store_(store) {
    setObjectName("TTraceForm");
    resize(900, 420);
    if (auto g = model_->storedGeometry()) {
        if (g->width > 100 && g->height > 80) resize(g->width, g->height);
        // The stored corner only where a screen shows it (a monitor may have
        // gone since).
        for (const auto* screen : QGuiApplication::screens())
            if (screen->availableGeometry().contains(g->left, g->top)) {
                move(g->left, g->top);
                break;
            }
    }

    buildFrame();
    connect(header_, &QHeaderView::sectionResized, this, [this](int index, int, int size) {
        if (!applyingHeader_) model_->setWidth(index, size);
    });
    connect(scroll_, &QScrollBar::actionTriggered, this, [this](int action) { onScrollAction(action); });
    // A value set outside an action (the bar's own "Scroll here") is a
    // thumb let go there; an action's value is the bar's, set blocked.
    connect(scroll_, &QScrollBar::valueChanged, this, [this](int value) {
        if (scroll_->isSliderDown()) return;
        model_->view().scroll(TraceScroll::Release, value);
        rowsChanged();
    });
    scroll_->installEventFilter(this);
    connect(scroll_, &QScrollBar::sliderReleased, this, [this] {
        model_->view().scroll(TraceScroll::Release, scroll_->sliderPosition());
        rowsChanged();
        box_->setFocus();
    });
    buildMenu();
    setContextMenuPolicy(Qt::DefaultContextMenu);
    if (reading) {
        // A child from now on: it goes with the window, after the model.
        reading_ = reading.release();
        reading_->setParent(this, reading_->windowFlags());
        model_->box().setReadingDialog(reading_);
    } else if (model_->box().wantsReadingDialog()) {
        reading_ = new ReadingTraceDialog(this);
        model_->box().setReadingDialog(reading_);
    }
    model_->onChanged([this] { refresh(); });
    applyHeader();
    refresh();
}

TraceWindow::~TraceWindow() { model_->onChanged({}); }

void TraceWindow::wheel(int angleDelta) {
    model_->view().wheel(angleDelta, QApplication::wheelScrollLines());
    rowsChanged();
}

bool TraceWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && watched == scroll_) {
        wheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
        return true;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        if (auto* m = qobject_cast<QMenu*>(watched)) {
            const QAction* item = m->activeAction();
            // A submenu's own item has no help of its own: the window's.
            const std::string name = item ? item->objectName().toStdString() : std::string();
            guarded([&] { model_->help(name); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TraceWindow::keyPressEvent(QKeyEvent* event) {
    // The menu's own short cuts (F3, F5) are its actions'.
    if (event->key() >= Qt::Key_F1 && event->key() <= Qt::Key_F12 &&
        model_->view().functionKey(event->key() - Qt::Key_F1 + 1, *this)) {
        rowsChanged();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TraceWindow::runItem(const std::string& name) {
    model_->view().menu(name, *this);
    rowsChanged();
}

bool TraceWindow::frameSearch(FramePatternModel& model) {
    FrameSearchDialog d(model, store_, this);
    return d.exec() == QDialog::Accepted;
}

bool TraceWindow::gotoFrame(GotoModel& model) {
    GotoDialog d(model, store_, this);
    return d.exec() == QDialog::Accepted;
}

bool TraceWindow::columns(TraceColumnsModel& model) {
    TraceColumnsDialog d(model, this);
    return d.exec() == QDialog::Accepted;
}

void TraceWindow::onScrollAction(int action) {
    static const std::map<int, TraceScroll> actions{
        {QAbstractSlider::SliderSingleStepAdd, TraceScroll::LineDown},
        {QAbstractSlider::SliderSingleStepSub, TraceScroll::LineUp},
        {QAbstractSlider::SliderPageStepAdd, TraceScroll::PageDown},
        {QAbstractSlider::SliderPageStepSub, TraceScroll::PageUp},
        {QAbstractSlider::SliderToMinimum, TraceScroll::Top},
        {QAbstractSlider::SliderToMaximum, TraceScroll::Bottom},
        {QAbstractSlider::SliderMove, TraceScroll::Track}};
    const auto a = actions.find(action);
    if (a == actions.end()) return;
    model_->view().scroll(a->second, scroll_->sliderPosition());
    rowsChanged();
    if (a->second != TraceScroll::Track) box_->setFocus();
}

void TraceWindow::rowsChanged() {
    box_->setItemCount(model_->box().rowCount());
    const ScrollBarState bar = model_->view().bar();
    const QSignalBlocker block(scroll_);
    scroll_->setRange(0, bar.max);
    scroll_->setPageStep(bar.page);
    scroll_->setValue(bar.pos);
    box_->viewport()->update();
    refresh();
}

void TraceWindow::refresh() {
    setWindowTitle(QString::fromStdString(model_->caption()));
    refreshFrame();
    context_->refresh();
}

void TraceWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        model_->activated(static_cast<std::uintptr_t>(winId()));
}

void TraceWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // After the opener took the window, so that the closing reaches what
    // the opener set up for it.
    if (model_->boardAbsent()) QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

void TraceWindow::closeEvent(QCloseEvent* event) {
    guarded([&] { model_->close({x(), y(), width(), height()}); });
    event->accept();
}

}  // namespace tarvex::ui::qt
