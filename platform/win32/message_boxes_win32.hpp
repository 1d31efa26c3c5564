#pragma once
// Message boxes through the system's MessageBoxA. A box belongs to the
// window that raised it, the thread's active one (so that window has the
// keys again once the box closes), else to the fallback owner (the IDE's
// window); without either it is modal to the whole thread.
#include <cstdint>
#include <functional>

#include "platform/ui.hpp"

namespace tarvex::platform {

class Win32MessageBoxes final : public MessageBoxes {
public:
    int show(const std::string& caption, const std::string& text, unsigned flags) override;
    void beep() override;
    void setFallbackOwner(std::function<std::uintptr_t()> owner) { fallbackOwner_ = std::move(owner); }

private:
    std::uintptr_t owner() const;

    std::function<std::uintptr_t()> fallbackOwner_;
};

}  // namespace tarvex::platform
