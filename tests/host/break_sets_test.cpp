// The IDE's breakpoints and the break dialog's ranges are two sets: the IDE
// sets, disables and kills its own, the dialog edits its own (ranges, cycle
// modes, the break mode) and the select file keeps the dialog's. Whatever
// they do one after the other, the board breaks at their union, AG_BpInfo
// shows the IDE's and the dialog and the select file hold the dialog's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/bank_adressen.hpp"
#include "core/errors.hpp"
#include "core/messages.hpp"
#include "emulator/banking.hpp"
#include "emulator/debug/kdo_select_table.hpp"
#include "emulator/debug/select_table.hpp"
#include "host/agdi_records.hpp"
#include "host/command_chains.hpp"
#include "host/options.hpp"
#include "host/project_files.hpp"
#include "tests/support/host/sim_host.hpp"

namespace tarvex {
namespace {

// The addresses the steps use; the board is checked everywhere.
constexpr std::uint16_t kLow = 0x0100, kHigh = 0x011F;
// Where a channel's ranges lie on the board. Unbanked, code is on hardware
// plane 6, external data on the board's own data plane 7. In banking mode 3
// the addresses used (all in the common area) are in each of the four
// hardware banks 0-3, and external data, which is not banked, is in every
// code plane as well as in the data plane.
struct Planes {
    std::vector<std::size_t> code, data;
};
const Planes kUnbanked{{6}, {7}};
const Planes kFourBanks{{0, 1, 2, 3}, {0, 1, 2, 3, 7}};
constexpr int kChannels[] = {10, 12};

using Addresses = std::set<std::uint16_t>;

bool isCodeMode(int mode) {
    return mode <= select_mode::Program;
}

std::string hex4(unsigned v) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", v);
    return text;
}

using Runs = std::vector<std::pair<std::uint16_t, std::uint16_t>>;

// A set of addresses as a list holds it: merged runs in order.
Runs runsOf(const Addresses& set) {
    Runs out;
    for (std::uint16_t a : set) {
        if (!out.empty() && out.back().second + 1 == a)
            out.back().second = a;
        else
            out.emplace_back(a, a);
    }
    return out;
}

// What the dialog said.
struct DialogSettings {
    std::map<int, Addresses> dialog{{10, {}}, {12, {}}};
    std::map<int, int> mode{{10, select_mode::Opcode}, {12, select_mode::Opcode}};
    bool secondChannel = false;  // bmBreak2: the IDE's breakpoints go to channel 12
};

// What the IDE and the dialog said, kept by the test alone.
struct Model : DialogSettings {
    // The IDE's cells: 0x08 enabled, 0x40 disabled.
    std::map<std::uint16_t, std::uint32_t> cells;
    // The channel each enabled breakpoint went to when it was set.
    std::map<std::uint16_t, int> channelOf;
    // The dialog's settings as the select file was last written.
    std::unique_ptr<DialogSettings> file;

    int ideChannel() const { return secondChannel ? 12 : 10; }
    // Where the board breaks on a channel, in the space of its mode.
    Addresses board(int kind) const {
        Addresses out = dialog.at(kind);
        if (!isCodeMode(mode.at(kind))) return out;
        for (const auto& [at, channel] : channelOf)
            if (channel == kind) out.insert(at);
        return out;
    }
};

struct Step {
    enum What {
        IdeSet,
        IdeEnable,
        IdeDisable,
        IdeKill,
        DialogAdd,
        DialogRemove,
        DialogMode,
        DialogBreakMode,
        WriteFile,
        ReadFile
    } what;
    std::uint16_t from = 0, to = 0;
    int kind = 10;
    int value = 0;  // the cycle mode, or 1 for bmBreak2
    std::string text() const {
        static const char* const names[] = {"IDE set",           "IDE enable",      "IDE disable", "IDE kill",
                                            "dialog add",        "dialog remove",   "dialog mode", "dialog break mode",
                                            "write select file", "read select file"};
        return std::string(names[what]) + " " + hex4(from) + "-" + hex4(to) + " kind " + std::to_string(kind) +
               " value " + std::to_string(value);
    }
};

struct BreakSetsRig : test::SimHost {
    explicit BreakSetsRig(bool banked) : banked(banked), planes(banked ? kFourBanks : kUnbanked) {
        std::memset(record.get(), 0, sizeof(agdi::ProjectRecord));
        std::strncpy(record->optionString, work.file("p.bopt").c_str(), sizeof record->optionString - 1);
        record->projectFile = projectFile.c_str();
        open(environment());
        EXPECT_EQ(object->EnumUv351(record.get(), 2), 8051u);
        EXPECT_EQ(object->AG_Init(0x100, 0), 0u);
        object->Options().SetOptionBit(TBasisOptionen::BreakTraceSaveBit, true);
        if (banked) bankMode3(0x8000);
    }

    std::uint32_t bp(std::uint16_t code, std::uint16_t at) {
        std::uint32_t address = 0xFF000000u | at;
        return object->AG_BpInfo(code, &address);
    }
    // The break dialog opened on a copy of the table, edited and left with
    // OK; false when the edit was refused (the dialog stays open, the user
    // cancels it).
    bool dialog(const std::function<void(TKdoSelectTabelle&)>& edit) {
        const auto offline = object->OfflineSelectTable();
        try {
            edit(*offline);
        } catch (const ESelectError&) {
            return false;
        }
        object->RunMenuCommand(BreakKommandos(offline.get()));
        return true;
    }
    // The range as the user enters it: with banking, code of the common
    // area in every bank (" X0120"); external data is not banked.
    std::string range(const Step& s, int mode) const {
        const auto text = [&](std::uint16_t a) {
            return banked && isCodeMode(mode) ? BankAdresseToStr(AllBanksAdresse(a), &object->Banking()) : hex4(a);
        };
        return text(s.from) + " - " + text(s.to);
    }

    void apply(const Step& s, Model& m) {
        const std::uint32_t cell = m.cells.count(s.from) ? m.cells[s.from] : 0;
        const auto enable = [&] {
            if (!isCodeMode(m.mode[m.ideChannel()])) {
                // No channel breaks on code: the exception hook shows why.
                refusals.emplace_back(LoadStr(272));
                return;
            }
            m.cells[s.from] = 0x08;
            m.channelOf[s.from] = m.ideChannel();
        };
        switch (s.what) {
            case Step::IdeSet:
                bp(11, s.from);
                if (cell != 0x08) enable();
                break;
            case Step::IdeEnable:
                bp(8, s.from);
                if (cell == 0x40) enable();
                break;
            case Step::IdeDisable:
                bp(9, s.from);
                if (cell == 0x08) {
                    m.cells[s.from] = 0x40;
                    m.channelOf.erase(s.from);
                }
                break;
            case Step::IdeKill:
                if (m.channelOf.count(s.from) && m.dialog[m.channelOf[s.from]].count(s.from)) ++met.killsInRange;
                bp(10, s.from);
                m.cells.erase(s.from);
                m.channelOf.erase(s.from);
                break;
            case Step::DialogAdd:
                if (dialog([&](TKdoSelectTabelle& t) { t.SetRange(range(s, m.mode[s.kind]), s.kind); }))
                    for (unsigned a = s.from; a <= s.to; ++a) m.dialog[s.kind].insert(static_cast<std::uint16_t>(a));
                break;
            case Step::DialogRemove:
                // A clear that reaches the board over an IDE breakpoint.
                for (const auto& [at, channel] : m.channelOf) {
                    const auto& ranges = m.dialog[s.kind];
                    const auto inside = ranges.lower_bound(s.from);
                    if (channel == s.kind && at >= s.from && at <= s.to && inside != ranges.end() && *inside <= s.to) {
                        ++met.removalsUnderIde;
                        break;
                    }
                }
                dialog([&](TKdoSelectTabelle& t) { t.ClearRange(range(s, m.mode[s.kind]), s.kind); });
                for (unsigned a = s.from; a <= s.to; ++a) m.dialog[s.kind].erase(static_cast<std::uint16_t>(a));
                break;
            case Step::DialogMode:
                for (const auto& entry : m.channelOf)
                    if (entry.second == s.kind && !isCodeMode(m.mode[s.kind]) && isCodeMode(s.value)) {
                        ++met.codeModesBack;
                        break;
                    }
                // The user picks the cycle and enters the channel's ranges
                // anew (here none, or one).
                dialog([&](TKdoSelectTabelle& t) {
                    t.SetSelectMode(s.kind, s.value);
                    t.SetItemText(s.kind, s.to >= s.from ? range(s, s.value) : "");
                });
                m.mode[s.kind] = s.value;
                m.dialog[s.kind].clear();
                for (unsigned a = s.from; a <= s.to; ++a) m.dialog[s.kind].insert(static_cast<std::uint16_t>(a));
                break;
            case Step::DialogBreakMode:
                dialog([&](TKdoSelectTabelle& t) { t.SetBreakMode(s.value ? bmBreak2 : bmBreak1); });
                m.secondChannel = s.value != 0;
                break;
            case Step::WriteFile:
                object->ProjectFiles().SaveSelectFile(object->ProjectFiles().SelectFileName());
                m.file = std::make_unique<DialogSettings>(m);
                break;
            case Step::ReadFile:
                object->ProjectFiles().LoadSelectFile(object->ProjectFiles().SelectFileName(), false);
                if (m.file) static_cast<DialogSettings&>(m) = *m.file;
                break;
        }
    }

    // The board's planes, AG_BpInfo and the dialog's lists against the model.
    void check(const Model& m) {
        std::map<std::size_t, std::vector<std::uint8_t>> want, have;
        for (const auto* group : {&planes.code, &planes.data})
            for (std::size_t plane : *group) want[plane].assign(0x10000, 0);
        for (int kind : kChannels) {
            const bool code = isCodeMode(m.mode.at(kind));
            for (std::size_t plane : code ? planes.code : planes.data)
                for (std::uint16_t a : m.board(kind)) want[plane][a] |= TSelectTabelle::ChannelBit(kind);
        }
        const std::uint8_t bits = TSelectTabelle::ChannelBit(10) | TSelectTabelle::ChannelBit(12);
        // Read under one hold of the board: it is idle between the steps.
        board.withTarget([&](sim::Target& target, sim::TraceRecorder&) {
            const sim::EmulationMemory& memory = target.memory();
            for (const auto& [plane, w] : want) {
                std::vector<std::uint8_t>& h = have[plane];
                h.resize(0x10000);
                for (std::uint32_t a = 0; a <= 0xFFFF; ++a)
                    h[a] =
                        memory.read(sim::EmulationMemory::Plane::Select, plane, static_cast<std::uint16_t>(a)) & bits;
            }
        });
        for (const auto& [plane, w] : want) {
            const std::vector<std::uint8_t>& h = have[plane];
            if (h == w) continue;
            int shown = 0;
            for (std::uint32_t a = 0; a <= 0xFFFF && shown < 4; ++a)
                if (h[a] != w[a]) {
                    ADD_FAILURE() << "plane " << plane << " at " << hex4(a) << ": " << int(h[a]) << ", expected "
                                  << int(w[a]);
                    ++shown;
                }
        }
        for (unsigned a = kLow; a <= kHigh; ++a) {
            const auto at = static_cast<std::uint16_t>(a);
            const auto it = m.cells.find(at);
            EXPECT_EQ(bp(1, at), it == m.cells.end() ? 0u : it->second) << hex4(a);
        }
        for (int kind : kChannels) {
            Runs held;
            for (const auto& item : object->SelectTable().GetList(kind))
                held.emplace_back(item->start.offset, item->end.offset);
            EXPECT_EQ(held, runsOf(m.dialog.at(kind))) << kind << ": " << object->SelectTable().GetItemText(kind);
        }
    }

    bool run(const std::vector<Step>& steps) {
        Model m;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i) + ": " + steps[i].text());
            boxes.clear();
            refusals.clear();
            apply(steps[i], m);
            // No other message: a step that failed on its way would leave
            // the board as it stood.
            std::vector<std::string> shown;
            for (const auto& box : boxes.shown()) shown.push_back(box.text);
            EXPECT_EQ(shown, refusals);
            check(m);
            if (::testing::Test::HasFailure()) return false;
        }
        return true;
    }

    const bool banked;
    const Planes planes;
    std::vector<std::string> refusals;  // the messages a step is expected to show
    // How often the steps met the cases where the two sets used to mix.
    struct Met {
        int killsInRange = 0, removalsUnderIde = 0, codeModesBack = 0;
    } met;
    test::TempDir work;
    const std::string projectFile = work.file("p.uv2");
    std::unique_ptr<agdi::ProjectRecord> record = std::make_unique<agdi::ProjectRecord>();
};

// The ways the two sets used to get mixed up, step by step.
TEST(BreakSets, NamedSequences) {
    using S = Step;
    const std::vector<std::vector<Step>> sequences = {
        // A range of the dialog's removed under an IDE breakpoint.
        {{S::DialogAdd, 0x0110, 0x0120}, {S::IdeSet, 0x0115}, {S::DialogRemove, 0x0110, 0x0120}},
        // The channel moved to data and back.
        {{S::IdeSet, 0x0123},
         {S::DialogMode, 0x0100, 0x013F, 10, select_mode::Write},
         {S::DialogMode, 1, 0, 10, select_mode::Opcode}},
        // An IDE breakpoint killed inside a range of the dialog's, and the file written after.
        {{S::IdeSet, 0x0123},
         {S::DialogAdd, 0x0120, 0x0130},
         {S::IdeKill, 0x0123},
         {S::WriteFile},
         {S::DialogRemove, 0x0100, 0x013F},
         {S::ReadFile}},
        // The file written while the IDE's breakpoints stand, read after they went.
        {{S::IdeSet, 0x0105}, {S::DialogAdd, 0x0108, 0x010A}, {S::WriteFile}, {S::IdeKill, 0x0105}, {S::ReadFile}},
    };
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        SCOPED_TRACE("sequence " + std::to_string(i));
        BreakSetsRig rig(false);
        if (!rig.run(sequences[i])) return;
    }
}

Step randomStep(std::mt19937& random) {
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const auto address = [&] { return static_cast<std::uint16_t>(kLow + pick(kHigh - kLow + 1)); };
    // The IDE's steps and the dialog's ranges more often than the rest; the
    // channels mostly in code modes, where the two sets meet.
    static constexpr Step::What kinds[] = {
        Step::IdeSet,     Step::IdeSet,     Step::IdeSet,          Step::IdeSet,       Step::IdeEnable,
        Step::IdeDisable, Step::IdeDisable, Step::IdeKill,         Step::IdeKill,      Step::IdeKill,
        Step::DialogAdd,  Step::DialogAdd,  Step::DialogAdd,       Step::DialogRemove, Step::DialogRemove,
        Step::DialogMode, Step::DialogMode, Step::DialogBreakMode, Step::WriteFile,    Step::ReadFile};
    Step s{kinds[pick(static_cast<int>(std::size(kinds)))]};
    s.from = address();
    s.to = static_cast<std::uint16_t>(std::min<int>(kHigh, s.from + pick(16)));
    // The IDE's breakpoints on a few addresses, so that its kills and
    // disables meet its sets, and the dialog's ranges cover them often.
    if (s.what <= Step::IdeKill) s.from = s.to = static_cast<std::uint16_t>(kLow + 4 * pick((kHigh - kLow + 1) / 4));
    s.kind = kChannels[pick(2)];
    if (s.what == Step::DialogMode) {
        static constexpr int modes[] = {select_mode::Opcode, select_mode::Opcode, select_mode::Program,
                                        select_mode::Read,   select_mode::Write,  select_mode::ReadWrite};
        s.value = modes[pick(static_cast<int>(std::size(modes)))];
        if (pick(2) == 0) s.to = static_cast<std::uint16_t>(s.from - 1);  // no range
    }
    if (s.what == Step::DialogBreakMode) s.value = pick(2);
    return s;
}

// Random sequences of everything the IDE and the dialog do, each step
// checked, unbanked and banked in turn: the seeds are fixed, so a failure
// comes back the same. The sequences must meet each case where the two
// sets used to mix at least once.
TEST(BreakSets, TheBoardBreaksAtTheUnionOfTheIdeAndTheDialog) {
    constexpr int kSequences = 6, kSteps = 60;
    BreakSetsRig::Met met;
    for (int seed = 1; seed <= kSequences; ++seed) {
        const bool banked = seed % 2 == 0;
        SCOPED_TRACE("seed " + std::to_string(seed) + (banked ? ", banked" : ""));
        std::mt19937 random(static_cast<std::uint32_t>(seed));
        std::vector<Step> steps;
        for (int i = 0; i < kSteps; ++i) steps.push_back(randomStep(random));
        BreakSetsRig rig(banked);
        if (!rig.run(steps)) return;
        met.killsInRange += rig.met.killsInRange;
        met.removalsUnderIde += rig.met.removalsUnderIde;
        met.codeModesBack += rig.met.codeModesBack;
    }
    EXPECT_GT(met.killsInRange, 0);
    EXPECT_GT(met.removalsUnderIde, 0);
    EXPECT_GT(met.codeModesBack, 0);
}

}  // namespace
}  // namespace tarvex
