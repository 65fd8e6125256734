/*
 * Turns key, text and pointer events into edits of a UTF-32 string, and keeps a label, a
 * placeholder and a caret graphic in step with it. Typed and pasted text goes through Insert,
 * which cleans, filters and cuts it; the program's text goes through SetText, which does not
 * filter. Both paths end in Changed, which clamps the selection, refreshes the view and then
 * raises ValueChanged. Caret and anchor count code points and also index the layout's Carets, so
 * the label must show exactly the string held here. ActivateInputField opens an edit and
 * DeactivateInputField closes it.
 */
#include "platform/ui2d/input_field.h"

#include <algorithm>
#include <cmath>

#include "platform/fonts/utf8.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/text_label.h"

namespace velmo::platform::ui2d {

namespace {

bool IsLineBreak(char32_t c) {
    return c == U'\n' || c == U'\r';
}

// Drops control characters, tabs included. A '\r' goes even from a multi-line field, so "a\r\nb"
// becomes "a\nb" there and "ab" on a single line; the other methods can count on '\n' as the one
// line break in the text.
std::u32string Clean(std::u32string_view in, bool singleLine) {
    std::u32string out;
    out.reserve(in.size());
    for (char32_t c : in) {
        if (c == U'\r') continue;
        if (c == U'\n') {
            if (!singleLine) out.push_back(c);
            continue;
        }
        if (c < 0x20 || c == 0x7F) continue;
        out.push_back(c);
    }
    return out;
}

bool IsBlank(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == 0xA0 || (c >= 0x2000 && c <= 0x200B) ||
           c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// Pasted text without the blanks a copy picks up around a word: a pasted " rcqv4s" is the code.
std::u32string TrimBlankEdges(std::u32string text) {
    // Text made of blanks alone leaves begin equal to end, which gives an empty string.
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// The longest prefix of chars that fits in room UTF-16 units.
std::size_t FitCount(std::u32string_view chars, std::size_t room) {
    // Stops at the first character that does not fit, even if a later one would. A character from
    // 0x10000 up costs two units and is not split: with a room of 2, an 'a' followed by an emoji
    // gives 1, because 1 + 2 exceeds 2.
    std::size_t used = 0, count = 0;
    for (char32_t c : chars) {
        const std::size_t units = c >= 0x10000 ? 2 : 1;
        if (used + units > room) break;
        used += units;
        ++count;
    }
    return count;
}

}  // namespace

InputField::~InputField() = default;

void InputField::SetTextComponent(TextLabel* value) {
    label = Handle<TextLabel>(value);
    if (value) {
        value->SetRichText(false);
        if (!caretNode.Get()) {
            Node& node = value->GetNode().CreateChild("Caret");
            // Stretched between the label's corners with no size added, the caret node is as large
            // as the label, so InputCaret can measure layout positions from its own top left
            // corner.
            node.SetAnchors({0, 0}, {1, 1});
            node.SetSizeDelta({0, 0});
            node.AddComponent<InputCaret>(*this);
            caretNode = Handle<Node>(&node);
        }
    }
    ShowText();
}

TextLabel* InputField::TextComponent() const {
    return label.Get();
}

void InputField::SetPlaceholder(Node* node) {
    placeholder = Handle<Node>(node);
    ShowText();
}

std::string InputField::Text() const {
    return EncodeUtf8(text);
}

// The comparison comes after cleaning and cutting, so setting what is already held raises no
// event; a ValueChanged handler that sets the same text again therefore does not loop. Caret and
// anchor stay where they were unless the new text is shorter.
void InputField::SetText(std::string_view value) {
    std::u32string cleaned = Clean(DecodeUtf8(value), lineType == LineType::SingleLine);
    if (limit > 0) cleaned.resize(FitCount(cleaned, static_cast<std::size_t>(limit)));
    if (cleaned == text) return;
    text = std::move(cleaned);
    caret = std::min(caret, static_cast<int>(text.size()));
    anchor = std::min(anchor, static_cast<int>(text.size()));
    Changed();
}

void InputField::SetCharacterLimit(int value) {
    limit = std::max(0, value);
    // The stored text goes through SetText again, which cuts it. It then differs from what is
    // held, so ValueChanged follows.
    if (limit > 0 && Utf16Length(text) > static_cast<std::size_t>(limit)) SetText(Text());
}

void InputField::SetLineType(LineType value) {
    lineType = value;
    if (lineType == LineType::SingleLine && text.find(U'\n') != std::u32string::npos) SetText(Text());
}

// Out-of-range positions are moved to the nearest end. The blink restarts here, so that the caret
// is visible right after each edit or move.
void InputField::SetSelection(int anchorPosition, int caretPosition) {
    const int n = static_cast<int>(text.size());
    anchor = std::clamp(anchorPosition, 0, n);
    caret = std::clamp(caretPosition, 0, n);
    blinkStart = GetCanvas() ? GetCanvas()->Time() : 0;
    if (Node* node = caretNode.Get())
        if (auto* graphic = node->GetComponent<InputCaret>()) graphic->SetVerticesDirty();
}

std::string InputField::SelectedText() const {
    const auto [from, to] = std::minmax(caret, anchor);
    return EncodeUtf8(std::u32string_view(text).substr(static_cast<std::size_t>(from),
                                                       static_cast<std::size_t>(to - from)));
}

// On a canvas where the node is not yet selected, this call just selects it; OnSelect then calls
// in again, finds the node selected and goes on to the real activation. Without a canvas the field
// activates directly.
void InputField::ActivateInputField() {
    if (!IsInteractable()) return;
    if (Canvas* canvas = GetCanvas(); canvas && canvas->Selected() != &GetNode()) {
        canvas->SetSelected(&GetNode());  // selecting activates
        return;
    }
    // A second activation must not pass this point: it would overwrite the text that Escape
    // restores and reset the selection in the middle of an edit.
    if (allowInput) return;
    allowInput = true;
    original = text;
    if (SelectAllOnFocus)
        SetSelection(0, static_cast<int>(text.size()));
    else
        SetSelection(static_cast<int>(text.size()), static_cast<int>(text.size()));
    ShowText();
}

void InputField::DeactivateInputField() {
    if (!allowInput) return;
    // Cleared before the event goes out, so that a handler which deactivates the field again
    // returns at once and EditEnded is raised once for each edit.
    allowInput = false;
    anchor = caret;
    ShowText();
    EditEnded.Raise(Text());
}

void InputField::OnSelect() {
    ActivateInputField();
}
void InputField::OnDeselect() {
    DeactivateInputField();
}

void InputField::OnDisable() {
    // Closes the edit first, so that listeners get EditEnded even when the field is switched off
    // while being edited.
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::OnPointerDown(PointerEvent& event) {
    // Read before anything below can turn allowInput on; otherwise the first tap would look like a
    // tap in a field already being edited and would lose the select-all.
    const bool was = allowInput;
    Selectable::OnPointerDown(event);
    if (!IsInteractable() || event.Button != 0) return;
    if (!allowInput) ActivateInputField();
    // A tap in a field that was already being edited moves the caret; the first tap follows
    // SelectAllOnFocus.
    if (was || !SelectAllOnFocus) {
        const int at = PositionAt(event.Position);
        SetSelection(at, at);
    }
}

int InputField::PositionAt(Vec2 pixel) {
    TextLabel* text_ = label.Get();
    if (!text_) return caret;
    const TextLayoutResult& laid = text_->Layout();
    const Rect r = text_->GetNode().LocalRect();
    const Vec2 local = text_->GetNode().ScreenToLocal(pixel);
    const float x = local.x - r.XMin();
    const float y = r.YMax() - local.y;
    int line = 0;
    for (std::size_t k = 0; k < laid.Lines.size(); ++k)
        if (y >= laid.Lines[k].Baseline - laid.Ascender) line = static_cast<int>(k);
    // The present caret is the answer when the chosen line has no caret stop. Of two stops equally
    // near, the earlier wins, as the comparison is strict.
    int best = caret;
    float bestDistance = 1e30f;
    for (std::size_t i = 0; i < laid.Carets.size(); ++i) {
        if (laid.Carets[i].Line != line) continue;
        const float d = std::abs(laid.Carets[i].X - x);
        if (d < bestDistance) bestDistance = d, best = static_cast<int>(i);
    }
    return best;
}

bool InputField::OnKey(const InputEvent& event) {
    if (!allowInput) return false;
    // The hook sees events while the field takes input; when it returns true, ProcessKey does not
    // run.
    if (KeyHook && KeyHook(event)) return true;
    return ProcessKey(event);
}

void InputField::DeleteSelection() {
    const auto [from, to] = std::minmax(caret, anchor);
    text.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    // from is a reference to caret or anchor, as std::minmax returns references. The assignment
    // still works: anchor takes the lower value first, then caret copies it from anchor.
    caret = anchor = from;
}

void InputField::Insert(std::u32string_view typed, bool trimBlankEdges) {
    // Control characters go first, then what the content type refuses, then the blank edges, then
    // what the limit has no room for, and the edges once more: a cut may end on a blank.
    std::u32string cleaned = Clean(typed, lineType == LineType::SingleLine);
    // The selection has to go before the filter and the limit look at the text. A pasted '@' can
    // then replace a selected one, and with a limit of 5, "hello" with "ell" selected leaves room
    // for 3 units.
    if (HasSelection()) DeleteSelection();
    cleaned = Filter(cleaned);
    if (trimBlankEdges) cleaned = TrimBlankEdges(std::move(cleaned));
    if (limit > 0) {
        const std::size_t used = Utf16Length(text);
        // Both sides are unsigned, so a text already at or over the limit must give 0 here rather
        // than a huge number from the subtraction.
        const std::size_t room =
            used >= static_cast<std::size_t>(limit) ? 0 : static_cast<std::size_t>(limit) - used;
        cleaned.resize(FitCount(cleaned, room));
    }
    if (trimBlankEdges) cleaned = TrimBlankEdges(std::move(cleaned));
    if (cleaned.empty()) {
        // Nothing is inserted, but the selection is already gone, and its removal may have brought
        // two dots together.
        RepairJoin();
        return;
    }
    text.insert(static_cast<std::size_t>(caret), cleaned);
    caret += static_cast<int>(cleaned.size());
    anchor = caret;
}

void InputField::RepairJoin() {
    // Only an address has marks that may not meet: a deletion that brings two dots together, or
    // leaves one in front, loses that dot, so the text stays one the field would have taken typed.
    if (Content != ContentType::EmailAddress) return;
    const auto at = static_cast<std::size_t>(caret);
    // Deleting the 'b' of "a.b.c" leaves "a..c" with the caret at 2 between the dots; the one
    // after the caret goes, and "a.c" remains.
    if (at > 0 && at < text.size() && text[at - 1] == U'.' && text[at] == U'.') text.erase(at, 1);
    if (!text.empty() && text.front() == U'.') {
        text.erase(0, 1);
        // The caret moves back with the characters after the removed dot; at 0 it has nowhere to
        // go.
        if (caret > 0) --caret;
    }
    anchor = caret;
}

// Characters that do not fit are dropped one by one and the rest is kept: for an integer, "3-4"
// comes in as "34". Call it with the selection already deleted, because it judges by the text
// around the caret.
std::u32string InputField::Filter(std::u32string_view typed) const {
    if (Content == ContentType::Standard) return std::u32string(typed);
    auto letter = [](char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); };
    auto digit = [](char32_t c) { return c >= U'0' && c <= U'9'; };
    // Each character is taken as if typed at the caret, and only when the whole text stays one the
    // content type allows: the characters on both sides of it decide, and an '@' anywhere.
    bool hasAt = text.find(U'@') != std::u32string::npos;
    const std::size_t at = static_cast<std::size_t>(caret);
    // Stays the same for the whole run, since the kept characters all go in front of it. A zero
    // stands for the end of the text.
    const char32_t after = at < text.size() ? text[at] : U'\0';
    std::u32string kept;
    for (char32_t c : typed) {
        bool keep = false;
        const bool first = at == 0 && kept.empty();
        switch (Content) {
            case ContentType::Standard:
                keep = true;
                break;
            // With the caret in front of "-5", a typed "1" is refused, and so is every digit after
            // it, because kept stays empty and first stays true.
            case ContentType::IntegerNumber:
                // A minus sign only in front, and nothing in front of it.
                keep = (digit(c) || (c == U'-' && first)) && !(first && after == U'-');
                break;
            case ContentType::Alphanumeric:
                keep = letter(c) || digit(c);
                break;
            case ContentType::EmailAddress: {
                static constexpr std::u32string_view marks = U"!#$%&'*+-/=?^_`{|}~";
                // The left neighbour is the last character kept, not the last one typed. In "a.
                // .b" the blank is refused, so the second dot meets the first and is refused too,
                // which gives "a.b".
                const char32_t before = !kept.empty() ? kept.back() : at > 0 ? text[at - 1] : U'\0';
                if (c == U'@')
                    keep = !hasAt;
                else if (c == U'.')
                    keep = before != U'.' && before != U'\0' && after != U'.';
                else
                    keep = letter(c) || digit(c) || marks.find(c) != std::u32string_view::npos;
                if (keep && c == U'@') hasAt = true;
                break;
            }
        }
        if (keep) kept.push_back(c);
    }
    return kept;
}

// Goes by the breaks in the text, whereas Vertical goes by the lines of the layout. In "ab\ncd",
// position 4 gives 3, just after the break.
int InputField::LineStart(int position) {
    while (position > 0 && !IsLineBreak(text[static_cast<std::size_t>(position - 1)])) --position;
    return position;
}

// Stops in front of the break: in "ab\ncd", position 1 gives 2.
int InputField::LineEnd(int position) {
    const int n = static_cast<int>(text.size());
    while (position < n && !IsLineBreak(text[static_cast<std::size_t>(position)])) ++position;
    return position;
}

// Moves by layout lines to the caret stop nearest in X. Going above the first line gives the start
// of the text, and going below the last gives its end. Without a label or caret stops the position
// comes back unchanged.
int InputField::Vertical(int position, int lines) {
    TextLabel* text_ = label.Get();
    if (!text_) return position;
    const TextLayoutResult& laid = text_->Layout();
    if (laid.Carets.empty()) return position;
    const auto& at = laid.Carets[static_cast<std::size_t>(
        std::min<int>(position, static_cast<int>(laid.Carets.size()) - 1))];
    const int target = at.Line + lines;
    if (target < 0) return 0;
    if (target >= static_cast<int>(laid.Lines.size())) return static_cast<int>(text.size());
    int best = position;
    float bestDistance = 1e30f;
    for (std::size_t i = 0; i < laid.Carets.size(); ++i) {
        if (laid.Carets[i].Line != target) continue;
        const float d = std::abs(laid.Carets[i].X - at.X);
        if (d < bestDistance) bestDistance = d, best = static_cast<int>(i);
    }
    return best;
}

// The result tells whether the event was consumed. False leaves it to the caller, as with Up and
// Down on a single line or a letter key without Control, whose character arrives as a separate
// text event.
bool InputField::ProcessKey(const InputEvent& event) {
    if (event.Kind == InputKind::Text) {
        Insert(DecodeUtf8(event.Text));
        Changed();
        return true;
    }
    if (event.Kind != InputKind::KeyDown) return event.Kind == InputKind::KeyUp;
    const bool shift = (event.Modifiers & ModifierShift) != 0;
    const bool control = (event.Modifiers & ModifierControl) != 0;
    const int n = static_cast<int>(text.size());
    // With Shift the anchor stays and the selection grows or shrinks; without it both ends move
    // together and the selection collapses.
    auto moveTo = [&](int position) {
        if (shift)
            SetSelection(anchor, position);
        else
            SetSelection(position, position);
    };
    switch (event.KeyCode) {
        case Key::Backspace:
            if (HasSelection()) {
                DeleteSelection();
            } else if (caret > 0) {
                text.erase(static_cast<std::size_t>(caret - 1), 1);
                anchor = --caret;
            }
            RepairJoin();
            Changed();
            return true;
        case Key::Delete:
            if (HasSelection()) {
                DeleteSelection();
            } else if (caret < n) {
                text.erase(static_cast<std::size_t>(caret), 1);
            }
            RepairJoin();
            Changed();
            return true;
        case Key::Left:
            // An arrow without Shift collapses a selection to its edge on that side instead of
            // moving one further: from 2 to 5 selected, Left goes to 2 and Right to 5.
            if (HasSelection() && !shift) {
                const int to = std::min(caret, anchor);
                SetSelection(to, to);
            } else {
                moveTo(std::max(0, caret - 1));
            }
            return true;
        case Key::Right:
            if (HasSelection() && !shift) {
                const int to = std::max(caret, anchor);
                SetSelection(to, to);
            } else {
                moveTo(std::min(n, caret + 1));
            }
            return true;
        case Key::Home:
            moveTo(control ? 0 : LineStart(caret));
            return true;
        case Key::End:
            moveTo(control ? n : LineEnd(caret));
            return true;
        case Key::Up:
            if (lineType == LineType::SingleLine) return false;
            moveTo(Vertical(caret, -1));
            return true;
        case Key::Down:
            if (lineType == LineType::SingleLine) return false;
            moveTo(Vertical(caret, 1));
            return true;
        case Key::Enter:
            if (lineType == LineType::MultiLineNewline) {
                // The break goes through Insert like typed text, so the content type and the limit
                // can refuse it.
                Insert(U"\n");
                Changed();
            } else {
                // Submitted goes out while the field is still active, and EditEnded follows from
                // the deactivation.
                Submitted.Raise(Text());
                DeactivateInputField();
            }
            return true;
        case Key::Escape:
            // The text is put back before the edit closes, so ValueChanged reports the restored
            // text first and EditEnded then carries it as well.
            if (RestoreOnEscape && text != original) {
                text = original;
                caret = anchor = static_cast<int>(text.size());
                Changed();
            }
            DeactivateInputField();
            return true;
        case Key::A:
            if (!control) return false;
            SetSelection(0, n);
            return true;
        case Key::C:
        case Key::X: {
            if (!control) return false;
            Canvas* canvas = GetCanvas();
            if (HasSelection() && canvas && canvas->ClipboardSet) canvas->ClipboardSet(SelectedText());
            if (event.KeyCode == Key::X && HasSelection()) {
                DeleteSelection();
                RepairJoin();
                Changed();
            }
            return true;
        }
        case Key::V: {
            if (!control) return false;
            Canvas* canvas = GetCanvas();
            if (canvas && canvas->ClipboardGet) {
                // On a single line the pasted text loses its blank edges, also where the limit cuts it.
                Insert(DecodeUtf8(canvas->ClipboardGet()), lineType == LineType::SingleLine);
                Changed();
            }
            return true;
        }
        default:
            return false;
    }
}

// The label is updated before the event, so a handler finds the view in step with the text.
// ProcessKey calls this without comparing, so ValueChanged can also arrive with the same text, as
// after Backspace at the start.
void InputField::Changed() {
    SetSelection(anchor, caret);
    ShowText();
    ValueChanged.Raise(Text());
}

void InputField::ShowText() {
    if (TextLabel* text_ = label.Get()) text_->SetText(EncodeUtf8(text));
    if (Node* p = placeholder.Get()) p->SetActive(text.empty());
    if (Node* node = caretNode.Get())
        if (auto* graphic = node->GetComponent<InputCaret>()) graphic->SetVerticesDirty();
}

void InputField::OnLateUpdate(float) {
    Canvas* canvas = GetCanvas();
    TextLabel* text_ = label.Get();
    if (!canvas || !text_) return;
    // Blink: the caret shows for the first half of every period after the last edit or move.
    const bool shown =
        allowInput && (CaretBlinkSeconds <= 0 ||
                       std::fmod(canvas->Time() - blinkStart, CaretBlinkSeconds) < CaretBlinkSeconds / 2);
    // The caret's mesh is rebuilt when visibility flips, not on each frame. With a period of 0.85
    // seconds that is about every 0.425 seconds; a period of zero or less keeps the caret steady
    // and avoids the division by zero.
    if (shown != caretShown) {
        caretShown = shown;
        if (Node* node = caretNode.Get())
            if (auto* graphic = node->GetComponent<InputCaret>()) graphic->SetVerticesDirty();
    }
    // A single line longer than its box scrolls sideways to keep the caret in view.
    if (lineType == LineType::SingleLine && allowInput) {
        const TextLayoutResult& laid = text_->Layout();
        const float width = text_->GetNode().LocalRect().Width;
        const float x = laid.Carets.empty() ? 0 : laid.Carets[static_cast<std::size_t>(caret)].X;
        // Scrolls just as far as needed. In a box 100 wide, a caret at 130 moves the scroll from 0
        // to 30; going back to 20 then moves it to 20, while a caret between 30 and 130 would have
        // left it alone.
        float next = scrollX;
        if (x - next > width) next = x - width;
        if (x - next < 0) next = x;
        // Pulls the scroll back when the text gets shorter, and to 0 once it fits the box. The
        // inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires.
        next = std::clamp(next, 0.0f, std::max(0.0f, laid.Width - width + CaretWidth));
        if (next != scrollX) {
            scrollX = next;
            Node& node = text_->GetNode();
            // The caret node hangs under the label, so it moves along and needs no offset of its
            // own.
            node.SetAnchoredPosition({-scrollX, node.AnchoredPosition().y});
        }
    }
}

// Draws either the selection or the blinking caret, not both, and adds nothing while the field is
// not being edited.
void InputCaret::BuildMesh(Mesh& mesh) {
    InputField* owner = field.Get();
    if (!owner || !owner->allowInput) return;
    TextLabel* text = owner->label.Get();
    if (!text) return;
    const TextLayoutResult& laid = text->Layout();
    if (laid.Carets.empty()) return;
    const Rect r = GetNode().LocalRect();
    const std::size_t last = laid.Carets.size() - 1;
    // Turns a layout line into the local height of its upper edge: with YMax at 50, a baseline at
    // 20 and an ascender of 16, the edge is at 46. A line number past the last line falls back to
    // the top of the layout.
    auto top = [&](int line) {
        const float baseline = line < static_cast<int>(laid.Lines.size())
                                   ? laid.Lines[static_cast<std::size_t>(line)].Baseline
                                   : laid.Top + laid.Ascender;
        return r.YMax() - (baseline - laid.Ascender);
    };
    auto box = [&](float x0, float x1, int line, const Color& colour) {
        const Rgba8 c = ToRgba8(colour);
        const float y1 = top(line), y0 = y1 - (laid.Ascender - laid.Descender);
        const auto a = mesh.Add({r.XMin() + x0, y0}, c);
        const auto b = mesh.Add({r.XMin() + x0, y1}, c);
        const auto d = mesh.Add({r.XMin() + x1, y1}, c);
        const auto e = mesh.Add({r.XMin() + x1, y0}, c);
        mesh.Quad(a, b, d, e);
    };
    if (owner->HasSelection()) {
        const auto [from, to] = std::minmax(owner->caret, owner->anchor);
        const auto& start = laid.Carets[std::min<std::size_t>(static_cast<std::size_t>(from), last)];
        const auto& end = laid.Carets[std::min<std::size_t>(static_cast<std::size_t>(to), last)];
        // One box for each line: the first starts at the selection's start, the last stops at its
        // end, and those between cover their full width. A line with no width to cover gets no
        // box.
        for (int line = start.Line; line <= end.Line; ++line) {
            const auto& info = laid.Lines[static_cast<std::size_t>(
                std::min<int>(line, static_cast<int>(laid.Lines.size()) - 1))];
            const float x0 = line == start.Line ? start.X : info.X;
            const float x1 = line == end.Line ? end.X : info.X + info.Width;
            if (x1 > x0) box(x0, x1, line, owner->SelectionColor);
        }
    } else if (owner->caretShown) {
        const auto& at = laid.Carets[std::min<std::size_t>(static_cast<std::size_t>(owner->caret), last)];
        box(at.X, at.X + owner->CaretWidth, at.Line, owner->CaretColor);
    }
}

}  // namespace velmo::platform::ui2d
