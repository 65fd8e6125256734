#pragma once
// What a test of the lessons library and the rules reference reads of a screen and does on it, on
// the whole app or on the small section context alike: the fixture says where the current screen is
// and how a frame runs.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui2d/node.h"
#include "shell/screen_nodes.h"
#include "ui/ui_control.h"

namespace velmo::testing {

class LearningProbe {
public:
    virtual ~LearningProbe() = default;

protected:
    using Node = platform::ui2d::Node;

    // The current screen's root; null before one is shown.
    virtual Node* Screen() = 0;
    virtual void Frame() = 0;

    Node* On(const std::string& name) { return FindNamed(Screen(), name); }
    std::string Text(Node* node) { return LabelText(node); }
    std::string Text(const std::string& name) { return Text(On(name)); }
    // The catalogue key a label shows.
    std::string Key(Node* node) { return LabelKey(node); }
    void Press(Node* node) {
        ASSERT_NE(node, nullptr);
        auto* control = node->GetComponent<UiControl>();
        ASSERT_NE(control, nullptr) << node->Name();
        ASSERT_TRUE(control->IsInteractable()) << node->Name();
        control->Activate();
        Settle();
    }
    // A new screen takes input once it has faded in.
    void Settle() {
        for (int i = 0; i < 30; ++i) Frame();
    }
};

}  // namespace velmo::testing
