#pragma once
// A text input field: a caret and a selection over a text label, a character limit counted in
// UTF-16 units, three line types, a placeholder shown while empty, submit on Enter, and a key hook
// that sees every key and text event first. It takes input while it holds the focus and was
// activated (AllowInput). What is typed is shown literally, never read as markup.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/event.h"
#include "platform/ui2d/graphic.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/selectable.h"
#include "platform/ui2d/soft_keyboard.h"

namespace velmo::platform::ui2d {

class TextLabel;

enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };

// What a field holds: the input layer picks its keyboard by it, and typed or pasted characters
// that do not belong are left out. Text set by the program is taken as it is.
enum class ContentType {
    Standard = 0,       // anything
    IntegerNumber = 2,  // digits, with a minus sign only in front
    Alphanumeric = 4,   // ASCII letters and digits
    EmailAddress = 6,   // an address: letters, digits, one '@' and the marks an address may hold
};

class InputField : public Selectable {
public:
    ~InputField() override;

    // The label that shows the text; the field draws its caret on a child of it.
    void SetTextComponent(TextLabel* label);
    TextLabel* TextComponent() const;
    // Shown while the text is empty.
    void SetPlaceholder(Node* node);
    Node* Placeholder() const { return placeholder.Get(); }
    // The clipping area in which the text scrolls sideways (single line).
    void SetTextViewport(Node* node) { textViewport = Handle<Node>(node); }
    Node* TextViewport() const { return textViewport.Get(); }

    std::string Text() const;
    const std::u32string& Characters() const { return text; }
    // Replaces the text (cut to the limit and, for a single line, without line breaks).
    void SetText(std::string_view value);
    // 0: no limit. Counted in UTF-16 units.
    int CharacterLimit() const { return limit; }
    void SetCharacterLimit(int value);
    LineType GetLineType() const { return lineType; }
    void SetLineType(LineType value);
    bool SelectAllOnFocus = true;
    ContentType Content = ContentType::Standard;
    // Escape leaves the field and puts back the text it had when the field was entered.
    bool RestoreOnEscape = true;

    Color CaretColor{0, 0, 0, 1};
    Color SelectionColor{0.2f, 0.4f, 1.0f, 0.25f};
    float CaretWidth = 1;
    float CaretBlinkSeconds = 0.85f;

    // Editing.
    bool AllowInput() const { return allowInput; }
    void ActivateInputField();
    void DeactivateInputField();
    int CaretPosition() const { return caret; }
    int SelectionAnchor() const { return anchor; }
    void SetSelection(int anchorPosition, int caretPosition);
    bool HasSelection() const { return caret != anchor; }
    std::string SelectedText() const;

    // The on-screen keyboard open for this field, or null (always on the desktop).
    ISoftKeyboard* SoftKeyboard() const { return keyboard.get(); }
    void SetSoftKeyboard(std::shared_ptr<ISoftKeyboard> value) { keyboard = std::move(value); }

    Event<const std::string&> Submitted;
    Event<const std::string&> ValueChanged;
    Event<const std::string&> EditEnded;
    // Runs before the field's own handling; returning true consumes the event.
    std::function<bool(const InputEvent&)> KeyHook;

    bool OnKey(const InputEvent& event) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnPointerDown(PointerEvent& event) override;
    void OnSubmit() override {}
    void OnLateUpdate(float seconds) override;

    // The field's own key handling, for subclasses that wrap it.
    virtual bool ProcessKey(const InputEvent& event);

protected:
    void OnDisable() override;

private:
    friend class InputCaret;
    // Puts typed (or pasted, with its blank edges trimmed) text in place of the selection.
    void Insert(std::u32string_view typed, bool trimBlankEdges = false);
    // The typed characters that the content type lets in at the caret.
    std::u32string Filter(std::u32string_view typed) const;
    // After a deletion at the caret: takes out what the content type no longer allows there.
    void RepairJoin();
    void DeleteSelection();
    void Changed();
    void ShowText();
    int LineStart(int position);
    int LineEnd(int position);
    int Vertical(int position, int lines);
    int PositionAt(Vec2 pixel);

    std::u32string text;
    std::u32string original;
    int limit = 0;
    LineType lineType = LineType::SingleLine;
    bool allowInput = false;
    int caret = 0, anchor = 0;
    float scrollX = 0;
    double blinkStart = 0;
    bool caretShown = false;
    std::shared_ptr<ISoftKeyboard> keyboard;
    Handle<TextLabel> label;
    Handle<Node> placeholder, textViewport, caretNode;
};

// The caret and the selection of a field, drawn over its text.
class InputCaret : public Graphic {
public:
    explicit InputCaret(InputField& owner) : field(&owner) { SetRaycastTarget(false); }

protected:
    void BuildMesh(Mesh& mesh) override;

private:
    Handle<InputField> field;
};

}  // namespace velmo::platform::ui2d
