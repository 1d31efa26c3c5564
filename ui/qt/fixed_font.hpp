#pragma once
// The font of the views that lay text out in character columns (the trace
// and list views, the fixed-pitch fields): one whose glyphs all advance by
// the same width. A font that is meant to be fixed is not always flagged so
// (fontconfig does not flag every monospaced family), and a flagged one may
// not be, so the advances decide.
#include <QFont>
#include <QList>

namespace tarvex::ui::qt {

// Whether every glyph the views draw (printable ASCII and the micro sign of
// the time columns) advances by the same whole number of pixels: the views
// place their caret and columns on a grid of whole character widths.
bool advancesAlike(const QFont& font);

// The first of the candidates whose glyphs advance alike; the first
// candidate when none does (an empty list: the default font).
QFont firstFixedWidth(const QList<QFont>& candidates);

// The system's fixed font when its glyphs advance alike; else the first of
// the machine's monospaced families that does, at the same size.
QFont fixedWidthFont();

}  // namespace tarvex::ui::qt
