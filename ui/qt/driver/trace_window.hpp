#pragma once
// The trace window: header, the trace list, the scroll bar over the frame
// indices, the status bar and the popup menu, bound to TraceWindowModel.
#include <QWidget>
#include <functional>
#include <memory>

#include "ui/model/trace_window.hpp"
#include "ui/qt/driver/trace_dialogs.hpp"
#include "ui/qt/driver/trace_list.hpp"

class QHeaderView;
class QLabel;
class QMenu;
class QScrollBar;
class QSplitter;
class QStandardItemModel;
class QStatusBar;

namespace tarvex::ui::qt {


class TraceWindow final : public QWidget, public TraceWindowForms {
public:
    // `reading` is the dialog the model was made with, when its opener made
    // one first so that the model's first reads could show it; the window
    // keeps it. Without one the window makes its own when the model wants it.
    TraceWindow(std::unique_ptr<TraceWindowModel> model, platform::SettingsStore& store, QWidget* parent = nullptr,
                std::unique_ptr<ReadingTraceDialog> reading = nullptr);
    ~TraceWindow() override;

    TraceWindowModel& model() { return *model_; }
    // Closed by the user or the host.
    bool gone() const { return model_->closed(); }
    TraceBoxView& boxView() { return *box_; }
    QMenu& popupMenu() { return *menu_; }
    // Re-reads the model into every widget.
    void refresh();
    void requestClose() { close(); }
    std::intptr_t windowId() const { return static_cast<std::intptr_t>(winId()); }
    // Rows changed in the box: the list follows.
    void rowsChanged();
    // Runs a menu item by its name (as the popup menu does).
    void runItem(const std::string& name);
    bool frameSearch(FramePatternModel& model) override;
    bool gotoFrame(GotoModel& model) override;
    bool columns(TraceColumnsModel& model) override;
    // The mouse wheel over the list or its scroll bar, in eighths of a
    // degree (120 a notch): the trace scrolls by the platform's lines per
    // notch, as the scroll bar's arrows do line by line.
    void wheel(int angleDelta);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Without its trace board the window closes at once.
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // F1 while a menu item is highlighted asks help on that item.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Made in trace_frame.cpp: the children, the menu, the header and what
    // the frame shows of the model.
    void buildFrame();
    void buildMenu();
    void refreshFrame();
    void onScrollAction(int action);
    void applyHeader();

    std::unique_ptr<TraceWindowModel> model_;
    platform::SettingsStore& store_;
    QHeaderView* header_ = nullptr;
    QStandardItemModel* columns_ = nullptr;
    TraceBoxView* box_ = nullptr;
    QScrollBar* scroll_ = nullptr;
    QSplitter* splitter_ = nullptr;
    ContextListView* context_ = nullptr;
    QStatusBar* status_ = nullptr;
    QLabel* panels_[4] = {};
    QMenu* menu_ = nullptr;
    ReadingTraceDialog* reading_ = nullptr;
    bool applyingHeader_ = false;
};

}  // namespace tarvex::ui::qt
