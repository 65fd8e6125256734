#pragma once
// The one flat input type the desktop host hands to the rest of the program: fingers (touch and the
// mouse, with ids and phases), keys, text, the back key, screen changes and the app's life cycle.
// Positions are screen pixels from the bottom-left corner.

#include <cstdint>
#include <string>

namespace velmo::platform {

enum class InputKind : std::uint8_t {
    FingerDown,
    FingerMove,
    FingerUp,
    FingerCancel,
    PointerHover,  // the mouse moved with no button held
    Wheel,
    KeyDown,
    KeyUp,
    Text,
    Back,  // Escape on the desktop, the back key on Android
    Resize,
    Exposed,  // the window's picture was lost and must be drawn again
    FocusGained,
    FocusLost,
    Pause,
    Resume,
    Quit,
};

enum class Key : std::uint16_t {
    Unknown,
    Backspace,
    Delete,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    Enter,
    Escape,
    Tab,
    A,
    C,
    V,
    X,
    F11,
    Other,
};

enum KeyModifier : std::uint8_t {
    ModifierNone = 0,
    ModifierShift = 1,
    ModifierControl = 2,
    ModifierAlt = 4,
};

// The mouse is finger MouseFinger; touches carry their own ids.
inline constexpr std::int64_t MouseFinger = -1;

struct InputEvent {
    InputKind Kind = InputKind::FingerMove;
    std::int64_t Finger = 0;
    int Button = 0;  // mouse button for the mouse finger: 0 primary, 1 middle, 2 secondary
    float X = 0, Y = 0;
    float WheelX = 0, WheelY = 0;
    Key KeyCode = Key::Unknown;
    std::uint8_t Modifiers = ModifierNone;
    bool Repeat = false;
    std::string Text;
    int Width = 0, Height = 0;  // Resize
};

}  // namespace velmo::platform
