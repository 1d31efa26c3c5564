#include "ui/qt/driver/lpc_config.hpp"

#include <QTabWidget>

#include "ui/forms/options_forms.hpp"

namespace tarvex::ui::qt {

LpcConfigDialog::LpcConfigDialog(LpcConfigModel& model, QWidget* parent)
    : DialogBase(model, parent), model_(model), form_(*this, forms::lpcConfigForm(), model, model.events(dialogWindow(*this, form_))) {
    const auto events = model.events(dialogWindow(*this, form_));
    for (const forms::Form* page : {&forms::lpcUcfg1Page(), &forms::lpcPartConfigPage()})
        form_.addPage(*page, model, events);
}

QTabWidget* LpcConfigDialog::pages() const { return findChild<QTabWidget*>(); }

bool openLpcConfig(int optionNumber, std::uint8_t& ucfg1, std::uint8_t& partConfig, QWidget* owner,
                   platform::SettingsStore& store) {
    return editLpcBytes(optionNumber, ucfg1, partConfig, store, [owner](LpcConfigModel& model) {
        LpcConfigDialog dialog(model, owner);
        dialog.setWindowModality(Qt::ApplicationModal);
        return dialog.exec() == QDialog::Accepted;
    });
}

}  // namespace tarvex::ui::qt
