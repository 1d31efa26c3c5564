#pragma once
// The components the options dialog's tests show, as recording targets, and
// what its Help answers on each page.
#include "platform/ui.hpp"
#include "platform/settings.hpp"
#include "ui/model/options_form.hpp"
#include "ui/model/options_target.hpp"

namespace tarvex::test {

// A board on COM3 with a non-default adapter, reset bank 2 of 256k/64k in
// 32k banks, a processor with hooks (option 5) and one with LPC bytes.
ui::RecordingOptionsTarget comTarget();
// A board on USB (the second of two), its firmware and device number, the
// same banking, and a Dallas processor besides.
ui::RecordingOptionsTarget usbTarget();

// The options dialog's model on a recording target, filled, with the
// message boxes scripted.
struct OptionsOnTarget {
    explicit OptionsOnTarget(ui::RecordingOptionsTarget target) : t(std::move(target)) { model.fill(); }
    ui::RecordingOptionsTarget t;
    platform::MemorySettingsStore store;
    platform::ScriptedMessageBoxes boxes;
    platform::ScopedUi ui{&boxes};
    ui::OptionsFormModel model{t, store};
};

// Help on each of the six pages in turn: the banking page's context, the
// dialog's on every other.
void expectHelpFollowsThePage(const platform::RecordingHelpViewer& viewer);

}  // namespace tarvex::test
