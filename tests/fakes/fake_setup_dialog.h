// A setup dialog for the unit tests: records how it was preset and answers as scripted.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/setup_dialog.h"

namespace flintwise::testing {

class FakeSetupDialog : public SetupDialog {
public:
    // What the user does with the preset choice; returning false is "Cancel". Unset: "Cancel".
    std::function<bool(SetupChoice&)> user;
    // How each showing was preset.
    std::vector<SetupChoice> shown;
    std::vector<std::vector<std::string>> ports_offered;

    bool Execute(SetupChoice& choice, const std::vector<std::string>& ports) override {
        shown.push_back(choice);
        ports_offered.push_back(ports);
        SetupChoice picked = choice;
        if (!user || !user(picked)) return false;
        choice = picked;
        return true;
    }
};

}  // namespace flintwise::testing
