/*
 * Folds a frame's events into flags, held state and button edges. BeginFrame must come before the
 * frame's Apply calls, and readers after them; it clears what happened but keeps the held button,
 * the touches, the pointer and the press claim.
 */
#include "platform/input/input_frame.h"

namespace velmo::platform {

void InputFrame::BeginFrame() {
    primaryReleased = false;
    primaryPressed = false;
    edges.clear();
    anyDown = false;
    wheel = false;
    back = false;
}

void InputFrame::Apply(const InputEvent& event) {
    switch (event.Kind) {
        case InputKind::FingerDown:
            anyDown = true;
            if (event.Finger == MouseFinger) {
                if (event.Button == 0) {
                    primaryHeld = true;
                    primaryPressed = true;
                    // Asked once per press and kept in a member, because the release may come
                    // frames later and must carry the same answer.
                    pressClaimed = pressClaim && pressClaim(event.X, event.Y);
                    edges.push_back({true, event.X, event.Y, pressClaimed});
                }
            } else {
                touches.insert(event.Finger);
            }
            pointerX = event.X, pointerY = event.Y;
            break;
        case InputKind::FingerMove:
        case InputKind::PointerHover:
            pointerX = event.X, pointerY = event.Y;
            break;
        case InputKind::FingerUp:
        case InputKind::FingerCancel:
            if (event.Finger == MouseFinger) {
                // A release with no press held is ignored, such as one that arrives after losing
                // focus has already ended the press.
                if (event.Button == 0 && primaryHeld) {
                    primaryHeld = false;
                    primaryReleased = true;
                    edges.push_back({false, event.X, event.Y, pressClaimed});
                }
            } else {
                touches.erase(event.Finger);
            }
            pointerX = event.X, pointerY = event.Y;
            break;
        case InputKind::Wheel:
            wheel = true;
            break;
        case InputKind::KeyDown:
            anyDown = true;
            break;
        case InputKind::Back:
            back = true;
            anyDown = true;
            break;
        case InputKind::FocusLost:
        case InputKind::Pause:
            // Nothing stays held across losing the window.
            touches.clear();
            // Losing the window ends a held press, so it reads as released in this frame.
            if (primaryHeld) primaryReleased = true;
            primaryHeld = false;
            break;
        default:
            break;
    }
}

}  // namespace velmo::platform
