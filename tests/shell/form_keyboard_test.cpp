// Panel forms on a device that reports a soft keyboard, driven through the device interface with a
// simulated keyboard: the keyboard-up strip with its caption inside the safe area and the docked
// action, the content each field asks its keyboard for, and a multi-line message whose caret's line
// stays in view while the text grows past the field.
#include <gtest/gtest.h>

#include <string>

#include "localisation/l.h"
#include "platform/fonts/text_layout.h"
#include "platform/ui2d/input_field.h"
#include "platform/ui2d/text_label.h"
#include "shell/app_fixture.h"
#include "shell/game_panel.h"
#include "shell/sun_form_layout.h"
#include "ui/form_input_field.h"
#include "ui/input_bar.h"
#include "ui/keyboard_form_action.h"
#include "ui/keyboard_input_visibility.h"
#include "ui/localized_text_label.h"

namespace velmo::testing {
namespace {

using platform::ui2d::ContentType;

class FormKeyboard : public AppFixture {
protected:
    using Node = platform::ui2d::Node;

    void SetUp() override {
        AppFixture::SetUp();
        if (IsSkipped()) return;
        Create();
        Frames(2);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            clock.Advance(0.1);
            Frame();
        }
    }
    InputBar* Bar() {
        Node* open = app->Panel().Open();
        return open ? Under(*open) : nullptr;
    }
    static InputBar* Under(Node& node) {
        if (auto* bar = node.GetComponent<InputBar>()) return bar;
        for (int i = 0; i < node.ChildCount(); ++i)
            if (auto* bar = Under(node.Child(i))) return bar;
        return nullptr;
    }
    void KeyboardUp(float height) {
        device.KeyboardVisible = true;
        device.KeyboardArea = {0, 0, static_cast<float>(device.Width), height};
    }
};

TEST_F(FormKeyboard, AReportedKeyboardRaisesTheStripInsideTheSafeArea) {
    device.Safe = {80, 0, 1120, 720};
    app->Nav().ShowEmailLogin(Navigator::Callback());
    InputBar* bar = Bar();
    ASSERT_NE(bar, nullptr);
    auto* form = bar->GetNode().GetComponent<SunFormLayout>();
    ASSERT_NE(form, nullptr);
    // The e-mail field asked the device for an address keyboard.
    ASSERT_FALSE(device.KeyboardContents.empty());
    EXPECT_EQ(device.KeyboardContents.back(), ContentType::EmailAddress);
    EXPECT_EQ(bar->Field()->Content, ContentType::EmailAddress);

    // The form lays the field out itself; the field's own keyboard avoidance is off.
    auto* avoidance = bar->Field()->GetNode().GetComponent<KeyboardInputVisibility>();
    ASSERT_NE(avoidance, nullptr);
    EXPECT_FALSE(avoidance->Enabled());
    bar->Field()->ActivateInputField();
    Frames(3);
    EXPECT_FALSE(form->KeyboardStrip()->ActiveSelf()) << "no keyboard is reported yet";

    KeyboardUp(300);
    Frames(3);
    ASSERT_TRUE(form->KeyboardStrip()->ActiveSelf()) << "the reported keyboard did not reach the form";
    ASSERT_NE(form->Dock(), nullptr);
    EXPECT_TRUE(form->Dock()->ActiveSelf());
    canvas.ForceLayout();
    const float scale = canvas.ScaleFactor();
    // The caption starts 12 units inside the safe area's left edge, the strip sits on the keyboard.
    const auto captionRect = form->Caption()->GetNode().ScreenRect();
    EXPECT_NEAR(captionRect.X, 80 + 12 * scale, 1.0f);
    const auto stripRect = form->KeyboardStrip()->ScreenRect();
    EXPECT_NEAR(stripRect.Y, 300 + 0 * scale, 1.0f + 8 * scale);
    EXPECT_GE(stripRect.Y, 300 - 1.0f);

    device.KeyboardVisible = false;
    Frames(3);
    EXPECT_FALSE(form->KeyboardStrip()->ActiveSelf());
    EXPECT_FALSE(form->Dock()->ActiveSelf());
}

TEST_F(FormKeyboard, EachFormTellsItsKeyboardWhatItHolds) {
    struct Case {
        const char* name;
        std::function<void()> open;
        ContentType content;
    };
    const Case cases[] = {
        {"e-mail", [&] { app->Nav().ShowEmailLogin(Navigator::Callback()); }, ContentType::EmailAddress},
        {"join code", [&] { app->Nav().JoinInviteDialog(); }, ContentType::Alphanumeric},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        Frames(1);
        InputBar* bar = Bar();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->Field()->Content, c.content);
        ASSERT_FALSE(device.KeyboardContents.empty());
        EXPECT_EQ(device.KeyboardContents.back(), c.content);
        app->Panel().CloseDialog();
    }
}

TEST_F(FormKeyboard, AMultiLineMessageKeepsTheCaretsLineInView) {
    app->Panel().FormPanel("Message form", L::Raw("Message"), L::Raw("Tell us"), "Support message input",
                           L::Raw("Message"), "Send message", L::Raw("Send"), {},
                           static_cast<int>(ContentType::Standard), 2000, true);
    InputBar* bar = Bar();
    ASSERT_NE(bar, nullptr);
    auto* form = bar->GetNode().GetComponent<SunFormLayout>();
    FormInputField& field = *bar->Field();
    field.ActivateInputField();
    KeyboardUp(300);
    Frames(3);
    ASSERT_TRUE(form->KeyboardStrip()->ActiveSelf());
    std::string text;
    for (int line = 1; line <= 12; ++line) text += "Line " + std::to_string(line) + "\n";
    text += "last";
    field.SetText(text);
    const int end = static_cast<int>(field.Characters().size());
    field.SetSelection(end, end);
    Frames(2);
    platform::ui2d::TextLabel& label = *field.TextComponent();
    Node& viewport = *field.TextViewport();
    canvas.ForceLayout();
    // The last line's box lies inside the viewport on screen.
    auto lineBox = [&](int caret) {
        const platform::TextLayoutResult& laid = label.Layout();
        const auto& at = laid.Carets[static_cast<std::size_t>(caret)];
        const float baseline = laid.Lines[static_cast<std::size_t>(at.Line)].Baseline;
        const float s = label.GetNode().PixelsPerUnit();
        const float top = label.GetNode().ScreenRect().YMax() - (baseline - laid.Ascender) * s;
        const float bottom = top - (laid.Ascender - laid.Descender) * s;
        return std::pair<float, float>{top, bottom};
    };
    const auto view = viewport.ScreenRect();
    EXPECT_GT(form->TextShift(), 0) << "the text never moved";
    auto [top, bottom] = lineBox(end);
    EXPECT_LE(top, view.YMax() + 0.5f);
    EXPECT_GE(bottom, view.YMin() - 0.5f) << "the caret's line is below the field";
    // Back to the first line: the text comes down again.
    field.SetSelection(0, 0);
    Frames(2);
    canvas.ForceLayout();
    std::tie(top, bottom) = lineBox(0);
    EXPECT_LE(top, viewport.ScreenRect().YMax() + 0.5f);
    EXPECT_NEAR(form->TextShift(), 0, 0.11f);
    // Keyboard down: the text is back in its place.
    field.SetSelection(end, end);
    Frames(2);
    device.KeyboardVisible = false;
    Frames(3);
    EXPECT_EQ(form->TextShift(), 0);
}

}  // namespace
}  // namespace velmo::testing
