#pragma once
// A test's stand-in for one part of the platform's user interface (the help
// viewer, the file dialog) in place of the application's, until the end of
// the scope.
#include "platform/ui.hpp"

namespace tarvex::test {

template <typename Part, Part* platform::Ui::*member>
class ScopedUiPart {
public:
    explicit ScopedUiPart(Part& part) : saved_(platform::currentUi().*member) { platform::currentUi().*member = &part; }
    ~ScopedUiPart() { platform::currentUi().*member = saved_; }
    ScopedUiPart(const ScopedUiPart&) = delete;
    ScopedUiPart& operator=(const ScopedUiPart&) = delete;

private:
    Part* saved_;
};

using ScopedHelpViewer = ScopedUiPart<platform::HelpViewer, &platform::Ui::help>;
using ScopedFileDialog = ScopedUiPart<platform::FileDialog, &platform::Ui::files>;

}  // namespace tarvex::test
