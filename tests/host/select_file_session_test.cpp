// Sessions of one project one after the other, in one loaded driver and in
// a new driver load each time, over the simulated board: what the select
// file brings back and what the IDE sets again.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/bank_adressen.hpp"
#include "core/line_table.hpp"
#include "core/symbol_table.hpp"
#include "emulator/banking.hpp"
#include "emulator/debug/select_table.hpp"
#include "host/agdi_records.hpp"
#include "host/options.hpp"
#include "host/project_files.hpp"
#include "tests/support/host/sim_host.hpp"

namespace tarvex {
namespace {

// A code address as the IDE and the board see it.
struct Code {
    std::uint8_t bank;
    std::uint16_t offset;
    bool operator<(const Code& o) const { return bank != o.bank ? bank < o.bank : offset < o.offset; }
    std::uint32_t host() const { return 0xFF000000u | static_cast<std::uint32_t>(bank) << 16 | offset; }
};

// The halting addresses as the board holds them: (hardware bank, offset).
using Planes = std::set<std::pair<std::size_t, std::uint16_t>>;

// Where a code address lies on the board. Unbanked code is on plane 6. In
// banking mode 3 (four banks, banked area from 0x8000) logical bank b is
// hardware bank 3 - b, and the common area below 0x8000 is in all four.
Planes planesOf(const Code& c, bool banked) {
    if (!banked) return {{6, c.offset}};
    if (c.offset < 0x8000) return {{0, c.offset}, {1, c.offset}, {2, c.offset}, {3, c.offset}};
    return {{static_cast<std::size_t>(3 - c.bank), c.offset}};
}

// The IDE's side of a project: its breakpoint list, its PC variable, its
// project record; the board stays from session to session.
struct ProjectRig : test::SimHost {
    ProjectRig(bool banked, bool breakTraceSave, bool mapSave)
        : banked(banked), breakTraceSave(breakTraceSave), mapSave(mapSave) {
        std::memset(record.get(), 0, sizeof(agdi::ProjectRecord));
        std::strncpy(record->optionString, bopt.c_str(), sizeof record->optionString - 1);
        record->projectFile = projectFile.c_str();
        if (!banked)
            std::strncpy(record->programFile, (test::sourceDir() / "examples" / "build" / "ports.omf").string().c_str(),
                         sizeof record->programFile - 1);
    }

    // A session's start as the IDE makes it: a new driver load or the one
    // already loaded, the project handed over, the start, the code pages
    // the IDE's download makes.
    void start(bool newDriver) {
        if (newDriver || !object) {
            object.reset();
            open(environment());
        }
        object->AG_Init(0x300 + 14, reinterpret_cast<std::uintptr_t>(&head));
        object->AG_Init(0x300 + 15, reinterpret_cast<std::uintptr_t>(&pcVar));
        ASSERT_EQ(object->EnumUv351(record.get(), 2), 8051u);
        ASSERT_EQ(object->AG_Init(0x100, 0), 0u);
        if (banked) {
            // The download makes a bank's page only where there is none.
            for (std::uint32_t bank = 1; bank < 4; ++bank) {
                if (object->Attributes().PageExists(bank)) continue;
                agdi::AttRequest page{};
                page.address = 0xFF000000u | bank << 16;
                page.count = 0x10000;
                ASSERT_EQ(object->AG_MemAtt(1, 3, &page), 0u);
            }
        }
    }
    // The first session's settings, which the project option file keeps.
    void configure() {
        object->Options().SetOptionBit(TBasisOptionen::BreakTraceSaveBit, breakTraceSave);
        object->Options().SetOptionBit(TBasisOptionen::MapSaveBit, mapSave);
        if (banked) bankMode3(0x8000);
    }
    std::string text(const Code& c) const {
        return BankAdresseToStr(banked ? BankedAdresse(c.bank, c.offset) : UnbankedAdresse(c.offset),
                                &object->Banking());
    }
    std::string range(const Code& from, const Code& to) const { return text(from) + "-" + text(to); }

    // The IDE's breakpoint set, as its list holds it.
    agdi::BpRecord* setBreak(const Code& c) {
        agdi::BpRecord& r = records.emplace_back();
        r.flags = agdi::BpEnabled;
        r.address = c.host();
        r.next = head;
        head = &r;
        std::uint32_t at = c.host();
        return object->AG_BreakFunc(1, 0, &at, &r) == &r ? &r : nullptr;
    }
    std::uint32_t bpInfo(const Code& c) {
        std::uint32_t at = c.host();
        return object->AG_BpInfo(1, &at);
    }
    void end() {
        ASSERT_EQ(object->AG_Init(0x40C, 0), 0u);
        head = nullptr;
        records.clear();
    }
    // Where channel 1 (kind 10, bit 0x01) breaks on every plane the target
    // runs in.
    Planes halting() const {
        Planes out;
        for (std::size_t hw : banked ? std::vector<std::size_t>{0, 1, 2, 3} : std::vector<std::size_t>{6})
            for (std::uint32_t a = 0; a <= 0xFFFF; ++a)
                if (board.select(hw, static_cast<std::uint16_t>(a)) & TSelectTabelle::ChannelBit(10))
                    out.insert({hw, static_cast<std::uint16_t>(a)});
        return out;
    }

    const bool banked, breakTraceSave, mapSave;
    test::TempDir work;
    const std::string bopt = work.file("projA.bopt");
    const std::string projectFile = work.file("projA.uv2");
    std::unique_ptr<agdi::ProjectRecord> record = std::make_unique<agdi::ProjectRecord>();
    std::list<agdi::BpRecord> records;
    agdi::BpRecord* head = nullptr;
    std::uint32_t pcVar = 0;
};

// After any sequence of sessions of a project, with every combination of
// the two save bits, banked and unbanked, in one loaded driver and in a new
// load each time: the target halts exactly at the IDE's breakpoints of this
// session and the break dialog's own ranges (those only where the project
// saves break and trace settings); AG_BpInfo shows a breakpoint at each of
// the IDE's and at none of the others; setting one where the dialog's range
// already breaks succeeds; the dialog's ranges and the trace settings come
// back from the select file.
TEST(SelectFileSessions, TheTargetHaltsWhereTheIdeAndTheDialogSayAndNowhereElse) {
    struct Addresses {
        Code a, b, c, d;  // b lies in the dialog's range
        Code rangeFrom, rangeTo, traceFrom, traceTo;
    };
    const Addresses unbanked{{0, 0x010E}, {0, 0x0305}, {0, 0x1000}, {0, 0x0123},
                             {0, 0x0300}, {0, 0x0310}, {0, 0x0400}, {0, 0x041F}};
    const Addresses fourBanks{{1, 0x810E}, {2, 0x8305}, {3, 0x9000}, {0, 0x0123},
                              {2, 0x8300}, {2, 0x8310}, {1, 0x9400}, {1, 0x941F}};
    int cases = 0;
    for (const bool banked : {false, true})
        for (const bool breakTrace : {false, true})
            for (const bool map : {false, true})
                for (const bool newDriver : {false, true}) {
                    SCOPED_TRACE(std::string(banked ? "banked" : "unbanked") + (breakTrace ? ", break/trace" : "") +
                                 (map ? ", map" : "") + (newDriver ? ", new driver load" : ", one driver load"));
                    ++cases;
                    const Addresses& x = banked ? fourBanks : unbanked;
                    ProjectRig p(banked, breakTrace, map);
                    const std::vector<std::vector<Code>> sessions = {{x.a, x.b, x.c}, {x.d, x.b}, {x.a}};
                    std::set<Code> dialog;
                    for (std::uint32_t o = x.rangeFrom.offset; o <= x.rangeTo.offset; ++o)
                        dialog.insert({x.rangeFrom.bank, static_cast<std::uint16_t>(o)});
                    std::string dialogText, traceText;
                    for (std::size_t s = 0; s < sessions.size(); ++s) {
                        SCOPED_TRACE("session " + std::to_string(s + 1));
                        ASSERT_NO_FATAL_FAILURE(p.start(newDriver || s == 0));
                        const bool dialogBack = s > 0 && breakTrace;
                        if (s == 0) {
                            p.configure();
                            // As the break and trace dialogs' OK leaves them.
                            p.object->SelectTable().SetItemText(10, p.range(x.rangeFrom, x.rangeTo));
                            p.object->SelectTable().SetItemText(14, p.range(x.traceFrom, x.traceTo));
                            dialogText = p.object->SelectTable().GetItemText(10);
                            traceText = p.object->SelectTable().GetItemText(14);
                        } else if (dialogBack) {
                            EXPECT_EQ(p.object->SelectTable().GetItemText(10), dialogText);
                            EXPECT_EQ(p.object->SelectTable().GetItemText(14), traceText);
                        } else {
                            EXPECT_EQ(p.object->SelectTable().GetItemText(10), "");
                        }
                        p.boxes.clear();
                        for (const Code& c : sessions[s]) EXPECT_NE(p.setBreak(c), nullptr) << p.text(c);
                        for (const auto& b : p.boxes.shown()) ADD_FAILURE() << b.text;

                        const std::set<Code> ide(sessions[s].begin(), sessions[s].end());
                        std::set<Code> halts = ide;
                        if (s == 0 || dialogBack) halts.insert(dialog.begin(), dialog.end());
                        Planes expected;
                        for (const Code& c : halts) expected.merge(planesOf(c, banked));
                        EXPECT_EQ(p.halting(), expected);
                        if (s > 0) {
                            // The select file read again, as the load put off
                            // until the target's first reset reads it: the
                            // IDE's breakpoints of this session stay.
                            TProjectFiles& files = p.object->ProjectFiles();
                            files.LoadSelectFile(files.SelectFileName(), false);
                            EXPECT_EQ(p.halting(), expected);
                        }
                        std::set<Code> asked = dialog;
                        for (const auto& list : sessions) asked.insert(list.begin(), list.end());
                        for (const Code& c : asked) {
                            const bool onBoard = p.board.select(planesOf(c, banked).begin()->first, c.offset) &
                                                 TSelectTabelle::ChannelBit(10);
                            const std::uint32_t info = p.bpInfo(c);
                            EXPECT_EQ(info, ide.count(c) ? 0x08u : 0u) << p.text(c);
                            // What AG_BpInfo shows, the board does.
                            if (info & 0x08) {
                                EXPECT_TRUE(onBoard) << p.text(c);
                            }
                        }
                        ASSERT_NO_FATAL_FAILURE(p.end());
                    }
                }
    EXPECT_EQ(cases, 16);
}

// A project's program file names what is debugged: when it is gone, the
// next session of the same loaded driver has no symbols and no lines, not
// the last session's; when it is there, they are its own.
TEST(SelectFileSessions, SymbolsAndLinesAreOnlyThoseOfTheProgramFile) {
    for (const bool present : {false, true}) {
        SCOPED_TRACE(present ? "program file present" : "program file missing");
        ProjectRig p(false, false, false);
        ASSERT_NO_FATAL_FAILURE(p.start(true));
        const std::size_t symbols = p.object->Symbols().Count(), lines = p.object->Lines().Count();
        ASSERT_GT(symbols, 0u);
        ASSERT_GT(lines, 0u);
        ASSERT_NO_FATAL_FAILURE(p.end());
        if (!present) std::strncpy(p.record->programFile, p.work.file("gone.omf").c_str(), 259);
        ASSERT_NO_FATAL_FAILURE(p.start(false));
        EXPECT_EQ(p.object->Symbols().Count(), present ? symbols : 0u);
        EXPECT_EQ(p.object->Lines().Count(), present ? lines : 0u);
        EXPECT_EQ(p.object->Symbols().MainFunction() != nullptr, present);
        ASSERT_NO_FATAL_FAILURE(p.end());
    }
}

}  // namespace
}  // namespace tarvex
