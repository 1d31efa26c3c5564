// Sessions of a banked project over the simulated board whose project option
// file or select file was damaged between two sessions: the driver starts,
// holds nothing of a file it refused, and starts again the next time.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "core/bank_adressen.hpp"
#include "core/value_stream.hpp"
#include "emulator/banking.hpp"
#include "emulator/debug/select_table.hpp"
#include "host/agdi_records.hpp"
#include "host/options.hpp"
#include "platform/stream.hpp"
#include "tests/support/host/sim_host.hpp"

namespace tarvex {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Where each value of a stream of the value encoding begins.
std::vector<std::size_t> valueStarts(const Bytes& bytes) {
    platform::MemoryStream m(bytes);
    ValueReader r(m);
    std::vector<std::size_t> out;
    while (!r.EndOfStream()) {
        out.push_back(static_cast<std::size_t>(m.position()));
        r.SkipValue();
    }
    return out;
}

struct Project : test::SimHost {
    Project() {
        std::memset(record.get(), 0, sizeof(agdi::ProjectRecord));
        std::strncpy(record->optionString, bopt.c_str(), sizeof record->optionString - 1);
        record->projectFile = projectFile.c_str();
    }
    // A session's start as the IDE makes it, in a new driver load; the
    // start's answer.
    std::uint32_t start() {
        object.reset();
        open(environment());
        boxes.clear();
        object->AG_Init(0x300 + 14, reinterpret_cast<std::uintptr_t>(&head));
        object->AG_Init(0x300 + 15, reinterpret_cast<std::uintptr_t>(&pcVar));
        EXPECT_EQ(object->EnumUv351(record.get(), 2), 8051u);
        return object->AG_Init(0x100, 0);
    }
    // The IDE reads the code at the reset address.
    std::uint32_t readCode() {
        std::uint8_t bytes[16] = {};
        agdi::MemRequest r{0xFF000000u, 0};
        return object->AG_MemAcc(1, bytes, &r, sizeof bytes);
    }
    void end() { EXPECT_EQ(object->AG_Init(0x40C, 0), 0u); }
    std::string boxText() const {
        std::string out;
        for (const auto& b : boxes.shown()) out += b.text + "|";
        return out;
    }

    test::TempDir work;
    const std::string bopt = work.file("proj.bopt");
    const std::string btm = work.file("proj.btm");
    const std::string projectFile = work.file("proj.uv2");
    std::unique_ptr<agdi::ProjectRecord> record = std::make_unique<agdi::ProjectRecord>();
    void* head = nullptr;
    std::uint32_t pcVar = 0;
};

// The first session of the project: banking mode 3 with its port at 0x90,
// a break range, both save bits; its files as the tear-down wrote them.
struct GoodFiles {
    Bytes bopt, btm;
    // The select table's texts in a session with the good files, and in one
    // without a select file.
    std::vector<std::string> texts, withoutSelectFile;
};

std::vector<std::string> selectTexts(Project& p) {
    std::vector<std::string> out;
    for (int kind = 10; kind <= 23; ++kind) out.push_back(p.object->SelectTable().GetItemText(kind));
    return out;
}

GoodFiles firstSession(Project& p) {
    EXPECT_EQ(p.start(), 0u);
    p.object->Options().SetOptionBit(TBasisOptionen::BreakTraceSaveBit, true);
    p.object->Options().SetOptionBit(TBasisOptionen::MapSaveBit, true);
    p.object->Banking().SetBankingVersion(1);
    p.object->Banking().SetBankingMode(3);
    p.object->Banking().SetBankedAreaStart(0x8000);
    p.object->SelectTable().SetItemText(10, "0300-0310");
    const TBanking& banking = p.object->Banking();
    p.object->SelectTable().SetItemText(14, BankAdresseToStr(BankedAdresse(1, 0x9400), &banking) + "-" +
                                                BankAdresseToStr(BankedAdresse(1, 0x941F), &banking));
    p.end();
    GoodFiles good{test::readBytes(p.bopt), test::readBytes(p.btm), {}, {}};
    EXPECT_EQ(p.start(), 0u);
    good.texts = selectTexts(p);
    p.end();
    std::filesystem::remove(p.btm);
    EXPECT_EQ(p.start(), 0u);
    good.withoutSelectFile = selectTexts(p);
    p.end();
    EXPECT_NE(good.texts, good.withoutSelectFile);
    return good;
}

// Two sessions over the damaged files. Both start and read the target; a
// refused option file leaves the defaults (no banking) and one box naming
// it, a refused select file no break range and one box naming it; the
// tear-down writes no refused file back.
void twoSessions(Project& p, const GoodFiles& good, const Bytes& bopt, const Bytes& btm) {
    test::writeBytes(p.bopt, bopt);
    test::writeBytes(p.btm, btm);
    for (int session = 1; session <= 2; ++session) {
        SCOPED_TRACE("session " + std::to_string(session));
        ASSERT_EQ(p.start(), 0u) << p.boxText();
        EXPECT_EQ(p.readCode(), 0u);
        const std::string boxes = p.boxText();
        const bool optionsRefused = boxes.find("Error while loading options") != std::string::npos ||
                                    boxes.find(p.bopt + " is not a valid") != std::string::npos ||
                                    boxes.find("of option file " + p.bopt) != std::string::npos;
        const bool selectRefused = boxes.find(p.btm) != std::string::npos;
        EXPECT_LE(p.boxes.shown().size(), 2u) << boxes;
        if (optionsRefused) {
            EXPECT_EQ(p.object->Banking().bankingMode(), 0) << boxes;
            EXPECT_EQ(p.object->Banking().SfrPort(), "P1");
        }
        EXPECT_TRUE(TBanking::SfrPortOf(p.object->Banking().SfrPort(), p.object->Registers()).has_value());
        if (selectRefused) {
            EXPECT_EQ(selectTexts(p), good.withoutSelectFile) << boxes;
        }
        if (!optionsRefused && !selectRefused && bopt == good.bopt && btm == good.btm) {
            EXPECT_EQ(p.object->Banking().bankingMode(), 3);
            EXPECT_EQ(selectTexts(p), good.texts);
        }
        p.end();
        if (optionsRefused) {
            EXPECT_EQ(test::readBytes(p.bopt), bopt);
        }
        if (selectRefused) {
            EXPECT_EQ(test::readBytes(p.btm), btm);
        }
    }
}

// The bank port of the option file's banking section set to each of a few
// values (those below 0x80 no setter takes), and a sample of the other
// bytes and cuts of both files: every session starts and reads the target.
TEST(DamagedFileSessions, TheDriverStartsAndHoldsNothingOfARefusedFile) {
    Project p;
    const GoodFiles good = firstSession(p);
    ASSERT_FALSE(good.bopt.empty());
    ASSERT_FALSE(good.btm.empty());
    // The banking's section is the file's last 17 values; its port is the
    // fifth, 0x90 in two bytes after its type byte.
    const std::vector<std::size_t> starts = valueStarts(good.bopt);
    ASSERT_GE(starts.size(), 17u);
    const std::size_t port = starts[starts.size() - 17 + 4] + 1;
    ASSERT_EQ(good.bopt[port], 0x90);
    int sessions = 0;
    const auto damaged = [&](const Bytes& bopt, const Bytes& btm, const std::string& what) {
        SCOPED_TRACE(what);
        twoSessions(p, good, bopt, btm);
        sessions += 2;
    };
    damaged(good.bopt, good.btm, "good files");
    for (const std::uint8_t b : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
        Bytes bopt = good.bopt;
        bopt[port] = b;
        damaged(bopt, good.btm, "bank port " + std::to_string(b));
    }
    const auto sample = [&](const Bytes& file, bool options) {
        for (std::size_t at = 0; at < file.size(); at += file.size() / 6 + 1)
            for (const std::uint8_t b : {0x00, 0xFF}) {
                Bytes d = file;
                d[at] = b;
                damaged(options ? d : good.bopt, options ? good.btm : d,
                        std::string(options ? "option" : "select") + " byte " + std::to_string(at) + " := " +
                            std::to_string(b));
            }
        for (const std::size_t cut : {file.size() / 3, file.size() - 1}) {
            const Bytes d(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
            damaged(options ? d : good.bopt, options ? good.btm : d,
                    std::string(options ? "option" : "select") + " cut " + std::to_string(cut));
        }
    };
    sample(good.bopt, true);
    sample(good.btm, false);
    std::cout << sessions << " sessions\n";
}

// The target description file damaged (a sample of its bytes in the core
// processor's section and elsewhere, set to each of a few values, and a few
// cuts): every session starts and reads the target; a refused file is named
// in one box and nothing of it is in force (no processor list, the built-in
// processor), and the next session starts as well.
TEST(DamagedFileSessions, ADamagedTargetDescriptionFileLeavesTheBuiltInProcessor) {
    Project p;
    firstSession(p);
    const std::string regs = p.root.file("VokRegs.txt");
    const Bytes file = test::readBytes(regs);
    const std::size_t core = std::string(file.begin(), file.end()).find("CPU=80C51,");
    ASSERT_NE(core, std::string::npos);
    std::vector<std::pair<std::string, Bytes>> cases;
    for (std::size_t at : {core, core + 4, core + 27, core + 40, core + 70, core + 120, core + 400, file.size() / 2,
                           file.size() - 3})
        for (const std::uint8_t b : {0x00, 0x7F, 0xFF}) {
            Bytes d = file;
            d[at] = b;
            cases.emplace_back("byte " + std::to_string(at) + " := " + std::to_string(b), d);
        }
    for (const std::size_t cut : {std::size_t{0}, core + 10, core + 200, file.size() / 2})
        cases.emplace_back("cut " + std::to_string(cut),
                           Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut)));
    int refused = 0;
    for (const auto& [what, damaged] : cases) {
        SCOPED_TRACE(what);
        test::writeBytes(regs, damaged);
        for (int session = 1; session <= 2; ++session) {
            SCOPED_TRACE("session " + std::to_string(session));
            ASSERT_EQ(p.start(), 0u) << p.boxText();
            EXPECT_EQ(p.readCode(), 0u);
            const std::string boxes = p.boxText();
            if (boxes.find(regs) != std::string::npos) {
                ++refused;
                EXPECT_EQ(p.object->Options().TargetList().Count(), 0u);
                EXPECT_EQ(p.object->Options().TargetName(), "80C51");
            } else {
                EXPECT_GT(p.object->Options().TargetList().Count(), 0u);
            }
            p.end();
        }
    }
    EXPECT_GT(refused, 10);
    test::writeBytes(regs, file);
    ASSERT_EQ(p.start(), 0u);
    EXPECT_EQ(p.boxText(), "");
    EXPECT_EQ(p.object->Options().TargetList().Count(), 14u);
    EXPECT_EQ(p.object->Banking().bankingMode(), 3);
    p.end();
}

}  // namespace
}  // namespace tarvex
