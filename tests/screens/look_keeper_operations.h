#pragma once
// The look operations a page calls (a skin chosen, a cosmetic worn, a preview dropped, the badge
// drawn), done by a look keeper as the app does: for a page on the small section context, which
// passes its own keeper.
#include <string>

#include "shell/look_keeper.h"
#include "shell/look_operations.h"

namespace velmo::testing {

class LookKeeperOperations final : public LookOperations {
public:
    explicit LookKeeperOperations(LookKeeper& keeper) : keeper(keeper) {}

    void CancelCosmeticPreview() override { keeper.CancelCosmeticPreview(); }
    void ApplySkin(BoardSkin id) override { keeper.ApplySkin(id); }
    void EquipCosmetic(CosmeticSlot slot, const std::string& id) override { keeper.EquipCosmetic(slot, id); }
    CosmeticPicture OwnBadgeArtwork(const ApiAccount& account) override {
        return keeper.OwnBadgeArtwork(account);
    }

private:
    LookKeeper& keeper;
};

}  // namespace velmo::testing
