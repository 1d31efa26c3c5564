// The performance windows: the default button following the focus, the frame
// count up to the trace memory, the histories and column widths after
// "&Ok", and the red bars of the analysis painted to the share of each row.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <cmath>

#include "core/symbol_table.hpp"
#include "tests/support/target/fake_performance_trace.hpp"
#include "tests/support/ui/window_examples.hpp"
#include "ui/qt/history_combo.hpp"
#include "ui/qt/driver/performance.hpp"

namespace tarvex::ui::qt {
namespace {

TEST(PerformanceDefineDialog, DefaultButtonFollowsTheFocusAndOkKeepsTheForm) {
    tarvex::test::Measurement measured;
    platform::MemorySettingsStore store;
    const DialogTables tables = measured.tables();
    TPerformance& perf = measured.perf;
    PerfDefineModel model(tables, store, perfSettingsOf(perf, 131072));
    PerformanceDefineDialog dialog(model, store);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "Performance settings");
    auto* frames = dialog.findChild<QSpinBox*>("FrameCount");
    EXPECT_EQ(frames->maximum(), 131072);
    EXPECT_EQ(frames->value(), 1000);

    auto* range = dialog.findChild<HistoryCombo*>("BereichAdresse");
    const std::pair<const char*, const char*> steps[] = {
        {"Kommentar", "InsertButton"}, {"ListView", "EditButton"}, {"FrameCount", "OkButton"},
        {"BereichAdresse", "InsertButton"}};
    for (const auto& [control, def] : steps) {
        dialog.findChild<QWidget*>(control)->setFocus();
        QApplication::processEvents();
        EXPECT_TRUE(dialog.findChild<QPushButton*>(def)->isDefault()) << control;
    }
    QTest::keyClicks(range, "0100 0180");
    QTest::mouseClick(dialog.findChild<QPushButton*>("InsertButton"), Qt::LeftButton);
    QTest::keyClicks(range, "0200 0280");
    QTest::keyClicks(dialog.findChild<HistoryCombo*>("Kommentar"), "second");
    QTest::mouseClick(dialog.findChild<QPushButton*>("InsertButton"), Qt::LeftButton);
    auto* list = dialog.findChild<QTreeWidget*>("ListView");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(3), "second");
    EXPECT_EQ(range->text(), "");
    // A click on a row selects it in the model; "&Edit" then takes that row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
    EXPECT_EQ(model.SelectedRow(), 0);
    QTest::mouseClick(dialog.findChild<QPushButton*>("EditButton"), Qt::LeftButton);
    EXPECT_EQ(range->text(), "0100 0180");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    QTest::mouseClick(dialog.findChild<QPushButton*>("InsertButton"), Qt::LeftButton);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // After the row that "&Edit" left selected.
    EXPECT_EQ(list->topLevelItem(1)->text(0).toStdString(), "0100 0180");
    frames->setValue(400);
    saveShot(dialog, "TFormPerformanceDefine");
    list->header()->resizeSection(3, 150);
    QTest::mouseClick(dialog.findChild<QPushButton*>("OkButton"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    tarvex::test::expectDefinitionsKept(model, perf, store);
    for (const char* value : {"Left", "Top"})
        EXPECT_NE(store.readInteger(kDriverKey, "PerfForm", value, -99999), -99999) << value;
}

TEST(PerformanceAnalyseDialog, BarsFollowTheShareAndStayInTheirColumn) {
    platform::MemorySettingsStore store;
    tarvex::test::FakePerformanceTrace trace;
    const TPerformanceList result = tarvex::test::analysedRanges();
    PerfAnalyseModel model(store, nullptr, &trace);
    model.SetErgebnis(result);
    PerformanceAnalyseDialog dialog(model);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* list = dialog.findChild<QTreeWidget*>("ListView");
    list->clearSelection();
    list->setCurrentItem(list->topLevelItem(1));
    list->clearSelection();
    EXPECT_EQ(dialog.findChild<QLineEdit*>("LabelMinimal")->text(), "5");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("LabelMaximal")->text(), "20");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("LabelMittel")->text(), "12");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("LabelGesamtDiff")->text(), "3");
    EXPECT_EQ(dialog.findChild<QLabel*>("LabelFrames")->text(), "12");

    // The share column in view: the "%" of the last row is as wide as its text.
    list->horizontalScrollBar()->setValue(list->header()->sectionPosition(PerformanceAnalyseDialog::kBarColumn) - 20);
    const QImage image = list->viewport()->grab().toImage();
    const int x = list->header()->sectionViewportPosition(PerformanceAnalyseDialog::kBarColumn);
    const int w = list->header()->sectionSize(PerformanceAnalyseDialog::kBarColumn);
    const auto red = [&](int row, double at) {
        const QRect r = list->visualItemRect(list->topLevelItem(row));
        const QColor c = image.pixelColor(x + static_cast<int>(w * at), r.center().y());
        return c.red() > 200 && c.green() < 60 && c.blue() < 60;
    };
    tarvex::test::expectBarsFollowTheShare(red, 1.0 + 3.0 / w);
    saveShot(dialog, "TFormPerformanceAnalyse");
}

}  // namespace
}  // namespace tarvex::ui::qt
