#include "host/load_command.hpp"

#include "core/target_interfaces.hpp"
#include "host/load/loader.hpp"
#include "host/options.hpp"

namespace tarvex {

std::uint8_t LoadNotification(std::uint8_t memoryKind, std::uint8_t format) {
    switch (memoryKind) {
    case memkind::Program:
        return FileFormatOf(format).notification;
    case memkind::IntData:
        return 2;
    case memkind::ExtData:
        return 3;
    case memkind::System:
        return 7;
    case memkind::Symbol:
        return 4;
    default:
        return 0;
    }
}

bool ExecuteLoadCommand(TVokWinLoader& loader, INotifier& notifier, const TKommandoStruktur& command) {
    TKommandoStruktur r = command;
    if (r.fileFormat == fileformat::Object) r.fileFormat = FormatOfCompiler(loader.Target().options.HochsprachenTyp());
    // Every format goes through the loader, whose validation shows a refusal
    // in its form; UBROF too, so that "LoadSystem" converts it alike.
    loader.Load(r);
    if (loader.Refused()) return false;
    // A failed load is no loaded program: the command failed. The windows
    // hear of it only where part of the file was written (a cancelled load,
    // a file damaged after its first bytes), not where nothing of it landed
    // (a CDB without its code, a HiTech object without its ".hex").
    const bool failed = loader.Failed() || loader.WasCancelled();
    if (failed && !loader.WasCancelled() && loader.CodeBytes() == 0) return false;
    if (const std::uint8_t code = LoadNotification(r.memoryKind, r.fileFormat)) notifier.send(code, nullptr);
    return !failed;
}

}  // namespace tarvex
