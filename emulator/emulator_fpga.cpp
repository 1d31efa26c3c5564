// The FPGA image: where its file lies, and its transfer to the board.
#include "emulator/emulator.hpp"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/format.hpp"
#include "emulator/emulator_internal.hpp"
#include "emulator/fpga_image.hpp"
#include "platform/files.hpp"

namespace tarvex {

using namespace emulator_detail;

// ---------------------------------------------------------------- FPGA

std::string TEmulator::fpgaPath(const std::string& name) const {
    const std::string file = name + ".bin";
    const std::string root = options_.rootDirName();
    const std::string inRoot = (std::filesystem::path(root) / file).string();
    if (platform::fileKind(inRoot) == platform::FileKind::Regular) return inRoot;
    const std::string registryRoot = options_.rootDirRegistry();
    if (!registryRoot.empty()) {
        const std::string inRegistry = (std::filesystem::path(registryRoot) / file).string();
        if (platform::fileKind(inRegistry) == platform::FileKind::Regular) return inRegistry;
    }
    return {};
}

bool TEmulator::FpgaFileExists(const std::string& name) const { return !name.empty() && !fpgaPath(name).empty(); }

void TEmulator::SetFpgaName(const std::string& name) {
    const std::string reduced = ReduceFpgaName(name, FirmwareCode());
    if (reduced == fpgaName_) return;
    fpgaName_ = reduced;
    LoadFpga();
}

void TEmulator::LoadFpga() {
    auto lock = LockLink();
    const std::uint8_t state = TBasisEmulator::ConnectionState();
    if (state < StateStarted) return;
    Protokoll("FPGA laden: " + fpgaName_);
    std::string path = fpgaName_.empty() ? std::string() : fpgaPath(fpgaName_);
    if (path.empty()) {
        const std::string named = (std::filesystem::path(options_.rootDirName()) / (fpgaName_ + ".bin")).string();
        throw EVokWinFileError(FmtLoadStr(108, named));
    }
    fpgaReload_ = path != lastFpgaFile_;
    if (options_.systemMode() && alwaysReload_) {
        Protokoll("FFpgaNeuLaden");
        fpgaReload_ = true;
    }
    FpgaTransfer(path);
    sendOptionByte();
    if (parts_.traceBoard) parts_.traceBoard->TransmitTimeStamp();
    DisableExtReset();
    if (state == StateReady) {
        // The new image holds nothing of the monitor settings, and below
        // state 5 every memory access is refused: the rest of the start
        // runs again, without the service form and the program clear.
        monitorSettings();
        componentStarts();
        finishStart();
        reloadDone_ = true;
    }
}

void TEmulator::FpgaTransfer(const std::string& path) {
    auto lock = LockLink();
    std::error_code ec;
    const std::uintmax_t fileSize = std::filesystem::file_size(path, ec);
    if (ec) throw EVokWinFileError(FmtLoadStr(108, path));
    const auto sizeInvalid = [] { return EVokWinFileError(std::string(LoadStr(109))); };
    // Every size is checked before anything is sent: the board would take
    // a wrong count as the rest of the image and hang in the load.
    if (fileSize == 0 || fileSize > MaxImageFile) throw sizeInvalid();
    if (Profile().fixedFpgaImageSize) {
        if (fileSize != imageSize_) throw sizeInvalid();
    } else {
        // The header carries two bytes of size.
        if (Profile().fpgaSizeSent && fileSize > 0xFFFF) throw sizeInvalid();
        imageSize_ = static_cast<std::size_t>(fileSize);
    }
    std::string image(static_cast<std::size_t>(fileSize), '\0');
    {
        std::ifstream in(path, std::ios::binary);
        if (!in.read(image.data(), static_cast<std::streamsize>(image.size())))
            throw EVokWinFileError(FmtLoadStr(108, path));
    }

    const bool memoryOk = MemoryTest();
    Schreiben("f");
    const std::uint8_t answer = firstOr(Lesen(1), 0x00);
    if (!fpgaReload_) {
        bool loaded = !(answer == 0x00 && !memoryOk);
        if (Interface() == IfSerial && Profile().fpgaReloadAboveBaseRate && BaudRate() != 0) loaded = false;
        if (loaded) {
            Schreiben(bytes({0x00}));
            Protokoll("FPGA ist bereits geladen");
            if (TBasisEmulator::ConnectionState() == StateStarted) SetConnectionState(StateStarting);
            return;
        }
    }
    lastFpgaFile_.clear();
    Schreiben(bytes({0xFF}));
    if (Profile().fpgaSizeSent)
        Schreiben(bytes({static_cast<std::uint8_t>(image.size() >> 8), static_cast<std::uint8_t>(image.size())}));
    Protokoll(Format("FPGA laden Anzahl=%d File=%s", image.size(), path));
    {
        QuietDataLines quiet(*this);
        for (std::size_t at = 0; at < image.size(); at += FpgaChunk)
            Schreiben(std::string_view(image).substr(at, FpgaChunk));
    }
    SetConnectionState(StateStarting);
    const std::uint8_t result = firstOr(Lesen(1), 0xAA);
    if (!(result == 0x00 || (result == 0x01 && options_.systemMode()))) {
        Protokoll("FEHLER bei FPGA-Laden");
        throw EVokWinFileError(std::string(LoadStr(110)));
    }
    Protokoll("FPGA geladen: zuerst C1 retten,dann C2");
    WriteN(ConfirmC1, 0xC1);
    WriteN(ConfirmC2, 0xC2);
    lastFpgaFile_ = path;
}

bool TEmulator::MemoryTest() {
    auto lock = LockLink();
    WriteN(MemoryTestCell, 0x55);
    const bool first = ReadN(MemoryTestCell) == 0x55;
    WriteN(MemoryTestCell, 0xAA);
    const bool second = ReadN(MemoryTestCell) == 0xAA;
    return first && second;
}

void TEmulator::sendOptionByte() {
    if (!Profile().optionByte || TBasisEmulator::ConnectionState() < StateStarting) return;
    WriteN(OptionByteCell, optionByte_);
}

}  // namespace tarvex
