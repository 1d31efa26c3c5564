// The select lists as text: a range's and a list's text for the dialogs
// and the conversion of an entered range into an item, with the symbol
// classes a kind's ranges may name.
#include <string>

#include "core/errors.hpp"
#include "core/format.hpp"
#include "emulator/banking.hpp"
#include "emulator/debug/select_table.hpp"

namespace tarvex {

namespace {

constexpr std::uint16_t kClassesCode = 0x802, kClassesLine = 0x800, kClassesData = 0x008, kClassesTraceCode = 0x803,
                        kClassesDataBus = 0x040;

}  // namespace

std::string_view SelectModeName(int mode) {
    static constexpr std::string_view names[6] = {"OPCODE", "LINE NUMBER", "PROGRAM", "READ", "WRITE", "READ+WRITE"};
    return mode >= 0 && mode <= 5 ? names[mode] : std::string_view();
}

// ---------------------------------------------------------------- texts

std::string TSelectTabelle::addressText(const TBankAdresse& a, int kind) const {
    if (HasSelectRole(kind, SelectRole::BreakData)) return Format("%.2X", a.offset & 0xFF);
    return BankAdresseToStr(a, &banking_);
}

std::string TSelectTabelle::ItemText(const TSelectItem& item, int kind) const {
    std::string text = item.named && !item.name1.empty() ? item.name1 : addressText(item.start, kind);
    if (item.named && !item.name2.empty()) {
        text += trennung_ + item.name2;
    } else if (item.start != item.end) {
        text += trennung_ + addressText(item.end, kind);
    }
    return text;
}

std::string TSelectTabelle::GetItemText(int kind) const {
    std::string text;
    for (const auto& item : GetList(kind)) {
        if (!text.empty()) text += ';';
        text += ItemText(*item, kind);
    }
    return text;
}

std::string TSelectTabelle::GetItemTextPlain(int kind) const {
    std::string text = GetItemText(kind);
    std::erase(text, '\0');
    return text;
}

void TSelectTabelle::GetItems(int kind, std::vector<std::string>& lines) const {
    lines.clear();
    for (const auto& item : GetList(kind)) lines.push_back(ItemText(*item, kind));
}

void TSelectTabelle::SetTrennung(std::string separator) {
    trennung_ = std::move(separator);
    validator_->SetTrennung(trennung_);
}

void TSelectTabelle::setUpValidator(int kind) {
    const SelectKindInfo& row = *SelectKindRow(kind);
    std::uint16_t classes = kClassesTraceCode;
    switch (row.classes) {
        case SelectClasses::ByBreakMode: {
            const int mode = GetSelectMode(kind);
            classes = mode == select_mode::LineNumber ? kClassesLine
                      : mode <= select_mode::Program  ? kClassesCode
                                                      : kClassesData;
            break;
        }
        case SelectClasses::ByTraceMode: classes = codeMode(kind) ? kClassesTraceCode : kClassesData; break;
        case SelectClasses::Line: classes = kClassesLine; break;
        case SelectClasses::DataBus: classes = kClassesDataBus; break;
        case SelectClasses::TraceCode: classes = kClassesTraceCode; break;
        case SelectClasses::Data: classes = kClassesData; break;
    }
    validator_->SetKonvertierung(TVokWinKonvertierung::vwkString2BankAdresse);
    validator_->SetZugelassen(vwzBereich | vwzSymbole);
    validator_->SetGanzeGroesse(row.wholeObject);
    validator_->SetSymbolKlassen(classes);
}

std::unique_ptr<TSelectItem> TSelectTabelle::TextToItem(std::string_view text, int kind) {
    checkKind(kind);
    if (kind == select_kind::ProgramMap) banking_.CheckNoBanking();
    if (kind == select_kind::ExtDataMap) CheckExtDataMapping();
    setUpValidator(kind);
    validator_->Konvertieren(text);
    TBankAdresse from = validator_->OutAdresse(TVokWinValidator::kVon);
    TBankAdresse to = validator_->OutAdresse(TVokWinValidator::kBis);
    const SpaceKind space = spaceOf(kind);
    checkSpaceAddress(space, from);
    checkSpaceAddress(space, to);
    SortBankAdressen(from, to);
    auto item = std::make_unique<TSelectItem>();
    item->start = from;
    item->end = to;
    const int fromClass = validator_->OutKlasse(TVokWinValidator::kVon);
    const int toClass = validator_->OutKlasse(TVokWinValidator::kBis);
    const std::string& toText = validator_->OutText(TVokWinValidator::kBis);
    if (fromClass >= 0) {
        item->name1 = validator_->OutText(TVokWinValidator::kVon);
        if (toClass >= 0) {
            item->name2 = toText;
        } else if (toText.empty() && validator_->GanzeGroesse() && fromClass == 0) {
            item->name2 = std::string(1, '\0') + item->name1;
        }
        item->symbolClass = static_cast<std::uint8_t>(fromClass);
        item->named = true;
    } else if (toClass >= 0) {
        item->name2 = toText;
        item->named = true;
    }
    return item;
}

}  // namespace tarvex
