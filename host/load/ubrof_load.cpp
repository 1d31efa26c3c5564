#include "host/load/ubrof_load.hpp"

#include "core/ansi_case.hpp"
#include "core/errors.hpp"
#include "core/messages.hpp"
#include "platform/exception.hpp"
#include "platform/stream.hpp"

namespace tarvex {

namespace {

constexpr std::uint8_t UbrofForm = 1;
constexpr std::uint8_t RegisterKind = 12;

int kindOfSegment(std::uint16_t segmentType) {
    switch (segmentType & 0x1F) {
    case 0: return (segmentType & 0x60) != 0 ? sspConst : sspProgram;
    case 1: return sspProgram;
    case 2:
    case 4: return sspIntData;
    case 3: return sspExtData;
    case 5: return sspBit;
    case 6: return sspSfr;
    default: return sspConst;
    }
}

}  // namespace

TUbrofTables::TUbrofTables() {
    for (int k : {0, 1, 2, 23, 27}) typeSizes[static_cast<std::size_t>(k)] = 1;
    for (int k : {3, 4, 5, 6, 14, 24, 25, 31}) typeSizes[static_cast<std::size_t>(k)] = 2;
    for (int k : {7, 8, 9}) typeSizes[static_cast<std::size_t>(k)] = 4;
    typeSizes[10] = typeSizes[11] = 8;
    typeSizes[26] = 3;
}

void TUbrofTables::Declare(const TUbrofTagSize& size) {
    if (declared_.test(size.tag)) return;
    declared_.set(size.tag);
    tagSizes.push_back(size);
}

void TUbrofLoad::formatError() const { throw EVokWinFileError(FmtLoadStr(98, fileName_)); }

std::uint8_t TUbrofLoad::sizeOf(std::uint32_t n) const { return n < TUbrofTables::KindCount ? tables_.typeSizes[n] : 0; }

std::uint8_t TUbrofLoad::baseCode(std::uint32_t n, std::uint32_t& index) const {
    const std::uint8_t size = sizeOf(n);
    switch (n) {
    case 0: case 2: case 5: case 7: return static_cast<std::uint8_t>(n);
    case 1: return 3;
    case 3: return size == 1 ? 3 : 5;
    case 4: return size == 1 ? 2 : 4;
    case 6: return 4;
    case 8: return 6;
    case 9: return 12;
    case 10: case 11: return size == 4 ? 12 : 9;
    case 12: return 11;
    case 14: return size == 3 ? 33 : 5;
    default: break;
    }
    if (n < 100) return 0;
    // Type numbers from 100 count the file's type records in order.
    const std::int32_t base =
        typeBase_ >= 0 ? typeBase_ : static_cast<std::int32_t>(symbols_.KindList(sspTypedef)->Count());
    index = static_cast<std::uint32_t>(base) + n - 100;
    return kTypeOfRecord;
}

void TUbrofLoad::prePass(const std::vector<std::uint8_t>& bytes) {
    TUbrofReader reader(std::make_unique<platform::MemoryStream>(bytes));
    for (const auto& t : tables_.tagSizes) reader.AddTagSize(t);
    bool seen = false;
    try {
        // To the end at most: a file need not have 0x4F or 0x3F records.
        while (!reader.Eof()) {
            const auto rec = reader.NextRecord();
            if (rec->tag == ubrof::ProgramEnd) break;
            const auto* size = std::get_if<TUbrofTypeSize>(&rec->body);
            if (size == nullptr) {
                if (seen) break;
                continue;
            }
            seen = true;
            on(*size, rec->tag);
        }
    } catch (const EUbrofRecord&) {
    } catch (const EReadError&) {
    }
}

bool TUbrofLoad::Load(const std::vector<std::uint8_t>& bytes, const std::string& fileName) {
    fileName_ = fileName;
    prePass(bytes);
    survey(bytes);
    TUbrofReader reader(std::make_unique<platform::MemoryStream>(bytes));
    for (const auto& t : tables_.tagSizes) reader.AddTagSize(t);
    tagsSeen_ = reader.TagSizes().size();
    try {
        while (!reader.Eof()) {
            if (cancel_ && cancel_()) return false;
            const auto rec = reader.NextRecord();
            if (!pending_.empty() && rec->tag != ubrof::TypeRecord && rec->tag != ubrof::TypeSize) enterMembers();
            if (rec->tag == ubrof::TagSizes) {
                const auto& all = reader.TagSizes();
                for (std::size_t i = tagsSeen_; i < all.size(); ++i) tables_.Declare(all[i]);
                tagsSeen_ = all.size();
            }
            convert(*rec);
        }
    } catch (const EUbrofRecord&) {
        formatError();
    } catch (const EReadError&) {
        formatError();
    }
    if (!pending_.empty()) enterMembers();
    return true;
}

void TUbrofLoad::openModule(const std::string& name) {
    ++moduleCounter_;
    if (moduleCounter_ == 0) moduleCounter_ = 1;
    functionCounter_ = 0;
    module_ = moduleCounter_;
    moduleName_ = name;
    moduleHasCode_ = false;
    moduleRange_ = Range{};
}

void TUbrofLoad::closeModule() {
    if (moduleCounter_ != 0 && (moduleHasCode_ || lastSourceModule_ == module_)) {
        symbols_.AddModule(moduleName_, moduleCounter_, moduleRange_.start, moduleRange_.end)->form = UbrofForm;
    } else if (moduleCounter_ > 0) {
        // The next module reuses the number.
        --moduleCounter_;
    }
    module_ = 0;
}

void TUbrofLoad::openFunction(const std::string& name) {
    ++functionCounter_;
    function_ = functionCounter_;
    functionName_ = name;
    functionRange_ = Range{};
}

void TUbrofLoad::closeFunction() {
    // A block end without an open function (one too many) enters nothing: as
    // function 0 it would stand for the module.
    if (functionCounter_ != 0 && function_ != 0)
        symbols_.AddFunction(functionName_, module_, functionRange_.start, functionRange_.end, function_)->form =
            UbrofForm;
    function_ = 0;
}

void TUbrofLoad::touch(const TBankAdresse& address, std::uint16_t lastOffset) {
    for (Range* r : {&moduleRange_, &functionRange_}) {
        if (r->pending) {
            r->pending = false;
            r->start = r->end = address;
        } else if (address.offset < r->start.offset) {
            r->start.offset = address.offset;
        }
        if (lastOffset > r->end.offset) r->end.offset = lastOffset;
    }
    moduleHasCode_ = true;
}

bool TUbrofLoad::Cursor::inCode() const { return kindOfSegment(segmentType) == sspProgram; }

void TUbrofLoad::Cursor::position(std::uint8_t type, std::uint32_t value) {
    segmentType = type;
    if (inCode()) runStart = next = value;
}

void TUbrofLoad::codePosition(std::uint8_t segmentType, std::uint32_t value) {
    code_.position(segmentType, value);
    if (code_.inCode()) placedBank(value);
}

// Code and variables placed in a banked file name their bank: what follows
// is no longer common-area code of an all-banks load.
void TUbrofLoad::placedBank(std::uint32_t value) {
    if (banking_) bank_ = static_cast<std::uint8_t>((value >> 16) & 0xFF);
}

// A code address from a 32-bit value, for code, lines, labels and
// locations alike: the bank from bits 16..23 when the file uses banking;
// every bank for an offset outside the banked area. An unbanked file's
// addresses end at 0xFFFF and a banked file's bits 24..31 name nothing: such
// a value has no place.
std::optional<TBankAdresse> TUbrofLoad::place(std::uint32_t value) const {
    const auto offset = static_cast<std::uint16_t>(value & 0xFFFF);
    if (!banking_) return value > 0xFFFF ? std::nullopt : std::optional(UnbankedAdresse(offset));
    if ((value >> 24) != 0) return std::nullopt;
    if (offset < areaStart_ || offset > areaEnd_) return AllBanksAdresse(offset);
    return BankedAdresse(static_cast<std::uint8_t>((value >> 16) & 0xFF), offset);
}

// The survey refused every file with a value that has no place.
TBankAdresse TUbrofLoad::placed(std::uint32_t value) const {
    const std::optional<TBankAdresse> at = place(value);
    if (!at) throw EVokWinAddressError(FmtLoadStr(66, value));
    return *at;
}

// The code addresses a variable names: a label's own, its locations'.
void TUbrofLoad::codeValues(const TUbrofVariable& v, std::vector<std::uint32_t>& out) {
    if ((v.kind == 2 || v.kind == 4) && kindOfSegment(v.segmentType) == sspProgram) out.push_back(v.value);
    for (const auto& l : v.locations) out.push_back(l.address);
}

// A run of code ends with its 64 KiB: an unbanked file has nothing above
// 0xFFFF, and a banked one's next bank is no continuation of this one (its
// start is the reset vector). Bits 24..31 name no bank at all.
void TUbrofLoad::checkRun(const Cursor& at, std::uint32_t count) const {
    const std::uint64_t last = std::uint64_t{at.next} + count - 1;
    const bool fits = banking_ ? (at.runStart >> 24) == 0 && (last >> 16) == (at.runStart >> 16) : last <= 0xFFFF;
    if (fits) return;
    const auto total = static_cast<std::int32_t>(last + 1 - at.runStart);
    if (banking_ && (at.runStart >> 24) == 0) {
        const TBankAdresse start = placed(at.runStart);
        if (!start.allBanks) throw EVokWinAddressError(FmtLoadStr(65, start.bank, start.offset, total));
        throw EVokWinAddressError(FmtLoadStr(64, start.offset, total));
    }
    throw EVokWinAddressError(FmtLoadStr(64, at.runStart, total));
}

// A line stands where the next code byte would: after a run that filled its
// 64 KiB there is no such place.
void TUbrofLoad::checkLine(const Cursor& at) const {
    const bool fits = banking_ ? (at.next >> 24) == 0 && (at.next >> 16) == (at.runStart >> 16) : at.next <= 0xFFFF;
    if (!fits) throw EVokWinAddressError(FmtLoadStr(66, at.next));
}

// The whole file once before anything is converted: its banking decides
// every position, wherever the file declares it, and a position without a
// place refuses the file before a byte or a line of it is entered. A format
// error ends the survey; the conversion meets it at the same record.
void TUbrofLoad::survey(const std::vector<std::uint8_t>& bytes) {
    TUbrofReader reader(std::make_unique<platform::MemoryStream>(bytes));
    for (const auto& t : tables_.tagSizes) reader.AddTagSize(t);
    // The code's shape in file order: a code position (segment type, value),
    // a code record (its size) or a line.
    struct Step {
        enum class Kind : std::uint8_t { Position, Code, Line } kind;
        std::uint8_t segmentType;
        std::uint32_t value;
    };
    std::vector<Step> steps;
    std::vector<std::uint32_t> labels;
    try {
        while (!reader.Eof()) {
            const auto rec = reader.NextRecord();
            if (const auto* p = std::get_if<TUbrofCodePosition>(&rec->body)) {
                steps.push_back({Step::Kind::Position, p->segmentType, p->value});
            } else if (const auto* c = std::get_if<TUbrofCode>(&rec->body)) {
                if (!c->bytes.empty())
                    steps.push_back({Step::Kind::Code, 0, static_cast<std::uint32_t>(c->bytes.size())});
            } else if (std::holds_alternative<TUbrofLine>(rec->body)) {
                steps.push_back({Step::Kind::Line, 0, 0});
            } else if (const auto* b = std::get_if<TUbrofBanking>(&rec->body)) {
                if ((b->flags & 2) != 0) banking_ = true;
            } else if (const auto* f = std::get_if<TUbrofFunction>(&rec->body)) {
                for (const auto& v : f->variables) codeValues(v, labels);
            } else if (const auto* block = std::get_if<TUbrofBlock>(&rec->body)) {
                for (const auto& v : block->variables) codeValues(v, labels);
            } else if (const auto* s = std::get_if<TUbrofSymbol>(&rec->body)) {
                if (rec->tag == ubrof::SymbolValue) continue;
                codeValues(s->variable, labels);
                const std::string upper = AnsiUpperCase(s->variable.name);
                const std::uint32_t value = s->variable.value;
                if (upper == "?BANK_LOW") banking_ = true, areaStart_ = static_cast<std::uint16_t>(value & 0xFFFF);
                if (upper == "?BANK_HIGH") {
                    banking_ = true;
                    areaEnd_ = static_cast<std::uint16_t>(value & 0xFFFF);
                    if (areaEnd_ == 0) areaEnd_ = 0xFFFF;
                }
            }
        }
    } catch (const EUbrofRecord&) {
    } catch (const EReadError&) {
    }
    // Labels are placed once the file's banking is known, as code is.
    for (const std::uint32_t value : labels) placed(value);
    Cursor at;
    for (const Step& step : steps) {
        switch (step.kind) {
        case Step::Kind::Position: at.position(step.segmentType, step.value); break;
        case Step::Kind::Line: checkLine(at); break;
        case Step::Kind::Code:
            if (!at.inCode()) break;
            checkRun(at, step.value);
            if (rangeCheck_) {
                // In pieces of one placement: a run may pass from the common
                // area into the banked one or back.
                std::uint32_t from = at.next;
                for (std::uint32_t i = 1; i <= step.value; ++i) {
                    const std::uint32_t p = at.next + i;
                    if (i < step.value && placed(p).allBanks == placed(from).allBanks) continue;
                    rangeCheck_(placed(from), p - from);
                    from = p;
                }
            }
            at.next += step.value;
            break;
        }
    }
}

void TUbrofLoad::codeBytes(const std::string& bytes) {
    if (!code_.inCode() || bytes.empty()) return;
    checkRun(code_, static_cast<std::uint32_t>(bytes.size()));
    const std::uint32_t lastPosition = code_.next + static_cast<std::uint32_t>(bytes.size()) - 1;
    const auto last = static_cast<std::uint16_t>(lastPosition & 0xFFFF);
    touch(placed(code_.next), last);
    // Each byte by its own position: a run that passes the banked area's
    // start leaves the common area there.
    for (const char c : bytes) {
        if (sink_) {
            sink_(placed(code_.next), static_cast<std::uint8_t>(c));
            ++codeBytes_;
        }
        ++code_.next;
    }
    if (bank_ == BankAll && last > highestCommon_) highestCommon_ = last;
}

TSymbol* TUbrofLoad::variable(const TUbrofVariable& v) {
    std::uint32_t index = 0;
    std::uint32_t size = sizeOf(v.typeNumber);
    const std::uint8_t type = baseCode(v.typeNumber, index);
    if (type == kTypeOfRecord) size = index;
    const int kind = kindOfSegment(v.segmentType);
    if (v.kind != 2 && v.kind != 4) return nullptr;  // registers and the rest have no place
    placedBank(v.value);
    const std::uint8_t klass = v.kind == 2 ? 1 : 0;
    const TBankAdresse address =
        kind == sspProgram ? placed(v.value) : UnbankedAdresse(static_cast<std::uint16_t>(v.value & 0xFFFF));
    if (registers_ != nullptr) {
        const std::string upper = AnsiUpperCase(v.name);
        if (kind == sspBit && (registers_->FindByName(2, v.name) || registers_->FindByName(2, upper))) return nullptr;
        if (kind == sspSfr && (registers_->FindByName(0, v.name) || registers_->FindByName(0, upper))) return nullptr;
    }
    TSymbol* s = symbols_.AddSymbol(kind, v.name, function_, module_, type, size, klass, address);
    s->form = UbrofForm;
    return s;
}

void TUbrofLoad::locations(const std::vector<TUbrofLocation>& items, TSymbol* symbol) {
    bool open = false;
    TLocation current;
    for (const auto& item : items) {
        const TBankAdresse at = placed(item.address);
        if (open && symbol != nullptr) {
            current.end = at;
            TLocation* added = symbols_.Locations().Add();
            *added = current;
            if (symbol->locationCount == 0)
                symbol->firstLocation = static_cast<std::uint32_t>(symbols_.Locations().Count() - 1);
            ++symbol->locationCount;
        }
        open = item.kind != 21;
        if (!open) continue;
        if (item.kind == 2 || item.kind == 4) placedBank(item.value);
        const int segmentKind = kindOfSegment(item.segmentType);
        current = TLocation{};
        current.start = at;
        current.kind = static_cast<std::uint8_t>(item.kind == 8 && segmentKind == sspSfr ? RegisterKind : segmentKind);
        current.offset = static_cast<std::uint16_t>(item.value & 0xFFFF);
        current.bank = static_cast<std::uint8_t>((item.value >> 16) & 0xFF);
        if (current.kind == RegisterKind)
            for (std::size_t b = 0; b < 4; ++b) {
                current.registers[b] = static_cast<std::uint8_t>(item.value >> (8 * b));
                if (current.registers[b] == 0) break;  // the list's end
                current.registerCount = static_cast<std::uint8_t>(b + 1);
            }
    }
}

void TUbrofLoad::on(const TUbrofType& rec, std::uint8_t) {
    if (typeBase_ < 0) typeBase_ = static_cast<std::int32_t>(symbols_.KindList(sspTypedef)->Count());
    const std::uint8_t kind = rec.kind;
    if (kind < 15 || kind == 22 || (kind >= 45 && kind <= 48) || kind > 53) formatError();
    if ((kind >= 42 && kind <= 44) || (kind >= 49 && kind <= 53)) return;
    std::string name;
    TBankAdresse address{};
    address.bank = 0;
    std::uint16_t moduleField = 0, functionField = 0;
    std::uint32_t size = 0;
    std::uint8_t type = 0;
    std::uint8_t klass = kind;
    auto element = [&](std::uint32_t typeNumber) {
        std::uint32_t index = 0;
        type = baseCode(typeNumber, index);
        address.offset = static_cast<std::uint16_t>(index);
    };
    switch (kind) {
    case 15:
        element(rec.baseType);
        size = tables_.typeSizes[15] != 0 ? tables_.typeSizes[15] : 3;
        break;
    case 16:
    case 41:
        element(rec.baseType);
        size = rec.size;
        moduleField = rec.count & 0xFF;
        functionField = (rec.count >> 8) & 0xFF;
        break;
    case 17:
    case 18: {
        name = rec.name;
        size = rec.size;
        type = kTypeOfRecord;
        moduleField = rec.count & 0xFF;
        functionField = (rec.count >> 8) & 0xFF;
        break;
    }
    case 19:
        functionField = rec.first;
        moduleField = rec.second;
        element(rec.baseType);
        size = rec.baseType < TUbrofTables::KindCount ? sizeOf(rec.baseType) : 0;
        break;
    case 20:
    case 35: {
        size = 1;
        element(rec.baseType);
        functionField = rec.first;
        if (kind == 35) address.bank = static_cast<std::uint8_t>((rec.value >> 4) & 0x1F);
        moduleField = static_cast<std::uint16_t>(rec.count & 0xFF);
        for (std::size_t i = 0; i < rec.parameters.size() && i < 8; ++i) {
            std::uint32_t index = 0;
            const std::uint8_t code = baseCode(rec.parameters[i], index);
            if (code == kTypeOfRecord)
                name += std::string{static_cast<char>(index & 0xFF), static_cast<char>((index >> 8) & 0xFF)};
            else
                name += std::string{static_cast<char>(code), '\0'};
        }
        break;
    }
    case 21:
    case 36:
        moduleField = static_cast<std::uint16_t>(rec.value & 0xFF);
        if (kind == 36) functionField = static_cast<std::uint16_t>((rec.value >> 8) & 0xFF);
        klass = 21;
        element(rec.baseType);
        size = sizeOf(rec.baseType);
        break;
    default: {  // pointer kinds 23..34, 37..40
        element(rec.baseType);
        address.bank = 2;
        functionField = 1;
        size = sizeOf(kind);
        switch (kind) {
        case 23: moduleField = 1; break;
        case 24: moduleField = 2; break;
        case 25: moduleField = 5; break;
        case 26: moduleField = 0, address.bank = 1; break;
        case 27: moduleField = 3; break;
        case 28: case 29: case 30: klass = 28; break;
        case 31: moduleField = 5, functionField = 2; break;
        default: klass = 29; break;
        }
        if (size != 0) klass = 40;
        break;
    }
    }
    TSymbol* s = symbols_.AddSymbol(sspTypedef, name, functionField, moduleField, type, size, klass, address);
    s->form = UbrofForm;
    if (kind != 17 && kind != 18) return;
    // The members wait until the type records that follow are in, so that
    // the structure's own index and its members' indices stay in order.
    PendingStruct p;
    p.symbol = s;
    p.kind = kind;
    std::uint8_t sequence = 0;
    for (const auto& e : rec.elements) {
        PendingMember m;
        m.name = e.name;
        if (++sequence == 0) sequence = 1;
        m.address.bank = sequence;
        std::uint32_t index = 0;
        m.type = baseCode(e.typeNumber, index);
        m.address.offset = static_cast<std::uint16_t>(index);
        m.size = m.type == kTypeOfRecord ? 0 : sizeOf(e.typeNumber);
        m.offsetLow = static_cast<std::uint8_t>(e.offset & 0xFF);
        m.offsetHigh = static_cast<std::uint8_t>((e.offset >> 8) & 0xFF);
        p.members.push_back(std::move(m));
    }
    pending_.push_back(std::move(p));
}

void TUbrofLoad::enterMembers() {
    for (auto& p : pending_) {
        symbols_.SetTypeReference(p.symbol, p.symbol->type,
                                  static_cast<std::uint16_t>(symbols_.KindList(sspTypedef)->Count()));
        for (const auto& m : p.members)
            symbols_.AddSymbol(sspTypedef, m.name, m.offsetHigh, m.offsetLow, m.type, m.size, p.kind, m.address)
                ->form = UbrofForm;
    }
    pending_.clear();
}

void TUbrofLoad::convert(const TUbrofRecord& rec) {
    std::visit([&](const auto& body) { on(body, rec.tag); }, rec.body);
}

void TUbrofLoad::on(const TUbrofModuleHeader& rec, std::uint8_t) { openModule(rec.name); }

void TUbrofLoad::on(const TUbrofCode& rec, std::uint8_t) { codeBytes(rec.bytes); }

void TUbrofLoad::on(const TUbrofModuleEnd&, std::uint8_t) { closeModule(); }

void TUbrofLoad::on(const TUbrofProgramEnd&, std::uint8_t) { closeModule(); }

void TUbrofLoad::on(const TUbrofSourceFile& rec, std::uint8_t) {
    if (module_ != 0) symbols_.AddFileName(rec.name, module_, 0)->form = UbrofForm;
    lastSourceModule_ = module_;
}

void TUbrofLoad::on(const TUbrofLine& rec, std::uint8_t) {
    // A line places the module as code does: a module with lines is entered.
    checkLine(code_);
    const TBankAdresse at = placed(code_.next);
    touch(at, at.offset);
    lines_.AddLineOnce(at, static_cast<std::int32_t>(rec.line), sourceIndex_, function_, module_);
}

void TUbrofLoad::on(const TUbrofBlock& rec, std::uint8_t) {
    ++nesting_;
    for (const auto& v : rec.variables) locations(v.locations, variable(v));
}

void TUbrofLoad::on(const TUbrofBlockEnd&, std::uint8_t) {
    if (nesting_ == 0)
        closeFunction();
    else
        --nesting_;
}

void TUbrofLoad::on(const TUbrofSymbol& rec, std::uint8_t tag) {
    // A symbol value (0xCE) places nothing. The bank limits among the
    // symbols are in force from the file's start (the survey).
    if (tag == ubrof::SymbolValue) return;
    locations(rec.variable.locations, variable(rec.variable));
}

void TUbrofLoad::on(const TUbrofTypeSize& rec, std::uint8_t) {
    if (rec.kind < TUbrofTables::KindCount) tables_.typeSizes[rec.kind] = static_cast<std::uint8_t>(rec.size);
}

void TUbrofLoad::on(const TUbrofFunction& rec, std::uint8_t) {
    openFunction(rec.name);
    for (const auto& v : rec.variables) locations(v.locations, variable(v));
}

void TUbrofLoad::on(const TUbrofCodePosition& rec, std::uint8_t) { codePosition(rec.segmentType, rec.value); }

void TUbrofLoad::on(const TUbrofIndexedSource& rec, std::uint8_t) {
    if (module_ != 0) symbols_.AddFileName(rec.name, module_, rec.index)->form = UbrofForm;
    lastSourceModule_ = module_;
    sourceIndex_ = 0;
}

void TUbrofLoad::on(const TUbrofSourceIndex& rec, std::uint8_t) { sourceIndex_ = rec.index; }

}  // namespace tarvex
