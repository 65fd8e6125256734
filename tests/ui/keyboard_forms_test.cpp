// Keyboard-aware forms with a simulated keyboard height: the form action submitting exactly once a
// frame whatever mix of Enter, Done and button arrives, the field narrowing beside its dock,
// shortening and scrolling into view, the restore that still lets the view scroll, and the viewport
// avoider's compact mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/interface_fonts.h"
#include "common/errors.h"
#include "platform/core/fake_clock.h"
#include "platform/device/device.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/scroll_view.h"
#include "platform/ui2d/text_label.h"
#include "platform/ui2d/ui2d_test_support.h"
#include "ui/form_input_field.h"
#include "ui/input_dock_target.h"
#include "ui/keyboard_avoider.h"
#include "ui/keyboard_form_action.h"
#include "ui/keyboard_input_visibility.h"
#include "ui/keyboard_occlusion.h"
#include "ui/keyboard_viewport_avoider.h"
#include "ui/soft_keyboard_fakes.h"
#include "ui/touch_surface.h"
#include "ui/ui_factory.h"

namespace velmo {
namespace {

using platform::ui2d::Node;
using platform::ui2d::testing::Box;
using platform::ui2d::testing::KeyPress;

// Lays out a scrolling form on a 960 by 540 screen and lets a fake device report how much of it
// the keyboard covers. A test builds the form, starts editing, sets a keyboard height and runs
// frames; the form's components then resize the field, show the dock or scroll, and undo it when
// the keyboard goes. Submissions from Enter, Done, the button and the dock all end in one recorded
// list. Nothing reacts to a new keyboard height until the next frame, and the fake clock decides
// when that begins.
class KeyboardFormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        device.Width = 960;
        device.Height = 540;
        device.DensityQuery = [] { return 1.0f; };  // 48 dp is 48 units: the touch target is 72
        UiFactory::UseDevice(&device);
        // Drops a density kept from an earlier test, so that this device is asked.
        TouchSurface::ForgetDensity();
        KeyboardOcclusion::Use(&occlusion);
        canvas.SetClock(&clock);
        canvas.SetScreenSize(960, 540);

        Node& scrollNode = Box(canvas.Root(), "Scroll", 0, 0, 960, 540);
        scroll = &scrollNode.AddComponent<platform::ui2d::ScrollView>();
        viewport = &scrollNode.CreateChild("Viewport");
        viewport->SetAnchors({0, 0}, {1, 1});
        viewport->SetSizeDelta({0, 0});
        viewport->AddComponent<platform::ui2d::RectClip>();
        content = &viewport->CreateChild("Content");
        // Anchored and pivoted at the top, so the content hangs down from the viewport's upper
        // edge. Its 1600 units in a view of 540 leave 1060 to scroll.
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, 1600});
        scroll->SetViewport(viewport);
        scroll->SetContent(content);
        // Without inertia the position changes only when something sets it, so it can be compared
        // exactly.
        scroll->Inertia = false;
    }
    void TearDown() override {
        // Both registrations point at members of this fixture and must be gone before those are
        // destroyed.
        KeyboardOcclusion::Use(nullptr);
        UiFactory::UseDevice(nullptr);
    }

    // A field boxed in the content with a dock at its top-right corner and a form action.
    void MakeForm(float x, float y, float w, float h, bool multiline = false) {
        input = &Box(*content, "Input", x, y, w, h);
        input->AddComponent<TouchSurface>();
        field = &input->AddComponent<FormInputField>();
        if (multiline) field->SetLineType(platform::ui2d::LineType::MultiLineNewline);
        // Both anchors lie on the field's top-right corner, so the dock's offsets are distances
        // from that corner and it moves along when the field narrows.
        dock = &input->CreateChild("Keyboard submit");
        dock->SetAnchors({1, 1}, {1, 1});
        dock->SetPivot({1, 1});
        auto& caption = dock->CreateChild("Label").AddComponent<platform::ui2d::TextLabel>();
        caption.SetFontSize(20);
        caption.SetText("OK");
        form = &input->AddComponent<KeyboardFormAction>();
        form->MinimumDockWidth = 180;
        // The callbacks read the fixture's members at the time of the call, so a test can change
        // availability after the form is built.
        form->Initialize(
            field, [this] { return available; }, [this] { submitted.push_back(field->Text()); }, dock);
        // Nothing here adds this component; it is there once the form action has been set up, so
        // the lookup has to come after that.
        visibility = input->GetComponent<KeyboardInputVisibility>();
        Frame();
    }
    // The area is measured from the bottom edge of the screen. Zero hides the keyboard.
    void Keyboard(float pixels) {
        device.KeyboardVisible = pixels > 0;
        device.KeyboardArea = {0, 0, 960, pixels};
    }
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            // The clock moves on before the update, which takes its time step from it. This also
            // ends the frame in which a form accepts only one submission.
            clock.BeginFrame();
            canvas.Update(static_cast<float>(clock.UnscaledDeltaTime()));
        }
    }
    void Edit() {
        field->ActivateInputField();
        ASSERT_TRUE(field->AllowInput());
    }
    // The field's edges in the viewport's space.
    float FieldBottom() const { return viewport->ScreenToLocal(input->ScreenRect().Min()).y; }

    platform::FakeClock clock{0.016};
    platform::FakeDevice device;
    SoftKeyboardBridge noUiThread{nullptr, nullptr, nullptr};  // the device's rectangle answers
    // Keeps using the clock, the device and the bridge passed here, so they are declared first and
    // destroyed later.
    KeyboardOcclusion occlusion{clock, device, noUiThread};
    platform::ui2d::Canvas canvas{velmo::testing::InterfaceFonts()};
    platform::ui2d::ScrollView* scroll = nullptr;
    Node* viewport = nullptr;
    Node* content = nullptr;
    Node* input = nullptr;
    Node* dock = nullptr;
    FormInputField* field = nullptr;
    KeyboardFormAction* form = nullptr;
    KeyboardInputVisibility* visibility = nullptr;
    bool available = true;
    std::vector<std::string> submitted;
};

TEST_F(KeyboardFormsTest, EnterSubmitsOnceAndTheButtonInTheSameFrameAddsNothing) {
    MakeForm(20, 20, 600, 72);
    EXPECT_TRUE(field->SubmitOnEnter());
    Edit();
    field->SetText("alice");
    canvas.HandleInput(KeyPress(platform::Key::Enter));
    // No frame has begun since Enter, so this is the same submission arriving by a second way and
    // is dropped. After the next Frame the same call counts.
    form->Submit();  // the action capsule, same frame
    EXPECT_EQ(submitted, std::vector<std::string>{"alice"});
    Frame();
    form->Submit();
    EXPECT_EQ(submitted.size(), 2u);
}

TEST_F(KeyboardFormsTest, ASubmitWithoutAKeyOrDoneIsIgnoredButDoneCounts) {
    MakeForm(20, 20, 600, 72);
    Edit();
    // Raising the event directly imitates a submit with neither Enter nor Done behind it.
    field->Submitted.Raise(field->Text());  // the keyboard simply closing
    EXPECT_TRUE(submitted.empty());

    testing::ManualUiThread ui;
    testing::FakeTextInputView view;
    view.connection->listener = std::make_shared<testing::CountingListener>();
    SoftKeyboardBridge bridge{&ui, nullptr, &view};
    SoftKeyboardBridge::Use(&bridge);
    field->SetSoftKeyboard(std::make_shared<testing::FakeSoftKeyboard>());
    Frame();
    // This UI thread is local to the test and Frame does not drain it, so the attach needs this
    // call.
    ui.RunAll();
    ASSERT_TRUE(field->NativeIme() && field->NativeIme()->Attached());
    view.connection->listener->OnEditorAction(FormInputField::NativeImeAction::EditorActionDone);
    field->Submitted.Raise(field->Text());
    field->Submitted.Raise(field->Text());  // the Done was consumed by the first
    EXPECT_EQ(submitted.size(), 1u);
    // The proxy's restore must run while the local view, thread and bridge still exist, so the
    // field is left, a frame is run and the queue drained before the bridge is removed.
    field->DeactivateInputField();
    Frame();
    ui.RunAll();
    SoftKeyboardBridge::Use(nullptr);
}

TEST_F(KeyboardFormsTest, AnUnavailableActionSubmitsFromNowhere) {
    MakeForm(20, 20, 600, 72);
    available = false;
    Edit();
    canvas.HandleInput(KeyPress(platform::Key::Enter));
    form->Submit();
    // The dock's click target is the third way to submit, next to Enter and the button, and has to
    // obey the same availability check.
    auto& target = dock->AddComponent<InputDockTarget>();
    target.Initialize(form);
    platform::ui2d::PointerEvent click;
    target.OnPointerClick(click);
    EXPECT_TRUE(submitted.empty());
    available = true;
    // Puts the accepted click into a frame of its own, apart from the refused attempts.
    Frame();
    target.OnPointerClick(click);
    EXPECT_EQ(submitted.size(), 1u);
}

TEST_F(KeyboardFormsTest, AFormOnADisabledObjectNeitherListensNorShowsItsDock) {
    MakeForm(20, 20, 600, 72);
    form->SetEnabled(false);
    EXPECT_FALSE(form->Listening());
    Keyboard(300);
    Edit();
    Frame(2);
    EXPECT_FALSE(dock->ActiveSelf());
    // The field still handles Enter, but the disabled form has stopped listening to it.
    canvas.HandleInput(KeyPress(platform::Key::Enter));
    EXPECT_TRUE(submitted.empty());
    form->SetEnabled(true);
    EXPECT_TRUE(form->Listening());
}

TEST_F(KeyboardFormsTest, InitializeWithAMissingPieceNamesTheInput) {
    MakeForm(20, 20, 600, 72);
    try {
        // Field and dock are given and the empty function is the missing piece. The error still
        // carries the name input.
        form->Initialize(
            field, {}, [] {}, dock);
        FAIL();
    } catch (const ArgumentNullError& e) {
        EXPECT_EQ(e.ParamName(), "input");
    }
}

TEST_F(KeyboardFormsTest, AWideFieldMakesRoomForItsDockAndGetsItAllBack) {
    MakeForm(20, 20, 600, 72);
    Edit();
    Keyboard(300);
    Frame();
    EXPECT_TRUE(visibility->Adjusted());
    EXPECT_TRUE(dock->ActiveSelf());
    // The dock takes its minimum width of 180 and a gap of 8, so the field keeps 600 - 188 = 412.
    // The dock then spans 8 to 188 from the field's new edge and ends where the field used to end,
    // at 600.
    EXPECT_NEAR(input->LocalRect().Width, 600 - 188, 1e-3);
    EXPECT_NEAR(dock->OffsetMin().x, 8, 1e-4);
    EXPECT_NEAR(dock->OffsetMax().x, 188, 1e-4);
    EXPECT_NEAR(dock->OffsetMin().y, -72, 1e-4);
    EXPECT_NEAR(dock->OffsetMax().y, 0, 1e-4);

    Keyboard(0);
    Frame();
    EXPECT_FALSE(visibility->Adjusted());
    EXPECT_FALSE(dock->ActiveSelf());
    EXPECT_NEAR(input->LocalRect().Width, 600, 1e-3);
}

TEST_F(KeyboardFormsTest, ALowSingleLineFieldBesideItsDockGrowsToTheTouchTargetKeepingItsTop) {
    MakeForm(20, 20, 600, 40);
    const float top = input->ScreenRect().YMax();
    Edit();
    Keyboard(300);
    Frame();
    EXPECT_TRUE(dock->ActiveSelf());
    // 40 is below the touch target of 72, so the field gains 32 units. With the top fixed they are
    // all added at the bottom.
    EXPECT_NEAR(input->LocalRect().Height, 72, 1e-3);
    EXPECT_NEAR(input->ScreenRect().YMax(), top, 1e-3);
}

TEST_F(KeyboardFormsTest, ANarrowFieldShowsNoDockAndKeepsItsWidth) {
    // A dock of 180 and its gap of 8 would leave just 62 of these 250 units for typing.
    MakeForm(20, 20, 250, 72);
    Edit();
    Keyboard(300);
    Frame();
    EXPECT_FALSE(dock->ActiveSelf());
    EXPECT_NEAR(input->LocalRect().Width, 250, 1e-3);
}

TEST_F(KeyboardFormsTest, ATallMultiLineFieldIsCutToTheViewportKeepingItsTop) {
    scroll->GetNode().SetSizeDelta({960, 300});
    MakeForm(20, 20, 600, 400, true);
    const float top = input->ScreenRect().YMax();
    Edit();
    Keyboard(100);
    Frame();
    // The viewport is 300 high, and 8 units stay free at the top and at the bottom: 300 - 16 =
    // 284.
    EXPECT_NEAR(input->LocalRect().Height, 284, 1e-3);
    // Scrolling lifts the content by the scroll position, so that amount is taken off before the
    // tops are compared.
    EXPECT_NEAR(input->ScreenRect().YMax() - scroll->Position(), top, 1e-3);  // the content moved up
}

TEST_F(KeyboardFormsTest, AFieldBelowTheViewportScrollsUpToEightAboveItsBottom) {
    MakeForm(20, 600, 600, 72);  // its bottom at 672, the viewport's at 540
    Edit();
    Keyboard(200);
    Frame();
    // The bottom lies 672 - 540 = 132 below the viewport; with the margin of 8 the view scrolls by
    // 140. The viewport alone counts here, since nothing in this fixture shrinks it for the
    // keyboard.
    EXPECT_NEAR(scroll->Position(), 672 - 540 + 8, 1e-3);
    EXPECT_NEAR(FieldBottom(), viewport->LocalRect().YMin() + 8, 1e-3);

    Keyboard(0);
    Frame();
    EXPECT_NEAR(scroll->Position(), 0, 1e-3);
}

TEST_F(KeyboardFormsTest, WithoutAnAdjustmentTheViewStillScrolls) {
    MakeForm(20, 600, 600, 72);
    // A position the player chose. Only a field that is edited while the keyboard is up may move
    // it, otherwise every frame would pull the view back.
    scroll->SetPosition(300);
    Frame(3);
    EXPECT_NEAR(scroll->Position(), 300, 1e-3);
    Edit();
    Frame(3);  // edited, but no keyboard
    EXPECT_NEAR(scroll->Position(), 300, 1e-3);
}

// Moves the scroll view under a screen that has named headers and a scrollbar, then adds the
// component that shortens the viewport above the keyboard. The viewport starts 120 below the top
// to leave room for the headers. The form is built last, so its first frame already runs with the
// whole arrangement in place.
class ViewportAvoiderTest : public KeyboardFormsTest {
protected:
    void SetUp() override {
        KeyboardFormsTest::SetUp();
        screen = &Box(canvas.Root(), "Screen", 0, 0, 960, 540);
        for (const char* name : {"Meta back", "Meta heading", "Meta navigation"})
            Box(*screen, name, 0, 0, 80, 40);
        // Hidden from the start, so a test can tell restoring the earlier states from simply
        // showing every header.
        screen->FindChild("Meta navigation")->SetActive(false);
        scroll->GetNode().SetParent(*screen);
        scroll->GetNode().SetAnchors({0, 0}, {1, 1});
        scroll->GetNode().SetSizeDelta({0, 0});
        scroll->GetNode().SetAnchoredPosition({0, 0});
        viewport->SetOffsetMin({0, 0});
        viewport->SetOffsetMax({0, -120});
        bar = &Box(*screen, "Track", 940, 0, 20, 540);
        bar->SetAnchors({1, 0}, {1, 1});
        bar->SetOffsetMin({-20, 0});
        bar->SetOffsetMax({0, -120});
        avoider = &scroll->GetNode().AddComponent<KeyboardViewportAvoider>();
        avoider->Initialize(screen, scroll, bar);
        MakeForm(20, 20, 600, 72);
    }
    Node* screen = nullptr;
    Node* bar = nullptr;
    KeyboardViewportAvoider* avoider = nullptr;
};

TEST_F(ViewportAvoiderTest, LittleRoomHidesTheHeadersAndRunsTheViewportToTheTop) {
    Edit();
    // In numbers: 190 is less than 108 + 120 = 228, so the headers have to give way.
    Keyboard(350);  // 540 - 350 = 190 < 1.5 * 72 + 120
    Frame();
    EXPECT_TRUE(avoider->Adjusted());
    EXPECT_FALSE(screen->FindChild("Meta back")->ActiveSelf());
    EXPECT_FALSE(screen->FindChild("Meta heading")->ActiveSelf());
    // The viewport ends 8 above the keyboard, 350 + 8 = 358, and 8 below the top. The bar takes
    // the same vertical limits but keeps its own left offset of -20.
    EXPECT_NEAR(viewport->OffsetMin().y, 358, 1e-4);
    EXPECT_NEAR(viewport->OffsetMax().y, -8, 1e-4);
    EXPECT_NEAR(bar->OffsetMin().y, 358, 1e-4);
    EXPECT_NEAR(bar->OffsetMin().x, -20, 1e-4);

    // 540 - 150 = 390 is more than 228. The keyboard is still up, so the bottom stays raised at
    // 158 while the top returns to its inset.
    Keyboard(150);  // room enough: headers back, the top inset as set up
    Frame();
    EXPECT_TRUE(screen->FindChild("Meta back")->ActiveSelf());
    EXPECT_FALSE(screen->FindChild("Meta navigation")->ActiveSelf());
    EXPECT_NEAR(viewport->OffsetMin().y, 158, 1e-4);
    EXPECT_NEAR(viewport->OffsetMax().y, -120, 1e-4);

    Keyboard(0);
    Frame();
    EXPECT_FALSE(avoider->Adjusted());
    EXPECT_NEAR(viewport->OffsetMin().y, 0, 1e-4);
    EXPECT_NEAR(bar->OffsetMax().y, -120, 1e-4);
    EXPECT_TRUE(screen->FindChild("Meta heading")->ActiveSelf());
}

TEST_F(ViewportAvoiderTest, AFieldOutsideTheViewportLeavesItAlone) {
    // Sits directly on the screen and not in the scroll view. Its editing must not shorten a
    // viewport it isn't part of, even at a height that would hide the headers.
    Node& outside = Box(*screen, "Outside", 0, 0, 300, 60);
    auto& other = outside.AddComponent<FormInputField>();
    outside.AddComponent<TouchSurface>();
    other.ActivateInputField();
    Keyboard(350);
    Frame();
    EXPECT_FALSE(avoider->Adjusted());
    EXPECT_NEAR(viewport->OffsetMax().y, -120, 1e-4);
}

TEST_F(KeyboardFormsTest, AFixedPanelShrinksAndRisesWhileAFieldIsEdited) {
    MakeForm(20, 20, 600, 72);
    Node& panel = Box(canvas.Root(), "Panel", 100, 100, 400, 400);
    panel.AddComponent<KeyboardAvoider>(device);
    // The safe area starts 40 above the bottom, so only the part of the keyboard above that counts
    // as the raise.
    device.Safe = {0, 40, 960, 500};
    Frame();
    const glm::vec2 place = panel.AnchoredPosition();
    Keyboard(240);
    Frame();
    // The keyboard alone changes nothing; the panel reacts once a field is being edited.
    EXPECT_NEAR(panel.SizeDelta().y, 400, 1e-4);  // not edited: no change
    Edit();
    Frame();
    // raise = 240 - 40 = 200; room = 500 - 200 - 24 = 276.
    EXPECT_NEAR(panel.SizeDelta().y, 276, 1e-4);
    // The position rises by half the raise, 200 / 2 = 100, while the height drops from 400 to 276.
    EXPECT_NEAR(panel.AnchoredPosition().y, place.y + 100, 1e-4);
    Keyboard(0);
    Frame();
    EXPECT_NEAR(panel.SizeDelta().y, 400, 1e-4);
    EXPECT_EQ(panel.AnchoredPosition(), place);
}

}  // namespace
}  // namespace velmo
