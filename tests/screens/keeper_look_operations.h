#pragma once
// The look operations a page asks for, served as the app serves them: by the context's look keeper.
#include <string>

#include "shell/look_keeper.h"
#include "shell/look_operations.h"

namespace velmo::testing {

class KeeperLookOperations final : public LookOperations {
public:
    explicit KeeperLookOperations(LookKeeper& looks) : looks(looks) {}

    void CancelCosmeticPreview() override { looks.CancelCosmeticPreview(); }
    void ApplySkin(BoardSkin id) override { looks.ApplySkin(id); }
    void EquipCosmetic(CosmeticSlot slot, const std::string& id) override { looks.EquipCosmetic(slot, id); }
    CosmeticPicture OwnBadgeArtwork(const ApiAccount& account) override {
        return looks.OwnBadgeArtwork(account);
    }

private:
    LookKeeper& looks;
};

}  // namespace velmo::testing
