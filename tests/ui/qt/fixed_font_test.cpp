// The font of the column views: the lines of text line up in columns
// whatever monospaced families the machine has and however they are flagged.
#include "ui/qt/fixed_font.hpp"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QWidget>

#include "tests/ui/qt/ui_test_support.hpp"
#include "ui/qt/caret_list.hpp"

namespace tarvex::ui::qt {
namespace {

class NoRows final : public CaretCellSource {
public:
    std::string GetItemText(int) const override { return {}; }
};

TEST(FixedWidthFont, TheColumnViewsLineUp) {
    EXPECT_EQ(test::columnsBrokenBy(fixedWidthFont()), "") << QFontInfo(fixedWidthFont()).family().toStdString();
    NoRows rows;
    QWidget form;
    const CaretListView view(rows, &form);
    EXPECT_EQ(test::columnsBrokenBy(view.font()), "") << QFontInfo(view.font()).family().toStdString();
}

// A first choice whose glyphs differ in width is passed over for the next
// one that lines up; with none that does, the first choice stays.
TEST(FixedWidthFont, AFirstChoiceThatDoesNotLineUpIsPassedOver) {
    const QString proportional = QStringLiteral("DejaVu Sans"), mono = QStringLiteral("DejaVu Sans Mono");
    if (!QFontDatabase::hasFamily(proportional) || !QFontDatabase::hasFamily(mono))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    ASSERT_NE(test::columnsBrokenBy(QFont(proportional)), "");
    QFont fullyHinted(mono);
    fullyHinted.setHintingPreference(QFont::PreferFullHinting);
    const QFont picked = firstFixedWidth({QFont(proportional), fullyHinted});
    EXPECT_EQ(QFontInfo(picked).family(), mono);
    EXPECT_EQ(test::columnsBrokenBy(picked), "");
    EXPECT_EQ(QFontInfo(firstFixedWidth({QFont(proportional)})).family(), proportional);
    EXPECT_FALSE(advancesAlike(QFont(proportional)));
}

}  // namespace
}  // namespace tarvex::ui::qt
