#pragma once
// The windows of the performance measurement: the definitions dialog and the
// analysis of a result, each its described form over its model, which routes
// the controls' events.
#include "emulator/debug/performance.hpp"
#include "platform/settings.hpp"
#include "ui/model/performance_forms.hpp"
#include "ui/qt/dialog_base.hpp"
#include "ui/qt/form.hpp"

class QTreeWidget;

namespace tarvex::ui::qt {

// The frame count steps with arrows, in hundreds up to the trace memory.
class PerformanceDefineDialog final : public DialogBase {
    Q_OBJECT
public:
    PerformanceDefineDialog(PerfDefineModel& model, platform::SettingsStore& store = platform::defaultSettings(),
                            QWidget* parent = nullptr);

    PerfDefineModel& form() const { return model_; }

private:
    PerfDefineModel& model_;
    QtForm form_;
};

// The share of each range as a red bar in the blank column.
class PerformanceAnalyseDialog final : public DialogBase {
    Q_OBJECT
public:
    explicit PerformanceAnalyseDialog(PerfAnalyseModel& model, QWidget* parent = nullptr);

    PerfAnalyseModel& form() const { return model_; }
    static constexpr int kBarColumn = PerfAnalyseModel::kBarColumn;

private:
    // The given widths are a minimum: no text column is cut.
    void fitColumns();

    PerfAnalyseModel& model_;
    QtForm form_;
    QTreeWidget* list_ = nullptr;
    int fittedRows_ = -1;
};

}  // namespace tarvex::ui::qt
