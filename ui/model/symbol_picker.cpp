#include "ui/model/symbol_picker.hpp"

#include "core/symbol_table.hpp"
#include "ui/model/symbol_browser.hpp"

namespace tarvex::ui {
namespace {
SymbolPicker* g_picker = nullptr;
}

int klassenKind(Klassen bit) {
    switch (bit) {
        case klasse::Program: return sspProgram;
        case klasse::IntData: return sspIntData;
        case klasse::ExtData: return sspExtData;
        case klasse::Bit: return sspBit;
        case klasse::Konstante: return sspConst;
        case klasse::DateiName: return sspSource;
        case klasse::Modul: return sspModuleFunction;
        case klasse::Typedef: return sspTypedef;
        case klasse::Sfr: return sspSfr;
        default: return -1;
    }
}

const std::vector<Klassen>& klassenFillOrder() {
    // SFR comes fifth, after bit: the order in which the list is described
    // to the user, not the order of the bits.
    static const std::vector<Klassen> order{klasse::Program, klasse::IntData,  klasse::ExtData,
                                            klasse::Bit,     klasse::Sfr,      klasse::Konstante,
                                            klasse::DateiName, klasse::Modul, klasse::Typedef};
    return order;
}

std::uint16_t validatorClasses(Klassen klassen) {
    std::uint16_t out = 0;
    for (Klassen bit : klassenFillOrder())
        if (klassen & bit) out = static_cast<std::uint16_t>(out | (1u << klassenKind(bit)));
    return out;
}

SymbolPicker* currentSymbolPicker() { return g_picker; }

std::optional<PickedSymbol> pickSymbol(const SymbolPickRequest& request) {
    return g_picker ? g_picker->pick(request) : std::nullopt;
}

BrowserSymbolPicker::BrowserSymbolPicker(std::function<SymbolBrowserSources()> sources,
                                         platform::SettingsStore& store)
    : sources_(std::move(sources)), store_(store) {}

std::optional<PickedSymbol> BrowserSymbolPicker::pick(const SymbolPickRequest& request) {
    SymbolBrowserModel model(sources_(), store_);
    model.SetZeilenNummern(request.mode == PickMode::Lines);
    model.SetRegisterAnzeigen(request.mode == PickMode::Registers);
    if (request.mode == PickMode::Symbols && request.klassen) model.SetKlassen(*request.klassen);
    model.SetAcceptCaption(request.acceptCaption);
    if (!browse(model)) return std::nullopt;
    return model.GetSymbol();
}

ScopedSymbolPicker::ScopedSymbolPicker(SymbolPicker* picker) : saved_(g_picker) { g_picker = picker; }
ScopedSymbolPicker::~ScopedSymbolPicker() { g_picker = saved_; }

}  // namespace tarvex::ui
