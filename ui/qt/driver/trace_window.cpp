#include "ui/qt/driver/trace_window.hpp"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <map>

#include "ui/model/guarded.hpp"

namespace tarvex::ui {

// ---- Window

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

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The trace area with its scroll bar left of the splitter, the context
    // list right of it; with the context hidden the area fills the window.
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName("Splitter1");
    splitter_->setChildrenCollapsible(false);
    auto* left = new QWidget(splitter_);
    auto* row = new QHBoxLayout(left);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* area = new QWidget(left);
    area->setObjectName("ScrollBox1");
    auto* areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->setSpacing(0);
    header_ = new QHeaderView(Qt::Horizontal, area);
    header_->setObjectName("Header");
    columns_ = new QStandardItemModel(0, kTraceColumns, header_);
    header_->setModel(columns_);
    header_->setSectionResizeMode(QHeaderView::Interactive);
    header_->setMinimumSectionSize(0);
    header_->setStretchLastSection(false);
    header_->setFixedHeight(header_->sizeHint().height());
    box_ = new TraceBoxView(*this, model_->box(), area);
    box_->setObjectName("TraceBox");
    areaLayout->addWidget(header_);
    areaLayout->addWidget(box_, 1);
    row->addWidget(area, 1);
    context_ = new ContextListView(model_->box(), splitter_);
    context_->setObjectName("ContextBox");
    context_->hide();
    scroll_ = new QScrollBar(Qt::Vertical, left);
    scroll_->setObjectName("VScrollBar");
    scroll_->setSingleStep(1);
    row->addWidget(scroll_);
    splitter_->addWidget(left);
    splitter_->addWidget(context_);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    outer->addWidget(splitter_, 1);
    status_ = new QStatusBar(this);
    status_->setObjectName("StatusBar");
    status_->setSizeGripEnabled(false);
    const int widths[4] = {65, 70, 100, 75};
    for (int i = 0; i < 4; ++i) {
        panels_[i] = new QLabel(status_);
        panels_[i]->setObjectName(QString("StatusPanel%1").arg(i));
        panels_[i]->setMinimumWidth(widths[i]);
        panels_[i]->setAutoFillBackground(true);
        status_->addWidget(panels_[i]);
    }
    outer->addWidget(status_);
    box_->setHeaderLink(header_);
    connect(header_, &QHeaderView::sectionResized, this, [this](int index, int, int size) {
        if (!applyingHeader_) model_->setWidth(index, size);
    });
    connect(scroll_, &QScrollBar::actionTriggered, this, [this](int action) { onScrollAction(action); });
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

void TraceWindow::buildMenu() {
    menu_ = new QMenu(this);
    menu_->setObjectName("aPopupMenu");
    std::map<std::string, QMenu*> menus{{"", menu_}};
    std::map<std::string, QActionGroup*> groups;
    for (const TraceMenuItem& item : TraceWindowModel::menuItems()) {
        QMenu* into = menus.at(item.parent);
        if (item.kind == TraceMenuItem::Separator) {
            into->addSeparator()->setObjectName(item.name);
        } else if (item.kind == TraceMenuItem::Submenu) {
            auto* sub = into->addMenu(QString());
            sub->menuAction()->setObjectName(item.name);
            if (std::string(item.name) == "cmPopDarstellung") sub->setObjectName("cmPopDarstellungMenu");
            sub->installEventFilter(this);
            menus[item.name] = sub;
        } else {
            auto* a = into->addAction(QString());
            a->setObjectName(item.name);
            a->setCheckable(item.checkable);
            if (item.radio) {
                QActionGroup*& group = groups[item.parent];
                if (!group) group = new QActionGroup(into);
                group->addAction(a);
            }
            if (*item.key) {
                a->setShortcut(QKeySequence(QString::fromLatin1(item.key)));
                // The window's own short cuts (F3, F5) work without the menu open.
                addAction(a);
            }
            connect(a, &QAction::triggered, this, [this, n = std::string(item.name)] { runItem(n); });
        }
    }
    menu_->installEventFilter(this);
}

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

void TraceWindow::applyHeader() {
    applyingHeader_ = true;
    for (int c = 0; c < kTraceColumns; ++c) {
        columns_->setHeaderData(c, Qt::Horizontal, QString::fromStdString(model_->headerTitle(c)));
        header_->resizeSection(c, model_->widths()[static_cast<std::size_t>(c)]);
    }
    applyingHeader_ = false;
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
    for (auto* a : findChildren<QAction*>()) {
        const std::string name = a->objectName().toStdString();
        if (name.empty() || !model_->controls().count(name)) continue;
        const auto& c = model_->control(name);
        a->setText(QString::fromStdString(c.text));
        a->setEnabled(c.enabled);
        a->setVisible(c.visible);
        if (a->isCheckable()) a->setChecked(c.checked);
    }
    applyHeader();
    if (context_->isVisibleTo(this) != model_->contextShown()) {
        context_->setVisible(model_->contextShown());
        if (model_->contextShown()) {
            // The trace keeps the columns up to the address; the context
            // list takes the rest.
            int columns = scroll_->sizeHint().width() + 2;
            for (int c = 0; c <= 6; ++c) columns += model_->widths()[static_cast<std::size_t>(c)];
            const int total = std::max(splitter_->width(), width());
            splitter_->setSizes({columns, std::max(total - columns, 100)});
        }
    }
    context_->refresh();
    for (int i = 0; i < 4; ++i) {
        const std::string text = model_->panelText(i);
        QPalette p = panels_[i]->palette();
        switch (TraceWindowModel::panelStyle(text)) {
        case TraceWindowModel::PanelStyle::OnWhite:
            p.setColor(QPalette::Window, Qt::white);
            p.setColor(QPalette::WindowText, Qt::black);
            break;
        case TraceWindowModel::PanelStyle::WhiteOnRed:
            p.setColor(QPalette::Window, Qt::red);
            p.setColor(QPalette::WindowText, Qt::white);
            break;
        case TraceWindowModel::PanelStyle::Plain: p = status_->palette(); break;
        }
        panels_[i]->setPalette(p);
        panels_[i]->setText(QString::fromStdString(text));
    }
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

}  // namespace tarvex::ui
