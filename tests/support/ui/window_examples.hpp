#pragma once
// What the windows' tests of every toolkit show: a measurement's result with
// shares beyond the column, and the symbol browser's loaded example.
#include <functional>

#include "core/line_table.hpp"
#include "core/register_table.hpp"
#include "core/symbol_table.hpp"
#include "emulator/debug/performance.hpp"
#include "ui/model/symbol_browser.hpp"

namespace tarvex::test {

// Five ranges of 25, 50 and 100 % and the two shares a project option file
// may bring back (not a number, far beyond 100), over 12 frames and a run of
// 200, with one message of the walk.
TPerformanceList analysedRanges();

// The analysis' red bars over `analysedRanges`: `red` tells whether the
// bar column of a row is red at a share of its width. Each row's bar ends
// at its share (none for a share that is no number, the whole column beyond
// 100 %), and nothing is painted `past` the column.
void expectBarsFollowTheShare(const std::function<bool(int row, double at)>& red, double past);

// The types example's symbols and lines (examples/build/types.cdb) and five
// registers, DPTR one of two bytes and CY a bit.
struct LoadedExample {
    LoadedExample();
    ui::SymbolBrowserSources sources() { return {&symbols, &lines, &registers, true}; }

    TSymboltabelle symbols;
    TZeilennummertabelle lines{symbols};
    TRegisterTabelle registers;
};

}  // namespace tarvex::test
