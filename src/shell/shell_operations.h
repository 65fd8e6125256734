#pragma once
// What the app itself does for the screens, beyond what its owners hold: the end of the signed-in
// account on this device, the board's preferences applied again, and what the life cycle says of
// the application and of text entry. VelmoApp serves it.
namespace velmo {

class ShellOperations {
public:
    virtual ~ShellOperations() = default;

    // The device forgets the signed-in account (a sign-out, a deletion): the queue stops, the
    // screens forget the account's state, the online session and the sign-in end; then Home.
    virtual void ClearMetaAccount() = 0;
    // The board follows the game's preferences and the active session again.
    virtual void ApplyGamePreferences() = 0;
    // A text field is being edited.
    virtual bool TextEntryActive() const = 0;
    // The application is paused, or its window has lost the focus.
    virtual bool ApplicationPaused() const = 0;
    virtual bool ApplicationFocused() const = 0;
};

}  // namespace velmo
