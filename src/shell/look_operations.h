#pragma once
// What the screens outside the collection and the settings ask of the player's look, without knowing
// the class that keeps it. The app's composition root serves it with the app's look keeper.
#include <string>

#include "rules/cosmetic_look.h"
#include "ui/board_skin.h"
#include "ui/cosmetic_artwork.h"

namespace velmo {

struct ApiAccount;

class LookOperations {
public:
    virtual ~LookOperations() = default;

    // Drops a preview of a cosmetic or a skin and shows the saved look again.
    virtual void CancelCosmeticPreview() = 0;
    // Saves a board skin as the player's choice and wears it.
    virtual void ApplySkin(BoardSkin id) = 0;
    // Saves a cosmetic of the collection in its slot as the player's choice and wears it.
    virtual void EquipCosmetic(CosmeticSlot slot, const std::string& id) = 0;
    // The picture of the saved badge: the account's own badge, else a granted award of the collection.
    virtual CosmeticPicture OwnBadgeArtwork(const ApiAccount& account) = 0;
};

}  // namespace velmo
