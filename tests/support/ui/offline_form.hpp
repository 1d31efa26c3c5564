#pragma once
// A select form's model on the offline table of a simulated target of its
// own, as the menu gives it one.
#include <utility>

#include "tests/support/target/offline_select.hpp"

namespace tarvex::test {

template <class Model>
struct OfflineForm : OfflineSelectTarget {
    template <class... Args>
    explicit OfflineForm(Args&&... args) : model(store, std::forward<Args>(args)...) {
        model.SetSettings(offline.get());
    }
    Model model;
};

}  // namespace tarvex::test
