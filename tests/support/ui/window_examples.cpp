#include "tests/support/ui/window_examples.hpp"

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "emulator/validator.hpp"

#include "host/load/loader_cdb.hpp"
#include "tests/support/test_support.hpp"

namespace tarvex::test {

TPerformanceList analysedRanges() {
    TPerformanceList result;
    const double percents[] = {25, 50, 100, std::nan(""), 1e300};
    for (std::size_t i = 0; i < std::size(percents); ++i) {
        auto item = std::make_unique<TPerformanceItem>();
        item->EntryAddress = UnbankedAdresse(static_cast<std::uint16_t>(0x100 * (i + 1)));
        item->ExitAddress = UnbankedAdresse(static_cast<std::uint16_t>(0x100 * (i + 1) + 0x40));
        item->Name = "range " + std::to_string(i);
        item->Percent = percents[i];
        item->AddCall(static_cast<std::uint32_t>(10 * (i + 1)));
        item->AddCall(5);
        item->NetTime = 3;
        result.Items.push_back(std::move(item));
    }
    result.FrameCount = 12;
    result.RunTime = 200;
    result.Messages = {"Trace frame 4 ignored: start address 0100 missing"};
    return result;
}

void expectBarsFollowTheShare(const std::function<bool(int row, double at)>& red, double past) {
    struct Row {
        int row;
        bool inside, outside;  // at a fifth and at four fifths of the column
    } const rows[] = {{0, true, false}, {1, true, false}, {2, true, true}, {3, false, false}, {4, true, true}};
    for (const auto& r : rows) {
        EXPECT_EQ(red(r.row, 0.2), r.inside) << r.row;
        EXPECT_EQ(red(r.row, 0.8), r.outside) << r.row;
    }
    // Half of the column for the 50 % row: red just inside, not just past.
    EXPECT_TRUE(red(1, 0.45));
    EXPECT_FALSE(red(1, 0.55));
    EXPECT_FALSE(red(4, past));
}

Measurement::Measurement()
    : perf(std::make_unique<TVokWinValidator>(&symbols, nullptr, nullptr, nullptr), TPerformanceWiring{&trace}) {}

void expectDefinitionsKept(const ui::PerfDefineModel& model, TPerformance& perf, platform::SettingsStore& store) {
    model.ApplyTo(perf);
    EXPECT_EQ(perf.MaxFrames(), 400u);
    ASSERT_EQ(perf.Definitionen().Items.size(), 2u);
    EXPECT_EQ(store.readString(ui::kDriverKey, "PerfFormAdresse", "History0", ""), "0100 0180");
    EXPECT_EQ(store.readString(ui::kDriverKey, "PerfFormAdresse", "History1", ""), "0200 0280");
    EXPECT_EQ(store.readString(ui::kDriverKey, "PerfFormName", "History0", ""), "second");
    const int widths[] = {200, 40, 40, 150};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(store.readInteger(ui::kDriverKey, "PerfForm", "Spalte" + std::to_string(c), -1), widths[c]);
}

void expectTickPicked(platform::SettingsStore& store) {
    const auto picked = ui::pickSymbol({ui::PickMode::Symbols, ui::klasse::Program | ui::klasse::Modul, "Accept"});
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->name, ":TYPES:TICK");
    EXPECT_EQ(picked->kind, sspProgram);
    EXPECT_EQ(picked->address.offset, 0x78);
    EXPECT_EQ(store.readString(ui::kDriverKey, "SymbolFormSymbolName", "History0", ""), "TICK");
}

LoadedExample::LoadedExample() {
    std::ifstream in(tarvex::test::sourceDir() / "examples" / "build" / "types.cdb");
    std::vector<std::string> text;
    for (std::string line; std::getline(in, line);) text.push_back(line);
    TCdbLoader loader(symbols, lines);
    loader.Load(text);
    registers.AddRegister("ACC", "", 0, 0, 0, 0xE0, "");
    registers.AddRegister("B", "", 0, 0, 0, 0xF0, "");
    registers.AddRegister("PSW", "", 0, 0, 0, 0xD0, "");
    registers.AddRegister("DPTR", "DPL", 1, 0, 0x83, 0x82, "DPH");
    registers.AddRegister("CY", "", 2, 0x80, 0, 0xD7, "");
}

}  // namespace tarvex::test
