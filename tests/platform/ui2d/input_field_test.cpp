// Editing in the text field: typing, the limit in UTF-16 units, line types, selection, the
// clipboard, submit and Escape, the key hook, the placeholder and the caret.
#include "platform/ui2d/input_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fonts/font_library.h"
#include "platform/ui2d/text_label.h"
#include "support/interface_fonts.h"
#include "ui2d_test_support.h"

namespace velmo::platform::ui2d {
namespace {

using testing::Box;
using testing::Finger;
using testing::KeyPress;
using testing::Typed;

// Drives an input field through the canvas with taps, typed text and key presses, then reads back
// its text, selection, caret and submissions. SetUp builds the node tree by hand and wires the
// canvas clipboard to a string member, so a test can load a paste or inspect a copy. A test has to
// focus or activate the field before it sends keys, because an idle field ignores them. The later
// tables replay lists of edits on the same fixture, one typed character per event, and compare the
// final text with the expected one.
class InputFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes the test framework skip the test body, so the null
        // pointers below are never followed when fonts are missing.
        if (auto missing = velmo::testing::MissingInterfaceFonts()) GTEST_FAIL() << *missing;
        // At this size the canvas scale is 1, so canvas units and screen pixels are the same
        // number in the taps below.
        canvas.SetScreenSize(960, 540);
        canvas.ClipboardGet = [this] { return clipboard; };
        canvas.ClipboardSet = [this](const std::string& text) { clipboard = text; };
        // Box measures down from the top while screen y runs up: 540 - 100 = 440 is the top edge
        // and 440 - 60 = 380 the bottom.
        Node& root = Box(canvas.Root(), "Input", 100, 100, 400, 60);  // screen x 100..500, y 380..440
        root.AddComponent<Image>();
        field = &root.AddComponent<InputField>();
        Node& viewport = root.CreateChild("Text viewport");
        // Anchors at opposite corners with a zero size delta stretch the node over its whole
        // parent.
        viewport.SetAnchors({0, 0}, {1, 1});
        viewport.SetSizeDelta({0, 0});
        viewport.AddComponent<RectClip>();
        Node& text = viewport.CreateChild("Text");
        text.SetAnchors({0, 0}, {1, 1});
        text.SetSizeDelta({0, 0});
        label = &text.AddComponent<TextLabel>();
        label->SetFontSize(22);
        placeholder = &viewport.CreateChild("Placeholder");
        field->SetTextViewport(&viewport);
        field->SetTextComponent(label);
        field->SetPlaceholder(placeholder);
        // With everything selected on focus, the first typed character would replace the text that
        // a test had set beforehand.
        field->SelectAllOnFocus = false;
        field->Submitted.Subscribe([this](const std::string& text) { submitted.push_back(text); });
    }
    // Taps the centre of the field and runs one update. It does not check that editing began, so
    // it also serves for a field that must refuse focus.
    void Focus() {
        canvas.HandleInput(Finger(InputKind::FingerDown, 300, 410));
        canvas.HandleInput(Finger(InputKind::FingerUp, 300, 410));
        canvas.Update(0.016f);
    }
    void Send(const InputEvent& e) { canvas.HandleInput(e); }

    Canvas canvas{velmo::testing::InterfaceFonts()};
    // These three point into the tree under the canvas root. SetUp fills them, and they hold only
    // while those nodes live.
    InputField* field = nullptr;
    TextLabel* label = nullptr;
    Node* placeholder = nullptr;
    std::string clipboard;
    std::vector<std::string> submitted;
};

TEST_F(InputFieldTest, ATapFocusesTheFieldAndTypingShowsTheTextLiterally) {
    EXPECT_TRUE(placeholder->ActiveSelf());
    Focus();
    EXPECT_TRUE(field->AllowInput());
    EXPECT_EQ(canvas.Selected(), &field->GetNode());
    Send(Typed("Привет <mspace=1em>"));
    EXPECT_EQ(field->Text(), "Привет <mspace=1em>");
    EXPECT_EQ(label->Text(), "Привет <mspace=1em>");
    // Rich text is off, so the tag in the typed text is shown as characters and not applied as
    // markup.
    EXPECT_FALSE(label->RichText());
    EXPECT_FALSE(placeholder->ActiveSelf());
    // Six Cyrillic letters, a blank and the twelve characters of the tag make 19. Counting UTF-8
    // bytes would give 25.
    EXPECT_EQ(field->CaretPosition(), 19);
}

TEST_F(InputFieldTest, NoInputReachesAFieldThatIsNotBeingEdited) {
    // Nothing has been focused yet, so this text has no receiver and is dropped.
    Send(Typed("x"));
    EXPECT_EQ(field->Text(), "");
    field->SetInteractable(false);
    // The tap lands on the field, but a field that is not interactable does not start editing.
    Focus();
    EXPECT_FALSE(field->AllowInput());
}

TEST_F(InputFieldTest, TheLimitCountsUtf16UnitsAndCutsPastedText) {
    field->SetCharacterLimit(5);
    Focus();
    // a and b take two units, the emoji brings it to four and c to five, so d no longer fits.
    Send(Typed("ab😀cd"));  // the emoji counts two
    EXPECT_EQ(field->Text(), "ab😀c");
    Send(Typed("z"));
    EXPECT_EQ(field->Text(), "ab😀c");
    // Text set by the program is cut by the same limit as typed text: ten digits become five.
    field->SetText("0123456789");
    EXPECT_EQ(field->Text(), "01234");
}

TEST_F(InputFieldTest, PastedTextLosesItsBlankEdgesBeforeTheLimitCountsIt) {
    struct Case {
        const char* pasted;
        const char* expected;
    };
    field->SetCharacterLimit(6);
    // The first paste is seven units long with its blank. Cutting to six before trimming would
    // leave "rcqv4" and lose the s. The last case is still seven units after trimming, so there
    // the limit does drop the 7.
    for (const Case& c : {Case{" rcqv4s", "rcqv4s"}, Case{"rcqv4s \n", "rcqv4s"},
                          Case{"\t\u00A0ab cd ", "ab cd"}, Case{"  rcqv4s7", "rcqv4s"}}) {
        SCOPED_TRACE(c.pasted);
        Focus();
        // The field is shared by all the cases, so the former result is cleared or it would use up
        // the limit.
        field->SetText("");
        clipboard = c.pasted;
        Send(KeyPress(Key::V, ModifierControl));
        EXPECT_EQ(field->Text(), c.expected);
    }
    // Blanks inside the pasted text and typed blanks stay.
    field->SetText("");
    Send(Typed(" a"));
    EXPECT_EQ(field->Text(), " a");
}

TEST_F(InputFieldTest, SelectionWithShiftAndEditingKeys) {
    Focus();
    Send(Typed("hello world"));
    Send(KeyPress(Key::Home));
    // Shift keeps the selection's start at 0 while the caret moves to 2.
    Send(KeyPress(Key::Right, ModifierShift));
    Send(KeyPress(Key::Right, ModifierShift));
    EXPECT_EQ(field->SelectedText(), "he");
    // Typing replaces the selected "he", so the text becomes "Jllo world".
    Send(Typed("J"));
    EXPECT_EQ(field->Text(), "Jllo world");
    Send(KeyPress(Key::End));
    // Backspace takes the d before the caret. After one step left, Delete takes the l behind it,
    // which leaves "Jllo wor".
    Send(KeyPress(Key::Backspace));
    Send(KeyPress(Key::Left));
    Send(KeyPress(Key::Delete));
    EXPECT_EQ(field->Text(), "Jllo wor");
    Send(KeyPress(Key::A, ModifierControl));
    // Copying leaves both the text and the selection alone, so the cut that follows still removes
    // everything.
    Send(KeyPress(Key::C, ModifierControl));
    EXPECT_EQ(clipboard, "Jllo wor");
    Send(KeyPress(Key::X, ModifierControl));
    EXPECT_EQ(field->Text(), "");
    clipboard = "line\nbreak\tand tab";
    Send(KeyPress(Key::V, ModifierControl));
    EXPECT_EQ(field->Text(), "linebreakand tab");  // a single line drops breaks and controls
}

TEST_F(InputFieldTest, EnterSubmitsASingleLineAndBreaksAMultiLineNewlineField) {
    Focus();
    Send(Typed("code"));
    Send(KeyPress(Key::Enter));
    EXPECT_EQ(submitted, (std::vector<std::string>{"code"}));
    // Submitting a single line also ends editing, so the field is activated again before the next
    // keys.
    EXPECT_FALSE(field->AllowInput());

    field->SetLineType(LineType::MultiLineNewline);
    field->ActivateInputField();
    // Puts the caret behind the whole text, wherever activation left it, so that the break lands
    // after "code".
    Send(KeyPress(Key::End, ModifierControl));
    Send(KeyPress(Key::Enter));
    Send(Typed("two"));
    EXPECT_EQ(field->Text(), "code\ntwo");
    EXPECT_EQ(submitted.size(), 1u);
    Send(KeyPress(Key::Up));
    // Up moves from the second line to the first, whose caret positions are 0 to 4. The exact one
    // depends on glyph widths, so only the upper bound is checked.
    EXPECT_LE(field->CaretPosition(), 4);

    field->SetLineType(LineType::MultiLineSubmit);
    // The same key now submits, and the submitted text keeps the break it already holds.
    Send(KeyPress(Key::Enter));
    EXPECT_EQ(submitted.back(), "code\ntwo");
    // Switching to a single line removes the breaks.
    field->SetLineType(LineType::SingleLine);
    EXPECT_EQ(field->Text(), "codetwo");
}

TEST_F(InputFieldTest, EscapeLeavesAndPutsBackTheTextUnlessTheHookKeepsIt) {
    field->SetText("kept");
    Focus();
    // The text becomes "kept!", and Escape goes back to the text the field held when editing
    // began.
    Send(Typed("!"));
    Send(KeyPress(Key::Escape));
    EXPECT_EQ(field->Text(), "kept");
    EXPECT_FALSE(field->AllowInput());

    // A hook that handles Escape itself sees it first, and the field does nothing more.
    int hooked = 0;
    // The hook returns true when it has dealt with the event itself, and false to let the field
    // handle it as usual. Typed text must therefore get false, or the "!" below would never
    // arrive.
    field->KeyHook = [&](const InputEvent& e) {
        if (e.Kind != InputKind::KeyDown || e.KeyCode != Key::Escape) return false;
        ++hooked;
        // Ending the edit this way keeps the typed text, unlike the field's own handling of
        // Escape.
        field->DeactivateInputField();
        return true;
    };
    field->ActivateInputField();
    Send(Typed("!"));
    Send(KeyPress(Key::Escape));
    EXPECT_EQ(hooked, 1);
    EXPECT_EQ(field->Text(), "kept!");
}

TEST_F(InputFieldTest, TheCaretIsDrawnWhileEditingAndBlinks) {
    Focus();
    Send(Typed("abc"));
    canvas.Update(0.016f);
    // SetUp makes no such node: the caret appears under the label without the test's help.
    auto* caret = label->GetNode().FindChild("Caret")->GetComponent<InputCaret>();
    ASSERT_NE(caret, nullptr);
    // A visible caret is one quad of four vertices, and a hidden one has an empty mesh.
    EXPECT_EQ(caret->GetMesh().Vertices.size(), 4u);
    // Past half the blink period the caret is hidden, and back after a full one.
    canvas.Update(field->CaretBlinkSeconds * 0.6f);
    EXPECT_TRUE(caret->GetMesh().Vertices.empty());
    // Together the two updates make 1.1 blink periods, which is 0.1 into the next period and so in
    // its visible half.
    canvas.Update(field->CaretBlinkSeconds * 0.5f);
    EXPECT_EQ(caret->GetMesh().Vertices.size(), 4u);
    // The caret sits after the last character.
    const float x = caret->GetMesh().Vertices[0].Position.x - caret->GetNode().LocalRect().XMin();
    // Index 3 is the caret stop behind the third character of "abc". Both sides are measured from
    // the left edge of the text's rectangle.
    EXPECT_NEAR(x, label->Layout().Carets[3].X, 0.01f);
    field->DeactivateInputField();
    canvas.Update(0.016f);
    EXPECT_TRUE(caret->GetMesh().Vertices.empty());
}

TEST_F(InputFieldTest, TappingInsideTheTextMovesTheCaretToTheNearestCharacter) {
    field->SetText("abcdef");
    Focus();
    // Starts the caret at the far end, so the final position can only come from the tap.
    field->SetSelection(6, 6);
    const auto& laid = label->Layout();
    // The point lies 0.5 + 0.4 = 0.9 of the way from stop 2 to stop 3. With stops at 20 and 30 it
    // would be 29, nearer to 30, so position 3 is expected.
    const float between =
        (laid.Carets[2].X + laid.Carets[3].X) / 2 + 0.4f * (laid.Carets[3].X - laid.Carets[2].X);
    // Layout positions count from the left edge of the label's rectangle, while input events carry
    // screen points, so the edge is added before the transform.
    const Vec2 screen =
        label->GetNode().LocalToScreen().Apply({label->GetNode().LocalRect().XMin() + between, 0});
    canvas.HandleInput(Finger(InputKind::FingerDown, screen.x, screen.y));
    canvas.HandleInput(Finger(InputKind::FingerUp, screen.x, screen.y));
    EXPECT_EQ(field->CaretPosition(), 3);
}

// Edits in different orders that reach the same text: whatever the keys, caret moves and pastes,
// the field holds only a text its content type allows, checked whole, and a pasted text is trimmed
// after its control characters are dropped and after the limit cuts it.
struct EditStep {
    // Type and Paste read the text, Press and Select read the key; the member that a step does not
    // use keeps its default.
    enum Kind { Type, Paste, Press, Select } kind;
    std::string text;
    Key key = Key::Unknown;
};
EditStep TypeText(std::string text) {
    return {EditStep::Type, std::move(text)};
}
EditStep PasteText(std::string text) {
    return {EditStep::Paste, std::move(text)};
}
EditStep Press(Key key) {
    return {EditStep::Press, {}, key};
}
// Extends the selection one character to the left, because the test sends Select steps with Shift
// held.
EditStep SelectLeft() {
    return {EditStep::Select, {}, Key::Left};
}

// An insertion that would break the content type loses the offending characters. A deletion is
// carried out and the remaining text is then repaired: taking x out of "a.x.b" leaves two dots
// side by side, which become one.
TEST_F(InputFieldTest, EditsInAnyOrderLeaveOnlyAllowedText) {
    struct Case {
        const char* name;
        ContentType content;
        // Zero means no limit.
        int limit;
        std::vector<EditStep> steps;
        const char* expected;
    };
    // Typing 5 in front of "-3" would give "5-3", which is no integer, so the edit is refused.
    // Pasting "-4" in front of "3" gives "-43" and is kept. A paste can also be taken in part:
    // "x." before the dot of "a.b" keeps the x and drops its dot, giving "ax.b".
    const Case cases[] = {
        {"digit typed in front of a minus",
         ContentType::IntegerNumber,
         0,
         {TypeText("-3"), Press(Key::Home), TypeText("5")},
         "-3"},
        {"digit pasted in front of a minus",
         ContentType::IntegerNumber,
         0,
         {TypeText("-3"), Press(Key::Home), PasteText("5")},
         "-3"},
        {"minus and digit pasted in front of a minus",
         ContentType::IntegerNumber,
         0,
         {TypeText("-3"), Press(Key::Home), PasteText("-5")},
         "-3"},
        {"minus typed in front of digits",
         ContentType::IntegerNumber,
         0,
         {TypeText("3"), Press(Key::Home), TypeText("-"), Press(Key::Home), TypeText("-")},
         "-3"},
        {"minus pasted in front of digits",
         ContentType::IntegerNumber,
         0,
         {TypeText("3"), Press(Key::Home), PasteText("-4")},
         "-43"},
        {"digits after a minus",
         ContentType::IntegerNumber,
         0,
         {TypeText("-3"), Press(Key::Home), Press(Key::Right), TypeText("1")},
         "-13"},
        {"dot typed left of a dot",
         ContentType::EmailAddress,
         0,
         {TypeText("a.b"), Press(Key::Left), Press(Key::Left), TypeText(".")},
         "a.b"},
        {"dot typed right of a dot",
         ContentType::EmailAddress,
         0,
         {TypeText("a.b"), Press(Key::Left), TypeText(".")},
         "a.b"},
        {"dot pasted left of a dot",
         ContentType::EmailAddress,
         0,
         {TypeText("a.b"), Press(Key::Left), Press(Key::Left), PasteText("x.")},
         "ax.b"},
        {"dots made to meet by a backspace",
         ContentType::EmailAddress,
         0,
         {TypeText("a.x.b"), Press(Key::Left), Press(Key::Left), Press(Key::Backspace)},
         "a.b"},
        {"dots made to meet by a delete",
         ContentType::EmailAddress,
         0,
         {TypeText("a.x.b"), Press(Key::Left), Press(Key::Left), Press(Key::Left), Press(Key::Delete)},
         "a.b"},
        {"dots made to meet by a cut",
         ContentType::EmailAddress,
         0,
         {TypeText("a.x.b"), Press(Key::Left), Press(Key::Left), SelectLeft(), Press(Key::X)},
         "a.b"},
        {"a selection replaced between dots",
         ContentType::EmailAddress,
         0,
         {TypeText("a.x.b"), Press(Key::Left), Press(Key::Left), SelectLeft(), TypeText("y")},
         "a.y.b"},
        {"a dot left in front",
         ContentType::EmailAddress,
         0,
         {TypeText("x.com"), Press(Key::Home), Press(Key::Delete)},
         "com"},
        {"an address typed in two parts",
         ContentType::EmailAddress,
         0,
         {TypeText("b@c"), Press(Key::Home), TypeText("a.")},
         "a.b@c"},
        {"the same address typed at once", ContentType::EmailAddress, 0, {TypeText("a.b@c")}, "a.b@c"},
        {"a blank where the limit cuts a paste", ContentType::Standard, 3, {PasteText("ab cd")}, "ab"},
        {"a blank behind a control character", ContentType::Standard, 3, {PasteText("\x01 ab")}, "ab"},
        {"blanks behind and before control characters",
         ContentType::Standard,
         5,
         {PasteText("\x02\t ab\x01 ")},
         "ab"},
        {"a paste cut after typed text",
         ContentType::Standard,
         4,
         {TypeText("xy"), PasteText(" a b")},
         "xya"},
        {"blanks inside a paste stay", ContentType::Standard, 0, {PasteText(" a \x01 b ")}, "a  b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field->Content = c.content;
        field->SetCharacterLimit(c.limit);
        // Clears what the former case left, now that the new content type and limit are in force.
        field->SetText("");
        Focus();
        for (const EditStep& step : c.steps) {
            switch (step.kind) {
                case EditStep::Type:
                    // Sends one byte per event, so typed steps must be plain ASCII; a longer UTF-8
                    // character would be split.
                    for (char ch : step.text) Send(Typed(std::string(1, ch)));
                    break;
                case EditStep::Paste:
                    clipboard = step.text;
                    // With a limit of 3, "ab cd" is cut to "ab " and trimmed to "ab". After "xy"
                    // with a limit of 4, " a b" is trimmed to "a b", cut to the two units left and
                    // trimmed again, which gives "xya".
                    Send(KeyPress(Key::V, ModifierControl));
                    break;
                case EditStep::Press:
                    // X is sent with Control and so always means a cut here; the other keys go
                    // without a modifier.
                    Send(KeyPress(step.key, step.key == Key::X ? ModifierControl : ModifierNone));
                    break;
                case EditStep::Select:
                    Send(KeyPress(step.key, ModifierShift));
                    break;
            }
        }
        EXPECT_EQ(field->Text(), c.expected);
    }
}

}  // namespace
}  // namespace velmo::platform::ui2d

namespace velmo::platform::ui2d {
namespace {

// What each content type lets in, typed key by key and pasted at once, into an empty field or after
// text the program set.
struct ContentCase {
    ContentType content;
    const char* before;
    const char* typed;
    // One result serves both ways of entry, so typing and pasting must agree.
    const char* expected;
};

// The fixture already derives from the framework's Test class, so only the parameter interface is
// added; TestWithParam would bring in a second Test base.
class ContentTypeTest : public InputFieldTest, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(ContentTypeTest, TypedAndPastedCharactersFollowTheContentType) {
    const ContentCase& c = GetParam();
    field->Content = c.content;
    // Typed one character a key.
    field->SetText(c.before);
    Focus();
    // Puts the caret behind the text already set. Positions count the field's characters, not the
    // bytes of its UTF-8 text.
    field->SetSelection(static_cast<int>(field->Characters().size()),
                        static_cast<int>(field->Characters().size()));
    for (char ch : std::string(c.typed)) Send(Typed(std::string(1, ch)));
    EXPECT_EQ(field->Text(), c.expected) << "typed";
    // Pasted in one piece.
    field->SetText(c.before);
    field->SetSelection(static_cast<int>(field->Characters().size()),
                        static_cast<int>(field->Characters().size()));
    clipboard = c.typed;
    Send(KeyPress(Key::V, ModifierControl));
    EXPECT_EQ(field->Text(), c.expected) << "pasted";
}

INSTANTIATE_TEST_SUITE_P(
    Contents, ContentTypeTest,
    ::testing::Values(
        ContentCase{ContentType::Standard, "", "Ann <a b>@x", "Ann <a b>@x"},
        ContentCase{ContentType::IntegerNumber, "", "12a3 4-5", "12345"},
        ContentCase{ContentType::IntegerNumber, "", "-42", "-42"},
        ContentCase{ContentType::IntegerNumber, "7", "-1", "71"},
        ContentCase{ContentType::Alphanumeric, "", "ab-9 Z_!", "ab9Z"},
        ContentCase{ContentType::EmailAddress, "", "Ann <ann@ex@ample.com>", "Annann@example.com"},
        ContentCase{ContentType::EmailAddress, "", ".a..b@c.d", "a.b@c.d"},
        ContentCase{ContentType::EmailAddress, "x@y", "@z.org", "x@yz.org"},
        ContentCase{ContentType::EmailAddress, "", "o'neil+tag_1@ex-ample.co", "o'neil+tag_1@ex-ample.co"}));

}  // namespace
}  // namespace velmo::platform::ui2d
