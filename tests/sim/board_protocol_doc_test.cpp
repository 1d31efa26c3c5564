// The simulator's command table and the commands table of
// docs/board-protocol.md name the same commands: neither gains one the other
// lacks.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "sim/board.hpp"

namespace tarvex::sim {
namespace {

// The code spans of each row's "Bytes" column in the section "Commands", as
// the bytes they stand for: a token of two upper-case hex digits is that
// byte, any other token its characters, the spaces between tokens dropped.
std::vector<std::vector<std::string>> documentedRows() {
    std::ifstream in(TARVEX_BOARD_PROTOCOL);
    EXPECT_TRUE(in.good()) << TARVEX_BOARD_PROTOCOL;
    std::vector<std::vector<std::string>> rows;
    bool inSection = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("## ", 0) == 0) inSection = line == "## Commands";
        if (!inSection || line.rfind("| ", 0) != 0) continue;
        const std::size_t open = line.find('|', 1), close = line.find('|', open + 1);
        if (open == std::string::npos || close == std::string::npos) continue;
        const std::string cell = line.substr(open + 1, close - open - 1);
        std::vector<std::string> spans;
        for (std::size_t at = cell.find('`'); at != std::string::npos; at = cell.find('`', at + 1)) {
            const std::size_t end = cell.find('`', at + 1);
            if (end == std::string::npos) break;
            std::string bytes, token;
            const auto flush = [&] {
                const bool hexByte = token.size() == 2 && std::isxdigit(static_cast<unsigned char>(token[0])) &&
                                     std::isxdigit(static_cast<unsigned char>(token[1])) &&
                                     !std::islower(static_cast<unsigned char>(token[0])) &&
                                     !std::islower(static_cast<unsigned char>(token[1]));
                bytes += hexByte ? std::string(1, static_cast<char>(std::stoi(token, nullptr, 16))) : token;
                token.clear();
            };
            for (std::size_t i = at + 1; i < end; ++i) {
                if (cell[i] == ' ') flush();
                else token += cell[i];
            }
            flush();
            spans.push_back(bytes);
            at = end;
        }
        if (!spans.empty()) rows.push_back(spans);
    }
    return rows;
}

// The longest command of the table that begins the bytes; empty for none.
std::string commandOf(const std::string& bytes, const std::vector<std::string_view>& table) {
    std::string found;
    for (const std::string_view prefix : table)
        if (bytes.rfind(prefix, 0) == 0 && prefix.size() > found.size()) found = std::string(prefix);
    return found;
}

std::string printable(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += std::isprint(b) ? std::string(1, c) : "\\x" + std::string(1, "0123456789ABCDEF"[b >> 4]) + "0123456789ABCDEF"[b & 15];
    }
    return out;
}

// Every row of the document begins with a command of the simulator, and
// every command of the simulator begins one of the document's code spans.
TEST(BoardProtocolDoc, TheCommandsTableAndTheSimulatorNameTheSameCommands) {
    const std::vector<std::string_view> table = Board::CommandPrefixes();
    const auto rows = documentedRows();
    ASSERT_GT(rows.size(), 40u);
    std::set<std::string> documented;
    for (const auto& spans : rows) {
        EXPECT_FALSE(commandOf(spans.front(), table).empty())
            << "the document names a command the simulator lacks: " << printable(spans.front());
        for (const auto& s : spans)
            if (const std::string c = commandOf(s, table); !c.empty()) documented.insert(c);
    }
    for (const std::string_view prefix : table)
        EXPECT_TRUE(documented.count(std::string(prefix)))
            << "the simulator knows a command the document lacks: " << printable(std::string(prefix));
}

}  // namespace
}  // namespace tarvex::sim
