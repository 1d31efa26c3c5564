// The link's settings: their defaults, the registry and the project file's
// section.
#include "emulator/emulator.hpp"

#include <limits>

#include "core/value_stream.hpp"
#include "emulator/emulator_internal.hpp"
#include "emulator/link/board_identity.hpp"

namespace tarvex {

using namespace emulator_detail;

// ---------------------------------------------------------------- settings

void TEmulator::SetDefaults() {
    externalClock_ = false;
    lastFpgaFile_.clear();
    waitTimeReset_ = 0;
    fpgaVariantWanted_ = false;
    SetExtResetEnabled(false);
    SetExtResetMode(true);
    reservedString_.clear();
    reservedInteger_ = 0;
    SetPellunarOption(1);
    alwaysReload_ = false;
    SetUsbSerialNumber({});
}

void TEmulator::LoadFromRegistry() {
    std::int32_t generation = settings().readInteger(VokWinKey, VokWinSection, "Tarvex", -1);
    // Anything but a generation asks the user.
    if (generation < 0 || generation > 2) generation = 255;
    SetGeraet(static_cast<std::uint8_t>(generation));
    assemble_ = settings().readBool(RegistryKey, InitSection, "Assemble1", true);
    LoadSettings();
}

void TEmulator::SaveSettings() {
    const std::uint8_t generation = Generation();
    settings().writeInteger(VokWinKey, VokWinSection, "Tarvex", generation > 2 ? -1 : generation);
    TBasisEmulator::SaveSettings();
}

void TEmulator::WriteSettings(ValueWriter& writer) const {
    writer.WriteBoolean(externalClock_);
    writer.WriteString(lastFpgaFile_);
    writer.WriteInteger(waitTimeReset_);
    writer.WriteString(SavedPortName());
    writer.WriteInteger(SavedPortAdresse());
    writer.WriteBoolean(SavedPortExclusiv());
    writer.WriteInteger(BaudRate());
    writer.WriteInteger(static_cast<std::int32_t>(TimeoutInitString()));
    writer.WriteInteger(static_cast<std::int32_t>(TimeoutReadWrite()));
    writer.WriteBoolean(SysProtokollieren());
    writer.WriteBoolean(fpgaVariantWanted_);
    writer.WriteBoolean(ExtResetEnabled());
    writer.WriteBoolean(ExtResetMode());
    writer.WriteString(reservedString_);
    writer.WriteInteger(reservedInteger_);
    writer.WriteInteger(GetPellunarOption());
    writer.WriteBoolean(alwaysReload_);
    writer.WriteString(UsbSerialNumber());
    writer.WriteInteger(InternalClock());
}

void TEmulator::setPortItem(std::string_view item, const std::function<void()>& set) {
    try {
        set();
    } catch (const EEmulatorCommError&) {
        // The board is started on its port: the project's port is taken at
        // the next start, and the rest of the stream is still read.
        Protokoll("Porteinstellung beim Lesen übergangen: " + std::string(item));
    }
}

namespace {
// The link's settings before anything set them.
constexpr std::int32_t DefaultPortAdresse = 0x378, DefaultBaudRate = 2, DefaultTimeoutInitString = 4000,
                       DefaultTimeoutReadWrite = 2000;
}  // namespace

void TEmulator::ReadSettings(ValueReader& reader, std::int32_t version) {
    // A value outside its field takes the field's default, and the protocol
    // names it: never the low bits of a number that does not fit.
    const auto field = [this](std::string_view name, std::int32_t value, std::int32_t low, std::int32_t high,
                              std::int32_t fallback) {
        if (value >= low && value <= high) return value;
        Protokoll("Projektdatei: " + std::string(name) + "=" + std::to_string(value) +
                  " ausserhalb des Wertebereichs, Vorgabe " + std::to_string(fallback));
        return fallback;
    };
    SetExternalClock(reader.ReadBoolean());
    lastFpgaFile_ = reader.ReadString();
    if (version == 2 || version == 3) reader.ReadBoolean();
    SetWaitTimeReset(version >= 5 ? static_cast<std::uint8_t>(field("WaitTimeReset", reader.ReadInteger(), 0, 0xFF, 0))
                                  : 0);
    if (version >= 6) {
        const std::string port = reader.ReadString();
        setPortItem("PortName", [&] { SetPortName(port); });
        const auto address =
            static_cast<std::uint16_t>(field("PortAdresse", reader.ReadInteger(), 0, 0xFFFF, DefaultPortAdresse));
        setPortItem("PortAdresse", [&] { SetPortAdresse(address); });
        const bool exclusive = reader.ReadBoolean();
        setPortItem("PortExclusiv", [&] { SetPortExclusiv(exclusive); });
        SetBaudRate(static_cast<std::uint8_t>(field("BaudRate", reader.ReadInteger(), 0, 2, DefaultBaudRate)));
        const std::int32_t maxTimeout = std::numeric_limits<std::int32_t>::max();
        SetTimeoutInitString(static_cast<std::uint32_t>(
            field("TimeoutInitString", reader.ReadInteger(), 1, maxTimeout, DefaultTimeoutInitString)));
        SetTimeoutReadWrite(static_cast<std::uint32_t>(
            field("TimeoutReadWrite", reader.ReadInteger(), 1, maxTimeout, DefaultTimeoutReadWrite)));
        SetSysProtokollieren(reader.ReadBoolean());
    }
    if (version >= 7) SetFpgaVariante(reader.ReadBoolean());
    if (version >= 8) {
        SetExtResetEnabled(reader.ReadBoolean());
        SetExtResetMode(reader.ReadBoolean());
    }
    if (version >= 9) reservedString_ = reader.ReadString();
    if (version >= 11) reservedInteger_ = reader.ReadInteger();
    if (version >= 13) SetPellunarOption(reader.ReadInteger());
    if (version >= 14) alwaysReload_ = reader.ReadBoolean();
    if (version >= 15) SetUsbSerialNumber(reader.ReadString());
    if (version >= 19)
        SetInternalClock(static_cast<std::uint8_t>(field(
            "InternalClock", reader.ReadInteger(), 0, static_cast<std::int32_t>(ClockRowCount) - 1, InternalClock())));
}

}  // namespace tarvex
