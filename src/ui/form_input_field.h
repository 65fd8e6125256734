#pragma once
// The game's text field. With SubmitOnEnter on, Enter submits even in a multi-line field, Escape
// leaves the field keeping the text, a soft keyboard dismissed with the back key keeps what was
// typed, and a line break typed on the soft keyboard into a multi-line field counts as a submission
// and is taken out again. While the soft keyboard is open it also installs a NativeImeAction on the
// game text-input view to learn of the keyboard's Done action.
//
// A submit event counts as the player's only when it was explicit (ExplicitSubmission, raised from
// a key the field processed) or when the Done action arrived (consumed from the proxy): the forms
// ignore a submit raised because the keyboard simply closed.

#include <atomic>
#include <memory>

#include "platform/ui2d/input_field.h"
#include "ui/soft_keyboard_bridge.h"

namespace velmo {

class FormInputField : public platform::ui2d::InputField {
public:
    class NativeImeAction;

    FormInputField();
    ~FormInputField() override;

    bool SubmitOnEnter() const { return submitOnEnter; }
    void SetSubmitOnEnter(bool value) { submitOnEnter = value; }
    // True only while a submission raised from an explicit key is being delivered.
    bool ExplicitSubmission() const { return explicitSubmission; }
    // The proxy while the soft keyboard is open on this field, or null.
    NativeImeAction* NativeIme() const { return nativeIme.get(); }

    // Copies what the soft keyboard holds into the field, before a submission.
    void CommitPendingNativeInput();
    // Whether the submission being raised is the player's: explicit, or a Done action (consumed).
    bool AcceptSubmitSignal();

    bool OnKey(const platform::InputEvent& event) override;
    void OnDeselect() override;
    void OnLateUpdate(float unscaledSeconds) override;

protected:
    void OnDisable() override;

private:
    bool TryConsumeNativeEnter();
    void ReleaseNativeAction();

    bool submitOnEnter = false;
    bool explicitSubmission = false;
    std::shared_ptr<NativeImeAction> nativeIme;
};

// Installed in place of the game text-input view's own listener: records the editor action Done and
// forwards every callback to the listener it replaced. The main thread drives it with TryAttach and
// Stop; Attach, Restore and the callbacks run on the UI thread. Its flags cross the two threads as
// atomics; the connection and the replaced listener live on the UI thread only.
class FormInputField::NativeImeAction final : public IGameTextInputListener,
                                              public std::enable_shared_from_this<NativeImeAction> {
public:
    static constexpr int EditorActionDone = 6;

    static std::shared_ptr<NativeImeAction> Create(const SoftKeyboardBridge& bridge);

    // Main thread.
    void TryAttach();
    void Stop();
    // Whether a Done action arrived since the last call (consumes it).
    bool ConsumeAction() { return action.exchange(0, std::memory_order_acq_rel) != 0; }
    bool Attached() const { return attached.load(std::memory_order_acquire) != 0; }
    bool Attaching() const { return attaching.load(std::memory_order_acquire) != 0; }
    bool Unavailable() const { return unavailable.load(std::memory_order_acquire) != 0; }
    bool Stopped() const { return stopped.load(std::memory_order_acquire) != 0; }

    // UI thread.
    void Attach();
    void Restore();
    void StateChanged(const GameTextInputState& state, bool dismissed) override;
    void OnImeInsetsChanged(const ImeInsets& insets) override;
    void OnSoftwareKeyboardVisibilityChanged(bool visible) override;
    void OnEditorAction(int code) override;

private:
    friend class FormInputField;
    explicit NativeImeAction(const SoftKeyboardBridge& bridge) : bridge(&bridge) {}

    const SoftKeyboardBridge* bridge;
    std::shared_ptr<IGameTextInputConnection> connection;  // UI thread only
    std::shared_ptr<IGameTextInputListener> original;      // UI thread only
    std::atomic<int> attaching{0};
    std::atomic<int> attached{0};
    std::atomic<int> stopped{0};
    std::atomic<int> unavailable{0};
    std::atomic<int> action{0};
};

}  // namespace velmo
