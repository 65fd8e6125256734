#pragma once
// The collection screen "Collection": one slot's items at a time, every tapped item previewed at once
// on the board behind the screen, applied into the saved look, and examined full screen on
// "BoardPreview". Slot changes rebuild the screen and keep its return; the way back from the preview
// keeps the list where it was; the award load of the badge slot drops a stale answer.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/routine.h"
#include "platform/ui2d/handle.h"
#include "rules/cosmetic_look.h"
#include "shell/screen_context.h"
#include "ui/board_skin.h"
#include "ui/cosmetic_choice.h"

namespace velmo {

class ShellServices;
class ScreenFrame;
class MatchHost;
class GamePanel;
class SectionPage;

class CollectionSectionView;
class LookKeeper;

class CollectionScreen {
public:
    using Callback = std::function<void()>;

    CollectionScreen(ScreenContext context, LookKeeper& look);
    CollectionScreen(const CollectionScreen&) = delete;
    CollectionScreen& operator=(const CollectionScreen&) = delete;

    void ShowCollectionScreen(bool fromGame, bool preserveReturn);
    void ShowCollectionFromSettings();
    void ShowAvatarCollection();
    void ReturnFromCollection();
    void ChangeCollectionSlot(CosmeticSlot slot, bool fromGame);
    void ChooseCosmetic(const std::string& id);
    void SelectCollectionSkin(BoardSkin value);
    void ApplySelectedCosmetic();
    void ApplySelectedCollection();
    void PreviewSelectedCosmetic();
    void RebuildCollectionChoices();
    void RefreshCollectionSelection();
    platform::Routine LoadCollectionAwards(int epoch, std::string owner);
    void ShowBoardPreview();

    platform::ui2d::Handle<CollectionSectionView> collectionView;
    CosmeticSlot collectionSlot = CosmeticSlot::Board;
    std::string collectionItem;
    int collectionEpoch = 0;
    std::vector<CosmeticChoice> collectionChoices;
    // Where the list stood when the full-screen preview opened: the way back shows it there again.
    float previewListScroll = 0;

private:
    ShellServices& services;
    ScreenFrame& screenFrame;
    MatchHost& matchHost;
    GamePanel& gamePanel;
    SectionPage& sectionPage;
    Navigator& nav;
    LookKeeper& look;
};

}  // namespace velmo
