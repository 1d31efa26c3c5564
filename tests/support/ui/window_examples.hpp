#pragma once
// What the windows' tests of every toolkit show: a measurement's result with
// shares beyond the column, and the symbol browser's loaded example.
#include <functional>

#include "core/line_table.hpp"
#include "core/register_table.hpp"
#include "core/symbol_table.hpp"
#include "emulator/debug/performance.hpp"
#include "platform/settings.hpp"
#include "tests/support/target/fake_performance_trace.hpp"
#include "ui/model/dialog_tables.hpp"
#include "ui/model/performance_forms.hpp"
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

// A measurement over a fake trace, its ranges read through the symbols.
struct Measurement {
    TSymboltabelle symbols;
    FakePerformanceTrace trace;
    TPerformance perf;
    Measurement();
    ui::DialogTables tables() {
        ui::DialogTables t;
        t.symbols = &symbols;
        return t;
    }
};

// After "&Ok" on the definitions with the ranges "0100 0180" and
// "0200 0280" (named "second"), 400 frames and the columns 200, 40, 40 and
// 150 wide: the measurement takes what the model holds, the fields' histories
// and the widths are kept.
void expectDefinitionsKept(const ui::PerfDefineModel& model, TPerformance& perf, platform::SettingsStore& store);

// A pick of program symbols and modules under "Accept", whose browser the
// test answers with "TICK": the example's label of that name (it comes
// before the function), and the name kept in the field's history.
void expectTickPicked(platform::SettingsStore& store);

// The types example's symbols and lines (examples/build/types.cdb) and five
// registers, DPTR one of two bytes and CY a bit.
struct LoadedExample {
    LoadedExample();
    ui::SymbolBrowserSources sources() { return {&symbols, &lines, &registers, true}; }
    // The sources a picker asks at each pick: the example's, or an empty
    // symbol table once `emptied` is set (a session with nothing loaded).
    std::function<ui::SymbolBrowserSources()> sourcesUntilEmptied() {
        return [this] { return emptied ? ui::SymbolBrowserSources{&none, nullptr, nullptr, false} : sources(); };
    }

    TSymboltabelle symbols;
    TZeilennummertabelle lines{symbols};
    TRegisterTabelle registers;
    TSymboltabelle none;
    bool emptied = false;
};

}  // namespace tarvex::test
