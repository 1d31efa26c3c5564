#include "ui/qt/driver/trace_window.hpp"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QVBoxLayout>
#include <map>

// The trace window's frame: its children built and laid out, the popup
// menu built from the model's rows, the header's sections, the context
// list's place beside the splitter and the status panels in the model's
// styles.
namespace tarvex::ui::qt {

void TraceWindow::buildFrame() {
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
}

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

void TraceWindow::applyHeader() {
    applyingHeader_ = true;
    for (int c = 0; c < kTraceColumns; ++c) {
        columns_->setHeaderData(c, Qt::Horizontal, QString::fromStdString(model_->headerTitle(c)));
        header_->resizeSection(c, model_->widths()[static_cast<std::size_t>(c)]);
    }
    applyingHeader_ = false;
}

void TraceWindow::refreshFrame() {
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

}  // namespace tarvex::ui::qt
