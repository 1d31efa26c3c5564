#pragma once
// Answers a modal dialog the test is about to open: the action runs on the
// first modal widget once it shows.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace tarvex::ui::test {

inline void whenModal(std::function<void(QWidget&)> action, int tries = 200) {
    QTimer::singleShot(5, [action, tries] {
        if (auto* w = QApplication::activeModalWidget(); w && w->isVisible()) {
            action(*w);
        } else if (tries > 0) {
            whenModal(action, tries - 1);
        }
    });
}

}  // namespace tarvex::ui::test

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <string>

namespace tarvex::ui::test {

// What a column view shows with the font: a line of n glyphs is n
// character widths (the width of "x") wide, for every glyph the views draw
// and for a mixed line, so that columns of text line up. Empty when they
// do, else the first glyph that breaks the columns.
inline std::string columnsBrokenBy(const QFont& font) {
    const QFontMetrics metrics(font);
    const int cell = metrics.horizontalAdvance(QStringLiteral("x"));  // the views' character width
    if (cell <= 0) return "no width";
    QString glyphs = QString::fromUtf8("\u00B5");
    for (char16_t c = 0x20; c < 0x7F; ++c) glyphs += QChar(c);
    for (const QChar g : glyphs)
        if (metrics.horizontalAdvance(QString(10, g)) != 10 * cell) return QString(g).toStdString();
    const QString line = QStringLiteral("000012 B1 0x0100 MOV A,#12h ; iiWW..mm") + QString::fromUtf8(" 0,0 \u00B5s");
    if (metrics.horizontalAdvance(line) != line.size() * cell) return line.toStdString();
    return {};
}

}  // namespace tarvex::ui::test
