#pragma once
// What the screens outside support ask of support's drafts (the profile, which forgets a deleted
// account's). The app's composition root serves it with the support screen, which opens the store
// on first use; the shell links neither.

namespace velmo {

class SupportDraftStore;

class SupportOperations {
public:
    virtual ~SupportOperations() = default;

    // The drafts of every account on this device.
    virtual SupportDraftStore& SupportDrafts() = 0;
};

}  // namespace velmo
