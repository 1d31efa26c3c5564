#pragma once
// The one entry through which every menu form gives what its OK asks for:
// `commandAfterOk()` on each form's model answers the command (or chain) to
// run, or none when the closed form asks for nothing.
#include <memory>

#include "host/command.hpp"

namespace tarvex::ui {

// The command a form's own fill writes; none when it wrote no command code.
template <typename Fill>
std::unique_ptr<TBasisVokWinKommando> filledCommand(Fill&& fill) {
    auto command = std::make_unique<TVokWinKommando>();
    fill(static_cast<TKommandoStruktur&>(*command));
    if (command->code == cmd::None) return nullptr;
    return command;
}

}  // namespace tarvex::ui
