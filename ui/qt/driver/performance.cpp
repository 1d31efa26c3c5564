#include "ui/qt/driver/performance.hpp"

#include <QHeaderView>
#include <QPainter>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "ui/forms/performance_forms.hpp"

namespace tarvex::ui::qt {
namespace {

// What a cell adds to its text: the view's margins on both sides.
constexpr int kCellPadding = 12;
// The column of the percentages.
constexpr int kPercentColumn = 4;

// The frame count, the form's one edit, as a spin box.
QtFormEvents withFrameArrows(const PerfDefineModel& model, QtFormEvents events) {
    events.custom = [&model](const forms::Control& control, QWidget* parent) -> QWidget* {
        if (control.kind != forms::Kind::Edit) return nullptr;
        auto* frames = new QSpinBox(parent);
        frames->setRange(static_cast<int>(model.Settings().minFrames),
                         static_cast<int>(std::min<std::uint32_t>(model.Settings().maxFrames, 0x7FFFFFFF)));
        frames->setSingleStep(100);
        frames->setValue(static_cast<int>(model.Settings().frames));
        return frames;
    };
    return events;
}

// The share of the run as a red bar over the blank column.
class BarDelegate final : public QStyledItemDelegate {
public:
    BarDelegate(const PerfAnalyseModel& model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QRect bar = option.rect.adjusted(0, 1, 0, 0);
        bar.setWidth(model_.BarWidth(index.row(), option.rect.width()));
        if (bar.width() > 0) painter->fillRect(bar, QColor(255, 0, 0));
    }

private:
    const PerfAnalyseModel& model_;
};

}  // namespace

// ------------------------------------------------------------ definitions

PerformanceDefineDialog::PerformanceDefineDialog(PerfDefineModel& model, platform::SettingsStore& store,
                                                 QWidget* parent)
    : DialogBase(model, parent), model_(model),
      form_(*this, forms::performanceDefineForm(), model,
            withFrameArrows(model, model.events(dialogWindow(*this, form_))), store) {
    // The widths the list had when it was last closed (the form's one list).
    auto* list = findChild<QTreeWidget*>();
    for (int c = 0; c < list->columnCount(); ++c) list->header()->resizeSection(c, model_.ColumnWidth(c));
}

// --------------------------------------------------------------- analysis

PerformanceAnalyseDialog::PerformanceAnalyseDialog(PerfAnalyseModel& model, QWidget* parent)
    : DialogBase(model, parent), model_(model),
      form_(*this, forms::performanceAnalyseForm(), model, model.events(dialogWindow(*this, form_))),
      list_(findChild<QTreeWidget*>()) {
    list_->headerItem()->setTextAlignment(kPercentColumn, Qt::AlignRight | Qt::AlignVCenter);
    list_->setItemDelegateForColumn(kBarColumn, new BarDelegate(model_, list_));
    connect(&form_, &QtForm::refreshed, this, [this] { fitColumns(); });
    fitColumns();
}

void PerformanceAnalyseDialog::fitColumns() {
    const int rows = list_->topLevelItemCount();
    if (rows == fittedRows_) return;
    fittedRows_ = rows;
    for (int r = 0; r < rows; ++r)
        list_->topLevelItem(r)->setTextAlignment(kPercentColumn, Qt::AlignRight | Qt::AlignVCenter);
    std::vector<int> given, least;
    for (int c = 0; c < list_->columnCount(); ++c) {
        given.push_back(list_->header()->sectionSize(c));
        least.push_back(list_->header()->sectionSizeHint(c));
    }
    const QFontMetrics metrics = list_->fontMetrics();
    const auto widths = model_.ColumnWidths(
        given, least,
        [&metrics](const std::string& text) {
            return metrics.horizontalAdvance(QString::fromStdString(text)) + kCellPadding;
        },
        list_->contentsRect().width());
    for (int c = 0; c < static_cast<int>(widths.size()); ++c)
        list_->header()->resizeSection(c, widths[static_cast<std::size_t>(c)]);
}

}  // namespace tarvex::ui::qt
