// The option flags walked row by row: each flag's one row is what the live
// components are read and written by, what its check box shows, and what
// the options form's OK writes, once.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ui/model/options_form.hpp"
#include "ui/model/options_rows.hpp"
#include "ui/model/options_target.hpp"
#include "tests/support/host/sim_host.hpp"
#include "tests/support/ui/options_targets.hpp"

namespace tarvex::ui {
namespace {

TEST(OptionFlags, EveryFlagHasOneRowInItsOrder) {
    std::set<std::string> names;
    for (std::size_t i = 0; i < kFlagRows.size(); ++i) {
        const FlagRow& row = kFlagRows[i];
        EXPECT_EQ(static_cast<std::size_t>(row.flag), i) << row.name;
        EXPECT_EQ(&flagRow(row.flag), &row);
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(kFlagRows[j].value, row.value) << row.name;
    }
    // A check box edits at most one flag, and a flag has at most one box.
    std::set<OptionFlag> boxed;
    for (const auto& row : options::kCheckRows) {
        EXPECT_NE(row.flag.has_value(), row.part != nullptr) << row.control;
        if (row.flag) {
            EXPECT_TRUE(boxed.insert(*row.flag).second) << row.control;
            EXPECT_EQ(options::checkRowOf(*row.flag), &row);
        }
    }
}

// On the live components of a host object: writing a flag either way and
// reading the snapshot shows that flag so and every other flag as it was.
// Every flag, both values, from both states.
TEST(OptionFlags, TheLiveComponentsReadWhatEachFlagWrites) {
    test::SimHost h;
    h.open(h.environment());
    LiveOptionsTarget target(liveComponentsOf(*h.object, h.settings));
    int cases = 0;
    for (const FlagRow& row : kFlagRows)
        for (const bool from : {false, true})
            for (const bool to : {false, true}) {
                SCOPED_TRACE(std::string(row.name) + (from ? " on" : " off") + " -> " + (to ? "on" : "off"));
                target.setFlag(row.flag, from);
                const OptionsSnapshot before = target.read();
                ASSERT_EQ(before.*row.value, from);
                target.setFlag(row.flag, to);
                const OptionsSnapshot after = target.read();
                EXPECT_EQ(after.*row.value, to);
                for (const FlagRow& other : kFlagRows)
                    if (&other != &row) {
                        EXPECT_EQ(after.*other.value, before.*other.value) << other.name;
                    }
                ++cases;
            }
    EXPECT_EQ(cases, static_cast<int>(4 * kFlagRows.size()));
}

// The form over a recording target: each flag's box shows the snapshot's
// value; the OK writes every flag at most once, a boxed flag as the user
// left its box (a hidden box of the processor page's not at all). Every
// flag, both values.
TEST(OptionFlags, TheBoxShowsTheFlagAndTheOkWritesItOnce) {
    for (const FlagRow& row : kFlagRows)
        for (const bool value : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (value ? " on" : " off"));
            RecordingOptionsTarget target = test::comTarget();
            target.snapshot.*row.value = value;
            test::OptionsOnTarget f(target);
            const options::CheckRow* box = options::checkRowOf(row.flag);
            bool written = true, toWrite = false;
            if (box) {
                // A disabled box follows its page's rule (the watchdog's
                // is off on a processor without one).
                const ControlState& state = f.model.page(box->page).control(box->control);
                if (state.enabled) {
                    EXPECT_EQ(state.checked, value);
                }
                written = state.visible;
                toWrite = state.enabled ? !value : state.checked;
                if (state.enabled) f.model.page(box->page).setChecked(box->control, toWrite);
            }
            OptionsApplier(f.model).apply();
            for (const FlagRow& other : kFlagRows) {
                const auto writes = f.t.writesOf(other.name);
                const bool hidden = &other == &row ? !written : false;
                EXPECT_LE(writes.size(), 1u) << other.name;
                if (&other == &row && box && written) {
                    EXPECT_EQ(writes, std::vector<std::string>{toWrite ? "1" : "0"});
                }
                if (hidden) {
                    EXPECT_TRUE(writes.empty()) << other.name;
                }
            }
        }
}

}  // namespace
}  // namespace tarvex::ui
