#include "ui/qt/fixed_font.hpp"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QString>
#include <cmath>

namespace tarvex::ui::qt {

bool advancesAlike(const QFont& font) {
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(QChar(' '));
    if (width <= 0 || width != std::round(width)) return false;
    for (char16_t c = 0x21; c < 0x7F; ++c)
        if (metrics.horizontalAdvance(QChar(c)) != width) return false;
    return metrics.horizontalAdvance(QChar(0x00B5)) == width;
}

QFont firstFixedWidth(const QList<QFont>& candidates) {
    for (const QFont& font : candidates)
        if (advancesAlike(font)) return font;
    return candidates.isEmpty() ? QFont() : candidates.front();
}

QFont fixedWidthFont() {
    // Full hinting puts every advance on whole pixels, the grid of the
    // views' caret and columns; without it a glyph of 7.2 pixels drifts a
    // column in 35.
    QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    system.setHintingPreference(QFont::PreferFullHinting);
    QList<QFont> candidates{system};
    const auto add = [&](const QString& family) {
        QFont font(family);
        font.setPointSizeF(system.pointSizeF());
        font.setHintingPreference(QFont::PreferFullHinting);
        candidates << font;
    };
    // Families that are monospaced whether flagged or not, then whatever the
    // font database calls fixed.
    for (const char* family :
         {"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono", "Noto Mono", "Courier New", "Consolas"})
        if (QFontDatabase::hasFamily(QString::fromLatin1(family))) add(QString::fromLatin1(family));
    for (const QString& family : QFontDatabase::families())
        if (QFontDatabase::isFixedPitch(family)) add(family);
    QFont typewriter(system);
    typewriter.setStyleHint(QFont::TypeWriter);
    candidates << typewriter;
    return firstFixedWidth(candidates);
}

}  // namespace tarvex::ui::qt
