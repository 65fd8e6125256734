// The game's text field with SubmitOnEnter: Enter in a multi-line field, Escape, the back key, the
// soft keyboard's line break, committing the keyboard's text, and the Done proxy's attach, retry,
// give-up and restore on the UI thread (run here by the test).
#include "support/interface_fonts.h"
#include "ui/form_input_field.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui2d/canvas.h"
#include "platform/ui2d/text_label.h"
#include "platform/ui2d/ui2d_test_support.h"
#include "ui/soft_keyboard_fakes.h"

namespace velmo {
namespace {

using platform::ui2d::LineType;
using platform::ui2d::SoftKeyboardStatus;
using platform::ui2d::testing::KeyPress;
using platform::ui2d::testing::Typed;
using testing::CountingListener;
using testing::FakeSoftKeyboard;
using testing::FakeTextInputView;
using testing::ManualUiThread;

// Drives one field on a canvas against a fake keyboard view and a UI thread whose posted work runs
// only when a test asks for it. Key presses enter through the canvas, while the keyboard's Done
// travels through the bridge to a proxy that stands in for the view's own listener. Every
// submission is recorded together with the submit signal taken at that moment, which tells an
// explicit submit from a plain one. The bridge is installed for the length of a test and has to be
// removed before the members it points to are destroyed.
class FormInputFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        SoftKeyboardBridge::Use(&bridge);
        canvas.SetScreenSize(960, 540);
        auto& node = platform::ui2d::testing::Box(canvas.Root(), "Input", 100, 100, 400, 60);
        field = &node.AddComponent<FormInputField>();
        field->SetSubmitOnEnter(true);
        // With focus selecting nothing, typed text adds to what is there: "ab" followed by a typed
        // "c" gives "abc" instead of "c".
        field->SelectAllOnFocus = false;
        // The signal is read inside the handler because reading it uses it up. Both vectors grow
        // together, so explicitAtSubmit[i] belongs to submitted[i].
        field->Submitted.Subscribe([this](const std::string& text) {
            submitted.push_back(text);
            explicitAtSubmit.push_back(field->AcceptSubmitSignal());
        });
        // The view's original listener. Tests check that it still receives the events while the
        // proxy is installed and that it is back in place afterwards.
        view.connection->listener = own;
    }
    void TearDown() override {
        // The field goes first and its proxy's restore runs, as the UI thread would run it: an
        // installed proxy and its connection hold each other until then.
        field->GetNode().Destroy();
        canvas.Update(0);
        ui.RunAll();
        // Comes after the queue is drained, so the restore still runs with the bridge in use, and
        // before the members the bridge points to are destroyed.
        SoftKeyboardBridge::Use(nullptr);
    }

    // A failed ASSERT here returns from this helper only; the calling test carries on with a field
    // that is not being edited.
    void Edit(const std::string& text) {
        field->SetText(text);
        field->ActivateInputField();
        ASSERT_TRUE(field->AllowInput());
    }
    // The canvas goes first, so work the field posts during its update runs in the same call. The
    // field itself sees the outcome in the next update.
    void Frame() {
        canvas.Update(0.016f);
        ui.RunAll();
    }

    // Declaration order matters: the bridge takes the addresses of ui and view, and the canvas
    // owns the field that uses the bridge. Members are destroyed in reverse, so the users go
    // before what they use.
    ManualUiThread ui;
    FakeTextInputView view;
    SoftKeyboardBridge bridge{&ui, nullptr, &view};
    std::shared_ptr<CountingListener> own = std::make_shared<CountingListener>();
    platform::ui2d::Canvas canvas{velmo::testing::InterfaceFonts()};
    FormInputField* field = nullptr;
    std::vector<std::string> submitted;
    std::vector<bool> explicitAtSubmit;
};

TEST_F(FormInputFieldTest, EnterInAMultiLineFieldSubmitsExplicitlyWithoutALineBreak) {
    field->SetLineType(LineType::MultiLineNewline);
    Edit("first");
    canvas.HandleInput(KeyPress(platform::Key::Enter));
    ASSERT_EQ(submitted, std::vector<std::string>{"first"});
    EXPECT_TRUE(explicitAtSubmit[0]);
    EXPECT_EQ(field->Text(), "first");
    EXPECT_EQ(field->GetLineType(), LineType::MultiLineNewline);
    EXPECT_FALSE(field->ExplicitSubmission());

    // Without SubmitOnEnter Enter breaks the line as usual.
    field->SetSubmitOnEnter(false);
    // Activated again so that the second Enter reaches a field being edited, whatever the first
    // one did to its focus.
    field->ActivateInputField();
    canvas.HandleInput(KeyPress(platform::Key::Enter));
    EXPECT_EQ(submitted.size(), 1u);
    EXPECT_EQ(field->Text(), "first\n");
}

TEST_F(FormInputFieldTest, EscapeLeavesTheFieldKeepingWhatWasTyped) {
    Edit("ab");
    canvas.HandleInput(Typed("c"));
    canvas.HandleInput(KeyPress(platform::Key::Escape));
    EXPECT_FALSE(field->AllowInput());
    EXPECT_EQ(field->Text(), "abc");
    EXPECT_TRUE(submitted.empty());
}

TEST_F(FormInputFieldTest, ALineBreakTypedOnTheSoftKeyboardSubmitsOnceAndIsTakenOut) {
    field->SetLineType(LineType::MultiLineNewline);
    auto keyboard = std::make_shared<FakeSoftKeyboard>();
    field->SetSoftKeyboard(keyboard);
    Edit("abcd");
    // The state before the key: "abcd" with the caret at 2. The keyboard then shows "ab\ncd" with
    // the caret at 3, which is exactly one break put in at the old caret, with "ab" and "cd"
    // unchanged around it. Removing it gives "abcd" and caret 2 on both sides.
    field->SetSelection(2, 2);
    keyboard->text = "ab\ncd";
    keyboard->selectionStart = 3;
    Frame();
    ASSERT_EQ(submitted, std::vector<std::string>{"abcd"});
    EXPECT_TRUE(explicitAtSubmit[0]);
    EXPECT_EQ(field->Text(), "abcd");
    EXPECT_EQ(field->CaretPosition(), 2);
    EXPECT_EQ(keyboard->text, "abcd");
    EXPECT_EQ(keyboard->selectionStart, 2);
    EXPECT_FALSE(field->AllowInput());
    EXPECT_EQ(field->NativeIme(), nullptr);
    // A further frame shows that the break is not found a second time.
    Frame();
    EXPECT_EQ(submitted.size(), 1u);
}

// What the keyboard reports after an edit that started from "abcd" with the caret at 2. The name
// becomes part of the test's name, so it may hold only letters, digits and underscores.
struct KeyboardTextCase {
    const char* name;
    const char* keyboardText;
    int caret;
    int selectionLength;
};

class NotALineBreakTest : public FormInputFieldTest,
                          public ::testing::WithParamInterface<KeyboardTextCase> {};

TEST_P(NotALineBreakTest, IsNotConsumed) {
    field->SetLineType(LineType::MultiLineNewline);
    auto keyboard = std::make_shared<FakeSoftKeyboard>();
    field->SetSoftKeyboard(keyboard);
    Edit("abcd");
    field->SetSelection(2, 2);
    keyboard->text = GetParam().keyboardText;
    keyboard->selectionStart = GetParam().caret;
    keyboard->selectionLength = GetParam().selectionLength;
    Frame();
    EXPECT_TRUE(submitted.empty());
    // Taking a break out would have rewritten the keyboard's text, so unchanged text shows that
    // nothing was consumed.
    EXPECT_EQ(keyboard->text, GetParam().keyboardText);
    EXPECT_TRUE(field->AllowInput());
}

// Each case spoils one condition for a typed break: two characters were added, the added one is a
// letter, a selection stands where a caret should, the text after the caret no longer matches
// "cd", or nothing lies before the caret.
INSTANTIATE_TEST_SUITE_P(Texts, NotALineBreakTest,
                         ::testing::Values(KeyboardTextCase{"TwoBreaks", "ab\n\ncd", 4, 0},
                                           KeyboardTextCase{"ALetter", "abxcd", 3, 0},
                                           KeyboardTextCase{"ASelection", "ab\ncd", 3, 1},
                                           KeyboardTextCase{"TextDiffersAfter", "ab\ncx", 3, 0},
                                           KeyboardTextCase{"CaretAtStart", "ab\ncd", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormInputFieldTest, TheBackKeyClosingTheKeyboardKeepsTheTextAndSubmitsNothing) {
    auto keyboard = std::make_shared<FakeSoftKeyboard>();
    field->SetSoftKeyboard(keyboard);
    Edit("");
    // Text and cancelled status arrive in the same frame, so the field must take over the text
    // before it reacts to the closing.
    keyboard->text = "typed on glass";
    keyboard->status = SoftKeyboardStatus::Canceled;
    Frame();
    EXPECT_EQ(field->Text(), "typed on glass");
    EXPECT_FALSE(field->AllowInput());
    EXPECT_TRUE(submitted.empty());
}

TEST_F(FormInputFieldTest, CommitCopiesTheKeyboardsTextAndSelection) {
    auto keyboard = std::make_shared<FakeSoftKeyboard>();
    field->SetSoftKeyboard(keyboard);
    Edit("ab");
    keyboard->text = "abcdef";
    // Start 1 with length 2 becomes anchor 1 and caret 1 + 2 = 3.
    keyboard->selectionStart = 1;
    keyboard->selectionLength = 2;
    field->CommitPendingNativeInput();
    EXPECT_EQ(field->Text(), "abcdef");
    EXPECT_EQ(field->SelectionAnchor(), 1);
    EXPECT_EQ(field->CaretPosition(), 3);
    // A keyboard that can't report a selection still has its text copied.
    keyboard->canGetSelection = false;
    keyboard->text = "xyz";
    field->CommitPendingNativeInput();
    EXPECT_EQ(field->Text(), "xyz");
    EXPECT_EQ(field->CaretPosition(), 3);
    // Once the keyboard is done its text no longer counts, and the field keeps "xyz".
    keyboard->status = SoftKeyboardStatus::Done;
    keyboard->text = "ignored";
    field->CommitPendingNativeInput();
    EXPECT_EQ(field->Text(), "xyz");
}

TEST_F(FormInputFieldTest, TheProxyRecordsDoneForwardsEverythingAndPutsTheListenerBack) {
    auto keyboard = std::make_shared<FakeSoftKeyboard>();
    field->SetSoftKeyboard(keyboard);
    Edit("name");
    Frame();
    auto* proxy = field->NativeIme();
    ASSERT_NE(proxy, nullptr);
    ASSERT_TRUE(proxy->Attached());
    EXPECT_NE(view.connection->listener, own);

    // 5 is some other action: it is passed on but not recorded. Done is 6, as the forwarded list
    // below shows.
    view.connection->listener->OnEditorAction(5);
    EXPECT_FALSE(proxy->ConsumeAction());
    view.connection->listener->OnEditorAction(FormInputField::NativeImeAction::EditorActionDone);
    view.connection->listener->StateChanged({}, false);
    view.connection->listener->OnImeInsetsChanged({});
    view.connection->listener->OnSoftwareKeyboardVisibilityChanged(true);
    EXPECT_EQ(own->actions, (std::vector<int>{5, 6}));
    EXPECT_EQ(own->states, 1);
    EXPECT_EQ(own->insets, 1);
    EXPECT_EQ(own->visibility, 1);
    EXPECT_TRUE(field->AcceptSubmitSignal());
    EXPECT_FALSE(field->AcceptSubmitSignal());  // consumed

    // Leaving the field stops the proxy; a Done arriving afterwards is not recorded.
    auto installed = view.connection->listener;
    field->DeactivateInputField();
    Frame();
    EXPECT_EQ(field->NativeIme(), nullptr);
    EXPECT_EQ(view.connection->listener, own);
    installed->OnEditorAction(FormInputField::NativeImeAction::EditorActionDone);
    // The cast to a reference throws if the listener saved above was not the proxy.
    EXPECT_FALSE(dynamic_cast<FormInputField::NativeImeAction&>(*installed).ConsumeAction());
}

TEST_F(FormInputFieldTest, RestoreLeavesAListenerThatReplacedTheProxy) {
    auto keyboard = std::make_shared<FakeSoftKeyboard>();
    field->SetSoftKeyboard(keyboard);
    Edit("name");
    Frame();
    auto other = std::make_shared<CountingListener>();
    // Someone else has taken the proxy's place. Restoring without checking who is installed would
    // throw this newer listener away.
    view.connection->listener = other;
    field->DeactivateInputField();
    Frame();
    EXPECT_EQ(view.connection->listener, other);
}

TEST_F(FormInputFieldTest, AttachRetriesWithoutAConnectionAndGivesUpOnAnError) {
    auto keyboard = std::make_shared<FakeSoftKeyboard>();
    field->SetSoftKeyboard(keyboard);
    view.withConnection = false;
    Edit("name");
    // One attempt is made in each frame, so three frames without a connection create three.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(view.created, 3);
    EXPECT_FALSE(field->NativeIme()->Attached());

    view.connection->listener = nullptr;  // a connection without a listener is retried as well
    view.withConnection = true;
    Frame();
    EXPECT_EQ(view.created, 4);
    EXPECT_FALSE(field->NativeIme()->Attached());

    view.fail = true;
    Frame();
    // The first of these two frames fails and takes the count from 4 to 5. The second makes no
    // attempt, because an error ends the retries while a missing connection does not.
    Frame();
    EXPECT_EQ(view.created, 5);
    EXPECT_TRUE(field->NativeIme()->Unavailable());

    // The next opening of the keyboard gets a fresh proxy.
    view.fail = false;
    // The listener was cleared above, and attaching needs one to wrap.
    view.connection->listener = own;
    field->DeactivateInputField();
    Frame();
    field->ActivateInputField();
    Frame();
    EXPECT_TRUE(field->NativeIme()->Attached());
}

TEST_F(FormInputFieldTest, WithoutAUiThreadTheProxyIsUnavailableAndTheFieldStillWorks) {
    // Posting fails, so the attach can never run. The proxy must then report itself unavailable
    // instead of staying in the attaching state.
    ui.failPosting = true;
    auto keyboard = std::make_shared<FakeSoftKeyboard>();
    field->SetSoftKeyboard(keyboard);
    Edit("x");
    Frame();
    EXPECT_TRUE(field->NativeIme()->Unavailable());
    EXPECT_FALSE(field->NativeIme()->Attaching());
    // Enter comes through the canvas and needs no proxy.
    canvas.HandleInput(KeyPress(platform::Key::Enter));
    EXPECT_EQ(submitted, std::vector<std::string>{"x"});
}

}  // namespace
}  // namespace velmo
