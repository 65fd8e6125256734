#pragma once
// What the screens outside the invitations ask of the invitation this device holds open (the
// ranked queue, which goes into another game). The app's composition root serves it with the
// invitations; the shell links neither.

namespace velmo {

class InviteOperations {
public:
    virtual ~InviteOperations() = default;

    // Ends the invitation held on the backend and forgets it (the player went into another game).
    virtual void WithdrawHeldInvite() = 0;
};

}  // namespace velmo
