#include "tests/support/ui/options_targets.hpp"

#include <gtest/gtest.h>

#include "ui/model/options_form.hpp"

namespace tarvex::test {

namespace {

// What both boards share: the processor, the banking and the processors on
// offer.
ui::RecordingOptionsTarget board(const char* port) {
    ui::RecordingOptionsTarget t;
    auto& s = t.snapshot;
    s.targetName = "P89C51";
    s.podKennung = 14;
    s.firmwareCode = 21;
    s.portName = port;
    s.resetBank = 2;
    s.bankingVersion = 3;  // 512k, 32k banks
    s.bankingMode = 7;     // 256k / 64k
    s.sfrPort = "P1";
    s.xdataPort = "8000";
    s.areaStart = 0x8000;
    s.waitTimeReset = 25;
    t.manufacturerOfProcessor = {{"P89C51", "Philips"}, {"LPC932", "Philips"}, {"80C51", "Intel"}};
    return t;
}

}  // namespace

ui::RecordingOptionsTarget comTarget() {
    ui::RecordingOptionsTarget t = board("COM3");
    auto& s = t.snapshot;
    s.generation = 1;
    s.portAddress = 0x278;
    s.baudRate = 1;
    s.internalClock = 3;
    s.clockNames = {"a", "b", "c", "d"};
    s.extReset = true;
    s.pellunarOption = 2;
    s.externBank = 0x60;
    t.entries = {{"P89C51", {5, 0}}, {"LPC932", {9, 3}}, {"80C51", {2, 0}}};
    return t;
}

ui::RecordingOptionsTarget usbTarget() {
    ui::RecordingOptionsTarget t = board("USB");
    auto& s = t.snapshot;
    s.firmwareText = "V5.21";
    s.deviceNumber = "1234-56";
    s.usbSerial = "TX0002";
    s.clockNames = {"  1,8432", "  3,6864", " 11,0592", " 22,1184"};
    s.internalClock = 2;
    t.boards = {"TX0001", "TX0002"};
    t.manufacturerOfProcessor["DS80C390"] = "Dallas";
    t.entries = {{"P89C51", {5, 2}}, {"LPC932", {9, 3}}, {"80C51", {2, 0}}, {"DS80C390", {10, 0}}};
    return t;
}

void expectHelpFollowsThePage(const platform::RecordingHelpViewer& viewer) {
    ASSERT_EQ(viewer.calls().size(), static_cast<std::size_t>(ui::kOptionsPageCount));
    for (int i = 0; i < ui::kOptionsPageCount; ++i)
        EXPECT_EQ(viewer.calls()[static_cast<std::size_t>(i)].second,
                  i == static_cast<int>(ui::OptionsPage::Banking) ? ui::OptionsFormModel::kBankingHelpContext
                                                               : ui::OptionsFormModel::kHelpContext);
}

}  // namespace tarvex::test
