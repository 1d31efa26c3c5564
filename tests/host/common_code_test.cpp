// Code of the common area lies in every bank, whichever path writes it: the
// IDE's download and write, the loaders, fill and copy all place a code byte
// by one rule, which this test states in a model of its own, from the
// banking modes' layout of emulation memory.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "emulator/banking.hpp"
#include "emulator/emulator.hpp"
#include "host/agdi_records.hpp"
#include "host/command.hpp"
#include "host/command_executor.hpp"
#include "sim/emulation_memory.hpp"
#include "sim/target.hpp"
#include "tests/support/host/sim_host.hpp"

namespace tarvex {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Planes = std::vector<std::uint8_t>;  // hardware bank * 64 KB + offset
constexpr std::uint32_t Length = 0x20;

// The layout of the banking modes, as the board's emulation memory holds
// them: the highest logical bank and where a logical bank's byte lies.
int maxBankOf(int mode) {
    static constexpr int table[] = {0, 1, 1, 3, 7, 3, 3, 7, 15, 7, 7, 15};
    return table[mode];
}

std::size_t placeOf(int mode, int generation, int bank, std::uint16_t offset) {
    const auto at = [](std::size_t hw, std::uint32_t o) { return hw * 0x10000u + o; };
    if (mode == 0) return at(generation == 0 ? 7 : 6, offset);
    // The hardware banks count down from the top of the mode's group.
    const std::size_t top = mode == 4 || mode == 8 ? 7 : 3;
    if (mode <= 4) return at(top - static_cast<std::size_t>(bank), offset);
    if (mode <= 8) {
        if (offset < 0x8000) return at(top, offset);
        return at(top - static_cast<std::size_t>(bank / 2), bank % 2 ? offset : offset - 0x8000u);
    }
    if (offset < 0x4000) return at(top, offset);
    return at(top - static_cast<std::size_t>(bank / 4), (bank % 4) * 0x4000u + (offset & 0x3FFFu));
}

int versionOf(int mode) {
    for (int version = 0; version <= 5; ++version)
        if (mode != 0 && TBanking::ModeAllowed(version, mode)) return version;
    return 1;
}

// The board's code planes and the rule: a byte at an offset of the common
// area (below the banked area's start, above its end) stands in every bank,
// any other byte in its own.
struct Model {
    int mode;
    int generation;
    Planes planes;
    std::uint16_t start = 0, end = 0xFFFF;

    bool common(std::uint16_t offset) const { return mode != 0 && start != 0 && (offset < start || offset > end); }
    void write(int bank, std::uint16_t offset, std::uint8_t value) {
        if (!common(offset)) {
            planes[placeOf(mode, generation, bank, offset)] = value;
            return;
        }
        for (int b = 0; b <= maxBankOf(mode); ++b) planes[placeOf(mode, generation, b, offset)] = value;
    }
    void write(int bank, std::uint16_t offset, const Bytes& bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            write(bank, static_cast<std::uint16_t>(offset + i), bytes[i]);
    }
    void writeAllBanks(std::uint16_t offset, const Bytes& bytes) {
        for (int b = 0; b <= maxBankOf(mode); ++b) write(b, offset, bytes);
    }
    Bytes read(int bank, std::uint16_t offset, std::uint32_t n) const {
        Bytes out;
        for (std::uint32_t i = 0; i < n; ++i)
            out.push_back(planes[placeOf(mode, generation, bank, static_cast<std::uint16_t>(offset + i))]);
        return out;
    }
};

struct Session : test::SimHost {
    explicit Session(int mode) {
        open(environment());
        EXPECT_EQ(object->AG_Init(0x100, 0), 0u);
        TBanking& banking = object->Banking();
        banking.SetBankingVersion(versionOf(mode));
        banking.SetBankingMode(mode);
        EXPECT_EQ(banking.bankingMode(), mode);
        boxes.clear();
    }
    ~Session() { object.reset(); }

    Planes planes() {
        Planes out(sim::EmulationMemory::Banks * sim::EmulationMemory::PlaneSize);
        board.withTarget([&out](sim::Target& t, sim::TraceRecorder&) {
            for (std::size_t i = 0; i < out.size(); ++i)
                out[i] = t.code(i >> 16, static_cast<std::uint16_t>(i & 0xFFFF));
        });
        return out;
    }
    TBankAdresse address(int bank, std::uint16_t offset) {
        return object->Banking().bankingMode() == 0 ? UnbankedAdresse(offset)
                                                    : BankedAdresse(static_cast<std::uint8_t>(bank), offset);
    }
    bool memAcc(std::uint16_t code, int bank, std::uint16_t offset, Bytes bytes) {
        agdi::MemRequest r{0xFF000000u | static_cast<std::uint32_t>(bank) << 16 | offset, 0};
        return object->AG_MemAcc(code, bytes.data(), &r, static_cast<std::uint32_t>(bytes.size())) == 0;
    }
    bool load(const std::string& name, const Bytes& content, std::uint8_t format, TBankAdresse at) {
        test::writeBytes(root.file(name), content);
        TVokWinKommando c(cmd::Load);
        c.memoryKind = memkind::Program;
        c.fileFormat = format;
        c.text1 = root.file(name);
        c.start = at;
        return Execute(c, object->Commands());
    }
    bool command(std::uint8_t code, TBankAdresse from, TBankAdresse to, TBankAdresse destination,
                 std::uint8_t value) {
        TVokWinKommando c(code);
        c.memoryKind = memkind::Program;
        c.start = from;
        c.end = to;
        c.destination = destination;
        c.value = value;
        return Execute(c, object->Commands());
    }
};

// One data record; a banked file's names its bank by an extended address,
// after one of bank 1, as a banked link writes its files.
std::string hexOf(std::uint16_t offset, const Bytes& bytes, int bank = -1) {
    std::string text;
    if (bank >= 0) text = test::hexLine(4, 0, {0, 1}) + test::hexLine(4, 0, {0, static_cast<std::uint8_t>(bank)});
    return text + test::hexLine(0, offset, bytes) + ":00000001FF\r\n";
}

// One path that writes code: it writes `bytes` at `offset` of `bank` on
// the board and into the model.
struct Path {
    const char* name;
    bool banked;  // needs a banking mode
    std::function<bool(Session&, Model&, int bank, std::uint16_t offset, const Bytes& bytes)> write;
};

const Path paths[] = {
    {"IDE download", false,
     [](Session& s, Model& m, int bank, std::uint16_t offset, const Bytes& bytes) {
         // A download into bank 0 raises the banked area's start to its end.
         if (bank == 0 && m.mode >= 1 && m.mode <= 4 && m.start < offset + bytes.size())
             m.start = static_cast<std::uint16_t>(offset + bytes.size());
         m.write(bank, offset, bytes);
         return s.memAcc(3, bank, offset, bytes);
     }},
    {"IDE download into bank 0", true,
     [](Session& s, Model& m, int, std::uint16_t offset, const Bytes& bytes) {
         if (m.mode <= 4 && m.start < offset + bytes.size()) m.start = static_cast<std::uint16_t>(offset + bytes.size());
         m.write(0, offset, bytes);
         return s.memAcc(3, 0, offset, bytes);
     }},
    {"IDE write", false,
     [](Session& s, Model& m, int bank, std::uint16_t offset, const Bytes& bytes) {
         m.write(bank, offset, bytes);
         return s.memAcc(2, bank, offset, bytes);
     }},
    {"binary load", false,
     [](Session& s, Model& m, int bank, std::uint16_t offset, const Bytes& bytes) {
         m.write(bank, offset, bytes);
         return s.load("code.bin", bytes, fileformat::Binary, s.address(bank, offset));
     }},
    {"binary load into all banks", true,
     [](Session& s, Model& m, int, std::uint16_t offset, const Bytes& bytes) {
         m.writeAllBanks(offset, bytes);
         return s.load("code.bin", bytes, fileformat::Binary, AllBanksAdresse(offset));
     }},
    {"Intel HEX load", false,
     [](Session& s, Model& m, int bank, std::uint16_t offset, const Bytes& bytes) {
         m.write(bank, offset, bytes);
         const std::string text = hexOf(offset, bytes);
         return s.load("code.hex", Bytes(text.begin(), text.end()), fileformat::IntelHex, s.address(bank, 0));
     }},
    {"Intel HEX load of a banked file, bank 0", true,
     [](Session& s, Model& m, int, std::uint16_t offset, const Bytes& bytes) {
         m.write(0, offset, bytes);
         const std::string text = hexOf(offset, bytes, 0);
         return s.load("code.hex", Bytes(text.begin(), text.end()), fileformat::IntelHex, UnbankedAdresse(0));
     }},
    {"Intel HEX load of a banked file", true,
     [](Session& s, Model& m, int bank, std::uint16_t offset, const Bytes& bytes) {
         m.write(bank, offset, bytes);
         const std::string text = hexOf(offset, bytes, bank);
         return s.load("code.hex", Bytes(text.begin(), text.end()), fileformat::IntelHex, UnbankedAdresse(0));
     }},
    {"fill", false,
     [](Session& s, Model& m, int bank, std::uint16_t offset, const Bytes& bytes) {
         m.write(bank, offset, Bytes(bytes.size(), bytes[0]));
         const auto last = static_cast<std::uint16_t>(offset + bytes.size() - 1);
         return s.command(cmd::Initialize, s.address(bank, offset), s.address(bank, last), {}, bytes[0]);
     }},
    {"copy", false,
     [](Session& s, Model& m, int bank, std::uint16_t offset, const Bytes& bytes) {
         // The source, in the banked area above, gets the bytes first.
         const auto source = static_cast<std::uint16_t>(offset + 0x200);
         m.write(bank, source, bytes);
         if (!s.memAcc(2, bank, source, bytes)) return false;
         m.write(bank, offset, m.read(bank, source, static_cast<std::uint32_t>(bytes.size())));
         const auto last = static_cast<std::uint16_t>(source + bytes.size() - 1);
         return s.command(cmd::Copy, s.address(bank, source), s.address(bank, last), s.address(bank, offset), 0);
     }},
};

std::string firstDifference(const Planes& board, const Planes& model) {
    for (std::size_t i = 0; i < board.size(); ++i)
        if (board[i] != model[i]) {
            char text[80];
            std::snprintf(text, sizeof text, "hardware bank %zu at %04zX: %02X, the model %02X", i >> 16,
                          i & 0xFFFF, board[i], model[i]);
            return text;
        }
    return "none";
}

// Every banking mode x every path that writes code x a range below, across
// and above the banked area's start, in the highest bank: the board's code
// planes are the model's, and only the IDE's download into bank 0 moves
// the banked area.
TEST(CommonCode, EveryPathPutsTheCommonAreaIntoEveryBank) {
    for (int mode = 0; mode <= 11; ++mode) {
        Session s(mode);
        TBanking& banking = s.object->Banking();
        const std::uint16_t areaStart = mode >= 9 ? 0x4000 : 0x8000;
        const int bank = maxBankOf(mode);
        int serial = 0;
        for (const Path& path : paths) {
            if (path.banked && mode == 0) continue;
            for (const std::int32_t from : {-0x40, -0x10, 0x100}) {
                const auto offset = static_cast<std::uint16_t>(areaStart + from);
                SCOPED_TRACE("mode " + std::to_string(mode) + " / " + path.name + " / at " + std::to_string(from));
                banking.SetBankedAreaStart(mode == 0 ? 0 : areaStart);
                banking.SetBankedAreaEnd(0xFFFF);
                Model m{mode, s.object->Emulator().Generation(), s.planes()};
                m.start = banking.BankedAreaStart();
                m.end = banking.BankedAreaEnd();
                Bytes bytes;
                ++serial;
                for (std::uint32_t i = 0; i < Length; ++i)
                    bytes.push_back(static_cast<std::uint8_t>(0x80 + serial * 7 + i * 3) | 1);
                ASSERT_TRUE(path.write(s, m, bank, offset, bytes));
                EXPECT_EQ(banking.BankedAreaStart(), m.start);
                EXPECT_EQ(firstDifference(s.planes(), m.planes), "none");
            }
        }
    }
}

}  // namespace
}  // namespace tarvex
