/*
 * Lets a form's text field submit on Enter, from key events and from a soft keyboard. OnKey lends
 * the base class a submitting line type for one event. OnLateUpdate follows the soft keyboard,
 * where Enter arrives either as an editor action recorded by NativeImeAction or as a line break
 * that TryConsumeNativeEnter takes back out. AcceptSubmitSignal accepts a submission when
 * explicitSubmission is set or a recorded action is waiting. NativeImeAction attaches and restores
 * itself in calls posted through the bridge, and its atomic flags coordinate those with the field.
 */
#include "ui/form_input_field.h"

#include <string>

#include "common/errors.h"
#include "platform/fonts/utf8.h"
#include "platform/window/input_event.h"

namespace velmo {

using platform::ui2d::LineType;
using platform::ui2d::SoftKeyboardStatus;

FormInputField::FormInputField() = default;

FormInputField::~FormInputField() {
    ReleaseNativeAction();
}

bool FormInputField::AcceptSubmitSignal() {
    // The flag is tested first, so a key event does not use up a recorded editor action.
    if (explicitSubmission) return true;
    return nativeIme && nativeIme->ConsumeAction();
}

bool FormInputField::OnKey(const platform::InputEvent& event) {
    // Escape ends editing here and never reaches the base class.
    if (submitOnEnter && AllowInput() && event.Kind == platform::InputKind::KeyDown &&
        event.KeyCode == platform::Key::Escape) {
        DeactivateInputField();
        return true;
    }
    const LineType remembered = GetLineType();
    const bool switched = remembered == LineType::MultiLineNewline && submitOnEnter;
    // Enter submits instead of breaking the line while the form owns Enter.
    if (switched) SetLineType(LineType::MultiLineSubmit);
    // A guard object, so that the flag and the line type are put back even if the base class
    // throws.
    struct Restore {
        FormInputField& field;
        LineType type;
        bool switched;
        ~Restore() {
            field.explicitSubmission = false;
            if (switched) field.SetLineType(type);
        }
    } restore{*this, remembered, switched};
    explicitSubmission = true;
    return InputField::OnKey(event);
}

void FormInputField::OnDeselect() {
    ReleaseNativeAction();
    InputField::OnDeselect();
}

void FormInputField::OnDisable() {
    ReleaseNativeAction();
    InputField::OnDisable();
}

void FormInputField::OnLateUpdate(float unscaledSeconds) {
    platform::ui2d::ISoftKeyboard* keyboard = SoftKeyboard();
    const bool native = submitOnEnter && AllowInput() && keyboard;
    if (native) {
        // One proxy is kept while editing lasts, but attaching is tried each frame, because the
        // input connection may not exist yet. TryAttach returns at once when there is nothing to
        // do.
        if (!nativeIme) nativeIme = NativeImeAction::Create(SoftKeyboardBridge::Current());
        nativeIme->TryAttach();
    } else {
        ReleaseNativeAction();
    }
    if (native) {
        const SoftKeyboardStatus status = keyboard->Status();
        if (status == SoftKeyboardStatus::Canceled) {
            // Closed with the back key: what was typed stays, nothing is submitted.
            SetText(keyboard->Text());
            DeactivateInputField();
            return;
        }
        // Runs before the base class's update, so the line break is taken out of the keyboard's
        // text first. The selection is needed to find where it was typed.
        if (status == SoftKeyboardStatus::Visible && GetLineType() == LineType::MultiLineNewline &&
            keyboard->CanGetSelection() && TryConsumeNativeEnter()) {
            {
                // The inner block clears the flag before DeactivateInputField runs, and the guard
                // clears it too if a Submitted handler throws.
                struct Clear {
                    bool& flag;
                    ~Clear() { flag = false; }
                } clear{explicitSubmission};
                explicitSubmission = true;
                Submitted.Raise(Text());
            }
            DeactivateInputField();
            ReleaseNativeAction();
            return;
        }
    }
    InputField::OnLateUpdate(unscaledSeconds);
    // The base update may itself have ended editing; the proxy is then released in this frame, not
    // the next.
    if (!AllowInput()) ReleaseNativeAction();
}

bool FormInputField::TryConsumeNativeEnter() {
    platform::ui2d::ISoftKeyboard* keyboard = SoftKeyboard();
    if (!keyboard) return false;
    // Decoded so that sizes and caret positions count code points, not UTF-8 bytes.
    const std::u32string k = platform::DecodeUtf8(keyboard->Text());
    const std::u32string& t = Characters();
    // Exactly one extra character is accepted. A paste or several keys at once are left to the
    // base class.
    if (k.size() != t.size() + 1) return false;
    if (CaretPosition() != SelectionAnchor()) return false;
    if (keyboard->SelectionLength() != 0) return false;
    const int c = keyboard->SelectionStart();
    // Position c lies behind the typed character, so it must be at least 1 for k[c - 1] to exist.
    if (c < 1 || c > static_cast<int>(k.size())) return false;
    const auto at = static_cast<std::size_t>(c);
    const char32_t typed = k[at - 1];
    if (typed != U'\n' && typed != U'\r') return false;
    // With the field at "abcd" and Enter typed after "ab", the keyboard holds "ab", a line break
    // and "cd", and c is 3. Both "ab" and "cd" must match the field's text; then both carets go to
    // 2.
    if (k.compare(0, at - 1, t, 0, at - 1) != 0 || k.compare(at, std::u32string::npos, t, at - 1) != 0)
        return false;
    // The line break never reaches the text: the keyboard gets the field's text back.
    keyboard->SetText(platform::EncodeUtf8(t));
    if (keyboard->CanSetSelection()) keyboard->SetSelection(c - 1, 0);
    SetSelection(c - 1, c - 1);
    return true;
}

void FormInputField::CommitPendingNativeInput() {
    platform::ui2d::ISoftKeyboard* keyboard = SoftKeyboard();
    if (!AllowInput() || !keyboard || keyboard->Status() != SoftKeyboardStatus::Visible) return;
    const std::string held = keyboard->Text();
    // Equal texts leave the field's own caret and selection alone.
    if (held == Text()) return;
    int start = 0, end = 0;
    if (keyboard->CanGetSelection()) {
        start = keyboard->SelectionStart();
        end = start + keyboard->SelectionLength();
    } else {
        // Without a readable selection the caret goes behind the last code point.
        start = end = static_cast<int>(platform::DecodeUtf8(held).size());
    }
    SetText(held);
    SetSelection(start, end);
}

void FormInputField::ReleaseNativeAction() {
    if (!nativeIme) return;
    // Stop may post a call that holds its own shared pointer, so the proxy can outlive the reset
    // below until that call has run. Repeated releases do nothing.
    nativeIme->Stop();
    nativeIme.reset();
}

// The proxy.

std::shared_ptr<FormInputField::NativeImeAction> FormInputField::NativeImeAction::Create(
    const SoftKeyboardBridge& bridge) {
    // The object must belong to a shared pointer from the start, since TryAttach, Stop and Attach
    // call shared_from_this.
    return std::shared_ptr<NativeImeAction>(new NativeImeAction(bridge));
}

void FormInputField::NativeImeAction::TryAttach() {
    if (stopped.load(std::memory_order_acquire) || attached.load(std::memory_order_acquire) ||
        unavailable.load(std::memory_order_acquire))
        return;
    int idle = 0;
    // Changing 0 to 1 lets one caller through, so frames do not pile up posted attaches. Attach
    // clears the flag when it ends, however it ends.
    if (!attaching.compare_exchange_strong(idle, 1, std::memory_order_acq_rel)) return;
    try {
        bridge->Post([self = shared_from_this()] { self->Attach(); });
    } catch (...) {
        // If posting fails, unavailable is set so that later frames do not try again.
        unavailable.store(1, std::memory_order_release);
        attaching.store(0, std::memory_order_release);
    }
}

void FormInputField::NativeImeAction::Stop() {
    // The exchange lets only the first Stop go on. With stopped set before the action is cleared,
    // an editor action that arrives later sees it and is merely forwarded.
    if (stopped.exchange(1, std::memory_order_acq_rel) == 1) return;
    action.exchange(0, std::memory_order_acq_rel);
    try {
        bridge->Post([self = shared_from_this()] { self->Restore(); });
    } catch (...) {
        // The proxy stays installed and forwards; with stopped set it records nothing more.
    }
}

void FormInputField::NativeImeAction::Attach() {
    struct Done {
        std::atomic<int>& flag;
        ~Done() { flag.store(0, std::memory_order_release); }
    } done{attaching};
    // A second attach can be posted when TryAttach reads `attached` just before this sets it and
    // takes `attaching` just after it is cleared; it must not install the proxy over itself, whose
    // forwarding would then call itself without end.
    if (stopped.load(std::memory_order_acquire) || attached.load(std::memory_order_acquire)) return;
    try {
        IGameTextInputView* view = bridge->TextInputView;
        // The throw lands in the catch below and marks the proxy unavailable, whereas a missing
        // connection simply returns and leaves later attempts open.
        if (!view) throw InvalidOperationError("there is no game text-input view");
        connection = view->CreateInputConnection();
        if (!connection) return;  // the next frame tries again
        original = connection->GetListener();
        // Both pointers are dropped so that Restore finds no connection and leaves the listener
        // alone; attached stays 0, so another attempt can follow.
        if (!original || original.get() == this) {
            original.reset();
            connection.reset();
            return;
        }
        // The original listener is stored before the proxy takes its place, so the first call that
        // arrives can already be forwarded.
        connection->SetListener(shared_from_this());
        attached.store(1, std::memory_order_release);
    } catch (...) {
        unavailable.store(1, std::memory_order_release);
    }
}

void FormInputField::NativeImeAction::Restore() {
    // Null when no attach got as far as keeping a connection, so there is nothing to put back.
    if (!connection) return;
    try {
        // Someone else took the listener over since: theirs stays.
        if (connection->GetListener().get() != this) return;
        // When another listener has taken over, this is not reached and original is kept, so calls
        // that listener still passes to the proxy go on to it.
        connection->SetListener(original);
        connection.reset();
        original.reset();
    } catch (...) {
    }
}

void FormInputField::NativeImeAction::OnEditorAction(int code) {
    // Several actions before the next read leave the flag at 1 and count once. Other codes are not
    // recorded, but each code is forwarded below.
    if (code == EditorActionDone && !stopped.load(std::memory_order_acquire))
        action.exchange(1, std::memory_order_acq_rel);
    if (original) original->OnEditorAction(code);
}

void FormInputField::NativeImeAction::StateChanged(const GameTextInputState& state, bool dismissed) {
    if (original) original->StateChanged(state, dismissed);
}

void FormInputField::NativeImeAction::OnImeInsetsChanged(const ImeInsets& insets) {
    if (original) original->OnImeInsetsChanged(insets);
}

void FormInputField::NativeImeAction::OnSoftwareKeyboardVisibilityChanged(bool visible) {
    if (original) original->OnSoftwareKeyboardVisibilityChanged(visible);
}

}  // namespace velmo
