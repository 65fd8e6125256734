#pragma once
// The settings screen's controls as a test works them, on the whole app or on the small section
// context alike: the fixture says where the screen is, how one step runs and how a part is found.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>

#include "platform/ui2d/node.h"
#include "screens/settings/settings_screen.h"
#include "shell/backend_accounts.h"
#include "shell/screen_nodes.h"
#include "shell/section_shell.h"
#include "ui/segmented.h"
#include "ui/switch.h"
#include "ui/text_action.h"

namespace velmo::testing {

class SettingsControls {
public:
    virtual ~SettingsControls() = default;

protected:
    virtual SettingsScreen& Settings() const = 0;
    // One frame of everything the test runs.
    virtual void Step() = 0;
    // The shown part of that name on the current screen; null when there is none.
    virtual platform::ui2d::Node* Named(const std::string& name) = 0;

    void Steps(int count) {
        for (int i = 0; i < count; ++i) Step();
    }
    bool StepsUntil(const std::function<bool()>& done, double realSeconds = 10) {
        return StepUntil(done, realSeconds, [this] { Step(); });
    }
    Switch* Toggle(const std::string& name) {
        auto* node = Named(name);
        return node ? node->GetComponent<Switch>() : nullptr;
    }
    // Taps a switch and lets it slide until it reports.
    void Flip(const std::string& name) {
        Switch* toggle = Toggle(name);
        ASSERT_NE(toggle, nullptr) << name;
        toggle->Activate();
        Steps(30);
    }
    void Choose(const std::string& name, int index) {
        auto* node = Named(name);
        ASSERT_NE(node, nullptr) << name;
        node->GetComponent<Segmented>()->Choices()[static_cast<std::size_t>(index)]->Activate();
        Steps(3);
    }
    std::string StatusText() {
        return Settings().settingsShell ? Settings().settingsShell->Status()->Text() : "<none>";
    }
    std::string TextOf(const std::string& name) { return FirstLabelText(Named(name), name); }
};

}  // namespace velmo::testing
