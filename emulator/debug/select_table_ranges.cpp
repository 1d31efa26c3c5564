// Setting and clearing ranges: the one set path and the one clear path
// every change takes, the IDE's breakpoints, the containment questions the
// run control and the trace ask, and the default break and map lists.
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "core/line_table.hpp"
#include "core/message_box.hpp"
#include "core/messages.hpp"
#include "emulator/banking.hpp"
#include "emulator/debug/select_table_internal.hpp"
#include "emulator/memory_spaces.hpp"
#include "emulator/target_options.hpp"

namespace tarvex {

using namespace select_detail;

namespace {

constexpr int kMsgRangeSet = 129;

// The address one element further; only used where the result stays
// inside the item it is cut from.
TBankAdresse stepped(const TBankAdresse& a, int delta) {
    const std::uint32_t k = SelectKey(a) + static_cast<std::uint32_t>(delta);
    TBankAdresse r = a;
    r.offset = static_cast<std::uint16_t>(k);
    if (a.banked && !a.allBanks) r.bank = static_cast<std::uint8_t>(k >> 16);
    return r;
}

// A name of the cleared range that a cut end is named after: an expression
// the validator resolves again. A whole-object name has no such form.
std::string cutName(const std::string& name, const char* step) {
    if (name.empty() || name.front() == '\0') return {};
    return "(" + name + step + ")";
}

// Whether the board holds the address for the list's ranges: the banked
// address test, in which an all-banks range holds the offset in every bank.
bool listHolds(const TSelectList& list, const TBankAdresse& address) {
    for (const auto& item : list)
        if (BankAdresseInRange(address, item->start, item->end)) return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------- set and clear

void TSelectTabelle::applySet(TSelectList& target, std::unique_ptr<TSelectItem> item, bool transmit, bool progress) {
    const int kind = target.Kind();
    if (HasSelectRole(kind, SelectRole::Map)) {
        item->start.offset = static_cast<std::uint16_t>(item->start.offset & ~0x3F);
        item->end.offset = static_cast<std::uint16_t>(item->end.offset | 0x3F);
    }
    const std::int32_t low = target.FindContaining(item->start, false);
    const std::int32_t high = target.FindContaining(item->end, true);
    if (low >= 0 && low == high) throw ESelectError(std::string(LoadStr(kMsgRangeSet)));
    if (low >= 0) {
        item->start = target[low].start;
        item->name1 = target[low].name1;
    }
    if (high >= 0) {
        item->end = target[high].end;
        item->name2 = target[high].name2;
    }
    item->flag = true;
    target.DeleteOverlapping(item->start, item->end);
    const std::int32_t at = target.InsertSorted(std::move(item));
    if (transmit) TransmitSelectItem(target[at], kind, true, progress);
    target.Merge();
    target.SetChanged(true);
}

bool TSelectTabelle::applyClear(TSelectList& target, const TSelectItem& request, bool transmit, bool progress) {
    const int kind = target.Kind();
    TSelectItem range = request;
    range.flag = false;
    if (HasSelectRole(kind, SelectRole::Map)) {
        range.start.offset = static_cast<std::uint16_t>(range.start.offset & ~0x3F);
        range.end.offset = static_cast<std::uint16_t>(range.end.offset | 0x3F);
    }
    if (target.FindOverlap(range.start, range.end) < 0) return false;
    if (transmit) TransmitSelectItem(range, kind, false, progress);
    cutItems(target, range);
    if (transmit) reassertRange(range, kind);
    return true;
}

void TSelectTabelle::cutItems(TSelectList& target, const TSelectItem& range) {
    const std::uint32_t cs = SelectKey(range.start), ce = SelectKey(range.end);
    const std::string beforeName = range.named ? cutName(range.name1, "-1") : std::string();
    const std::string afterName =
        !range.named ? std::string() : cutName(range.name2.empty() ? range.name1 : range.name2, "+1");
    for (std::int32_t i = target.Count() - 1; i >= 0; --i) {
        TSelectItem& item = target[i];
        if (!SelectOverlaps(item, cs, ce)) continue;
        const std::uint32_t ks = SelectKey(item.start), ke = SelectKey(item.end);
        if (ks >= cs && ke <= ce) {
            target.DeleteItem(i);
            continue;
        }
        // A part that loses its start keeps the end of a whole object as
        // the object's end ("@name").
        const auto cutStart = [&](TSelectItem& part) {
            part.start = stepped(range.end, 1);
            part.name1 = afterName;
            if (!part.name2.empty() && part.name2.front() == '\0') part.name2.front() = '@';
            part.named = part.named && (!part.name1.empty() || !part.name2.empty());
        };
        if (ks < cs && ke > ce) {
            auto after = std::make_unique<TSelectItem>(item);
            cutStart(*after);
            target.Insert(i + 1, std::move(after));
        }
        if (ks < cs) {
            item.end = stepped(range.start, -1);
            item.name2 = beforeName;
            item.named = item.named && (!item.name1.empty() || !item.name2.empty());
        } else {
            cutStart(item);
        }
    }
    target.SetChanged(true);
}

void TSelectTabelle::listChanged(int kind) {
    if (!live_) return;
    std::uint8_t code = 0;
    if (HasSelectRole(kind, SelectRole::Break)) code = notify::BreakTablesChanged;
    if (HasSelectRole(kind, SelectRole::Trace)) code = notify::TraceTablesChanged;
    if (HasSelectRole(kind, SelectRole::Map))
        code = spaceOf(kind) == SpaceKind::Program ? notify::ProgramChanged : notify::ExtDataChanged;
    if (code != 0) notifier_.send(code, this);
}

void TSelectTabelle::SetRange(std::string_view text, int kind) {
    auto item = TextToItem(text, kind);
    applySet(list(kind), std::move(item), true, true);
    listChanged(kind);
}

void TSelectTabelle::ClearRange(std::string_view text, int kind) {
    const auto item = TextToItem(text, kind);
    if (applyClear(list(kind), *item, true, true)) listChanged(kind);
}

void TSelectTabelle::DeleteItem(int kind, std::int32_t index) {
    TSelectList& target = list(kind);
    if (index < 0 || index >= target.Count()) return;
    const TSelectItem copy = target[index];
    if (applyClear(target, copy, true, false)) listChanged(kind);
}

bool TSelectTabelle::SetItemText(int kind, std::string_view text) {
    if (text == GetItemText(kind)) return false;
    // Every piece is converted and set on a scratch list first: a piece that
    // is refused (by the conversion or by an earlier piece) changes nothing.
    std::vector<std::unique_ptr<TSelectItem>> items;
    std::size_t from = 0;
    while (from <= text.size()) {
        std::size_t to = text.find(';', from);
        if (to == std::string_view::npos) to = text.size();
        const std::string_view piece = text.substr(from, to - from);
        if (piece.find_first_not_of(" \t") != std::string_view::npos) items.push_back(TextToItem(piece, kind));
        from = to + 1;
    }
    TSelectList scratch(static_cast<std::uint8_t>(kind));
    for (const auto& item : items) applySet(scratch, std::make_unique<TSelectItem>(*item), false, false);

    TSelectList& target = list(kind);
    bool changed = false;
    for (std::int32_t i = target.Count() - 1; i >= 0; --i) {
        if (i >= target.Count()) continue;
        const TSelectItem copy = target[i];
        changed = applyClear(target, copy, true, false) || changed;
    }
    for (auto& item : items) {
        applySet(target, std::move(item), true, false);
        changed = true;
    }
    if (changed) listChanged(kind);
    return changed;
}

void TSelectTabelle::AddAddress(const TBankAdresse& address, bool set) {
    const TBankAdresse a = banking_.NormalizeAddress(address);
    const std::uint32_t key = SelectKey(a);
    const auto own = hostBreaks_.find(key);
    TSelectItem at;
    at.start = at.end = a;
    if (!set) {
        if (own == hostBreaks_.end()) return;
        const HostBreak taken = own->second;
        hostBreaks_.erase(own);
        // A range of the dialog's keeps every address it holds; a channel
        // in a data mode holds no code address.
        if (!codeMode(taken.kind) || boardHolds(taken.kind, a)) return;
        try {
            TransmitSelectItem(at, taken.kind, false, true);
        } catch (...) {
            hostBreaks_[key] = taken;
            throw;
        }
        listChanged(taken.kind);
        return;
    }
    if (own != hostBreaks_.end()) return;
    const int channel = BreakChannelAt(a);
    const bool secondByMode = breakMode_ == bmBreak2 || breakMode_ == bmBreak2nachBreak1;
    const int kind = channel == 2 || (channel == 0 && secondByMode) ? select_kind::Break2 : select_kind::Break1;
    if (!codeMode(kind)) accessDenied();
    const bool arrives = !boardHolds(kind, a);
    hostBreaks_[key] = HostBreak{a, kind};
    if (!arrives) return;
    try {
        TransmitSelectItem(at, kind, true, true);
    } catch (...) {
        hostBreaks_.erase(key);
        throw;
    }
    // The select memory's cache follows the board.
    listChanged(kind);
}

std::vector<TSelectItem> TSelectTabelle::BoardRanges(int kind) const {
    std::vector<TSelectItem> out;
    const TSelectList& own = GetList(kind);
    for (const auto& item : own) out.push_back(*item);
    if (!HasSelectRole(kind, SelectRole::Break) || !codeMode(kind)) return out;
    for (const auto& entry : hostBreaks_) {
        const HostBreak& host = entry.second;
        if (host.kind != kind || listHolds(own, host.at)) continue;
        TSelectItem at;
        at.flag = true;
        at.start = at.end = host.at;
        out.push_back(at);
    }
    return out;
}

bool TSelectTabelle::boardHolds(int kind, const TBankAdresse& address) const {
    for (const TSelectItem& item : BoardRanges(kind))
        if (BankAdresseInRange(address, item.start, item.end)) return true;
    return false;
}

bool TSelectTabelle::hasHostBreaks(int kind) const {
    for (const auto& entry : hostBreaks_)
        if (entry.second.kind == kind) return true;
    return false;
}

void TSelectTabelle::reassertRange(const TSelectItem& range, int kind) {
    if (!HasSelectRole(kind, SelectRole::Break)) return;
    for (const TSelectItem& item : BoardRanges(kind))
        if (CompareBankAdresse(item.start, range.end) <= 0 && CompareBankAdresse(range.start, item.end) <= 0)
            TransmitSelectItem(item, kind, true, false);
}

int TSelectTabelle::BreakChannelAt(const TBankAdresse& address) const {
    const auto holds = [&](int kind) { return listHolds(GetList(kind), address); };
    const int m = breakMode_;
    if (codeMode(select_kind::Break1) && (m == bmBreak1 || (m >= bmBreak1orBreak2 && m <= bmBreak2nachBreak1)) && holds(select_kind::Break1)) return 1;
    if (codeMode(select_kind::Break2) && m >= bmBreak2 && m <= bmBreak2nachBreak1 && holds(select_kind::Break2)) return 2;
    return 0;
}

bool TSelectTabelle::ProgramMapped(TBankAdresse start, TBankAdresse end) const {
    for (const auto& item : GetList(select_kind::ProgramMap))
        if (BankAdresseInRange(start, item->start, item->end) && BankAdresseInRange(end, item->start, item->end))
            return true;
    return false;
}

int TSelectTabelle::TraceRangeState(std::int32_t linearStart, std::int32_t linearEnd) const {
    const TBankAdresse start = LinearToBankAdresse(linearStart, &banking_);
    const TBankAdresse end = LinearToBankAdresse(linearEnd, &banking_);
    for (int kind = select_kind::Filter1; kind <= select_kind::Filter3; ++kind) {
        if (!codeMode(kind)) continue;
        const TSelectList& l = GetList(kind);
        const std::int32_t a = l.FindContaining(start, false);
        const std::int32_t b = l.FindContaining(end, true);
        if (a >= 0 && a == b) return 1;
        if (a >= 0 || b >= 0) return 2;
    }
    return 0;
}

void TSelectTabelle::AddTracePair(const TBankAdresse& entry, const TBankAdresse& exit) {
    const SpaceKind space = spaceOf(select_kind::Filter1);
    checkSpaceAddress(space, entry);
    checkSpaceAddress(space, exit);
    const auto pair = [&](const TBankAdresse& from, const TBankAdresse& to, int kind) {
        auto item = std::make_unique<TSelectItem>();
        item->start = from;
        item->end = to;
        SortBankAdressen(item->start, item->end);
        applySet(list(kind), std::move(item), true, false);
        listChanged(kind);
    };
    pair(entry, entry, 14);
    pair(exit, exit, 14);
    pair(entry, exit, 15);
}

bool TSelectTabelle::HighLevelMode() const {
    return lines_ != nullptr && lines_->Count() > 0 && GetSelectMode(select_kind::Filter1) == select_mode::LineNumber;
}

void TSelectTabelle::RefreshTraceCodeMode() {
    const int previous = StoredSelectMode(select_kind::Filter1);
    StoreSelectMode(select_kind::Filter1, 0xFF);
    storeSelectMode(select_kind::Filter1, previous);
    TransmitBreakTraceRegister();
}

// ---------------------------------------------------------------- defaults and maps

void TSelectTabelle::SetDefaults() {
    SetBreakMode(bmBreak1);
    for (int kind = select_kind::Break1; kind <= select_kind::Break2; ++kind) SetCounter(kind, 1);
    for (int kind = select_kind::Break1; kind <= select_kind::Clear2; ++kind) SetSelectMode(kind, select_mode::Opcode);
    for (int kind = select_kind::Break1; kind <= select_kind::Clear2; ++kind) {
        bool cleared = applyClear(list(kind), *wholeSpaceItem(SpaceKind::Program), true, false);
        if (spaces_.maxAddress(SpaceKind::Program).banked) {
            TSelectItem all;
            all.start = AllBanksAdresse(spaces_.minAddress(SpaceKind::Program).offset);
            all.end = AllBanksAdresse(spaces_.maxAddress(SpaceKind::Program).offset);
            cleared = applyClear(list(kind), all, true, false) || cleared;
        }
        if (cleared) listChanged(kind);
    }
    for (int kind = select_kind::Break1Data; kind <= select_kind::Clear2Data; ++kind) {
        auto all = std::make_unique<TSelectItem>();
        all->start = UnbankedAdresse(0x00);
        all->end = UnbankedAdresse(0xFF);
        TSelectList& target = list(kind);
        const std::int32_t at = target.FindContaining(all->start, false);
        if (at >= 0 && at == target.FindContaining(all->end, true)) continue;
        applySet(target, std::move(all), true, false);
    }
    logicProbeText_.clear();
    logicProbesDirty_ = true;
    TransmitBreakTraceRegister();
}

void TSelectTabelle::SetMapDefaults() {
    TSelectList& program = list(select_kind::ProgramMap);
    auto whole = wholeSpaceItem(SpaceKind::Program);
    const std::int32_t at = program.FindContaining(whole->start, false);
    if (at < 0 || at != program.FindContaining(whole->end, true)) {
        applySet(program, std::move(whole), true, false);
        listChanged(select_kind::ProgramMap);
    }
    if (applyClear(list(select_kind::ExtDataMap), *wholeSpaceItem(SpaceKind::ExtData), true, false)) listChanged(select_kind::ExtDataMap);
}

void TSelectTabelle::ResetExtDataMap() {
    if (GetList(select_kind::ExtDataMap).Empty()) return;
    InformationBox(FmtResStr(rs::NoMappingOfExtData, options_.podName()) + " Clearing map addresses",
                   platform::mb::IconInformation);
    if (applyClear(list(select_kind::ExtDataMap), *wholeSpaceItem(SpaceKind::ExtData), true, false)) listChanged(select_kind::ExtDataMap);
}

void TSelectTabelle::CheckExtDataMapping() const {
    const int pod = options_.podKennung();
    if ((pod == 0 || pod == 11) && !options_.systemMode())
        throw ESelectError(FmtResStr(rs::NoMappingOfExtData, options_.podName()));
}

}  // namespace tarvex
