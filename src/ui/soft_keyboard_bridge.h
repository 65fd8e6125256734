#pragma once
// What the soft-keyboard code needs of the phone's UI thread: a way to run work on it, the window's
// measurements from which the covered height is worked out, and the game text-input view whose
// editor actions tell Done apart from a keyboard that merely closed. On a phone these are calls into
// the Android framework; the desktop stands in with a UI thread that is the main thread, a window
// that never shows a soft keyboard and no text-input view.

#include <functional>
#include <memory>
#include <string>

namespace velmo {

namespace platform {
class IDevice;
}

// Runs work on the UI thread. Post throws when the work cannot be handed over.
class IUiThread {
public:
    virtual ~IUiThread() = default;
    virtual void Post(std::function<void()> work) = 0;
};

// One reading of the window, in device pixels, as the UI thread sees it.
struct KeyboardWindowMetrics {
    int RootWidth = 0;
    int RootHeight = 0;
    int SdkLevel = 0;
    bool HasInsets = false;
    // From the window insets of the input method (SDK level 30 and later).
    bool ImeVisible = false;
    int ImeBottom = 0;
    // For earlier levels: the stable insets and the visible display frame.
    int StableInsetTop = 0;
    int StableInsetBottom = 0;
    int VisibleFrameHeight = 0;
    int VisibleFrameBottom = 0;
};

// The window whose soft keyboard is measured; Measure runs on the UI thread and may throw.
class IKeyboardWindow {
public:
    virtual ~IKeyboardWindow() = default;
    virtual KeyboardWindowMetrics Measure() = 0;
};

// What the game text-input view passes to its listener.
struct GameTextInputState {
    std::string Text;
    int SelectionStart = 0;
    int SelectionEnd = 0;
};
struct ImeInsets {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The listener of the game text-input view; the view calls it on the UI thread.
class IGameTextInputListener {
public:
    virtual ~IGameTextInputListener() = default;
    virtual void StateChanged(const GameTextInputState& state, bool dismissed) = 0;
    virtual void OnImeInsetsChanged(const ImeInsets& insets) = 0;
    virtual void OnSoftwareKeyboardVisibilityChanged(bool visible) = 0;
    virtual void OnEditorAction(int code) = 0;
};

// The view's input connection, which holds the listener. UI thread only; calls may throw.
class IGameTextInputConnection {
public:
    virtual ~IGameTextInputConnection() = default;
    virtual std::shared_ptr<IGameTextInputListener> GetListener() = 0;
    virtual void SetListener(std::shared_ptr<IGameTextInputListener> listener) = 0;
};

// The game text-input view of the current activity. UI thread only; may throw.
class IGameTextInputView {
public:
    virtual ~IGameTextInputView() = default;
    // Null when the view has no input connection yet.
    virtual std::shared_ptr<IGameTextInputConnection> CreateInputConnection() = 0;
};

// The phone's pieces, as the current activity gives them. Any of them may be missing; what needs a
// missing piece fails the way a failing bridge call does.
struct SoftKeyboardBridge {
    IUiThread* UiThread = nullptr;
    IKeyboardWindow* Window = nullptr;
    IGameTextInputView* TextInputView = nullptr;

    // The bridge of the running app; the desktop's until another is installed.
    static const SoftKeyboardBridge& Current();
    // Installs a bridge (null restores the desktop's). The pieces must outlive their use.
    static void Use(const SoftKeyboardBridge* bridge);

    // Runs work on the UI thread; throws when there is none or it refuses the work.
    void Post(std::function<void()> work) const;
};

// The desktop: its "UI thread" is the main thread, so posted work runs at once, as runOnUiThread
// does when called from the UI thread itself.
class DesktopUiThread final : public IUiThread {
public:
    void Post(std::function<void()> work) override {
        if (work) work();
    }
};

// The desktop window: its full size, never a soft keyboard.
class DesktopKeyboardWindow final : public IKeyboardWindow {
public:
    explicit DesktopKeyboardWindow(const platform::IDevice& device) : device(&device) {}
    KeyboardWindowMetrics Measure() override;

private:
    const platform::IDevice* device;
};

}  // namespace velmo
