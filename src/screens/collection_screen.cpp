// The collection screen: one slot's items at a time, every tapped item previewed at once on the board
// behind the screen, applied into the saved look, and examined full screen on "BoardPreview". The
// badge slot lists the season awards the account was granted, loaded from the backend.
#include <algorithm>
#include <memory>

#include "board/board_view.h"
#include "localisation/l.h"
#include "platform/ui2d/node.h"
#include "rules/cosmetic_catalog.h"
#include "screens/collection_section_view.h"
#include "services/season_records.h"
#include "services/velmo_api_client.h"
#include "shell/section_shell.h"
#include "shell/velmo_app.h"
#include "ui/cosmetic_art_profiles.h"
#include "ui/icon_button.h"
#include "ui/shape_graphics.h"
#include "ui/ui_elements.h"
#include "ui/ui_factory.h"
#include "ui/ui_screen_root.h"

namespace velmo {

using platform::ui2d::Node;

namespace {

// Empty stands for every way of not being signed in: no client, no account, or an account without
// an id. ShowCollectionScreen loads no awards for it.
std::string SignedInId(const VelmoApiClient* client) {
    return client && client->Account() ? client->Account()->id.value_or("") : std::string();
}

}  // namespace

// Both a first entry and a rebuild come through here; changing the slot builds the whole screen
// again. With preserveReturn the caller has already set collectionReturn, and this method leaves
// it and the slot alone.
void VelmoApp::ShowCollectionScreen(bool fromGame, bool preserveReturn) {
    // 1. A fresh visit remembers where it came from and starts on boards; rebuilds keep both.
    if (!preserveReturn && CurrentScreen != ScreenId::Collection && CurrentScreen != ScreenId::BoardPreview) {
        collectionReturn = fromGame ? Callback([this] { Nav().ShowGame(); }) : CaptureMetaReturn();
        collectionSlot = CosmeticSlot::Board;
    }
    // 2.
    returnToGame = fromGame;
    // Each build takes a new number, so an awards load started by an earlier one can tell that it
    // is late. If the badge slot was built as 4 and the player switches to boards, collectionEpoch
    // becomes 5 and the reply for 4 is dropped.
    const int epoch = ++collectionEpoch;
    // 3. The board stays in sight behind the screen.
    NewScreen(ScreenId::Collection);
    if (Board) Board->SetGameView(false, false, 72, 32);
    // 4.
    metaBack = [this] { ReturnFromCollection(); };
    metaNavigationScreen = ScreenId::Collection;
    // 5. The section frame.
    Node* outer = currentScreenRoot ? &currentScreenRoot->Rect() : nullptr;
    if (!outer) return;
    SectionShell& shell = SectionShell::Create(
        *outer, L::T("home.collection"), "Collection", [this] { ReturnFromCollection(); }, {}, false,
        platform.Device);
    sectionShell = platform::ui2d::Handle<SectionShell>(&shell);
    // 6. The view; every callback may rebuild the screen, so none keeps a reference into it.
    CollectionSectionView& view = CollectionSectionView::Build(
        *shell.Content(), static_cast<int>(collectionSlot),
        [this, fromGame](int index) { ChangeCollectionSlot(static_cast<CosmeticSlot>(index), fromGame); },
        [this](const std::string& id) { ChooseCosmetic(id); }, [this] { ApplySelectedCosmetic(); },
        [this] { ApplySelectedCollection(); }, [this] { PreviewSelectedCosmetic(); });
    // Must be set before RebuildCollectionChoices, which fills the view through this handle.
    collectionView = platform::ui2d::Handle<CollectionSectionView>(&view);
    // 7.
    RebuildCollectionChoices();
    // 8. Badges are the account's awards.
    const std::string account = SignedInId(api.Get());
    // The list is already drawn from the awards held so far; the reply rebuilds it later.
    if (collectionSlot == CosmeticSlot::Badge && !account.empty())
        StartRoutine(LoadCollectionAwards(epoch, account));
}

void VelmoApp::ShowCollection(bool fromGame) {
    ShowCollectionScreen(fromGame, false);
}

// The return is set first and preserveReturn passed as true, or the fresh-visit step would replace
// it. The slot stays the one last shown.
void VelmoApp::ShowCollectionFromSettings() {
    collectionReturn = [this] { ReturnToSettings(); };
    ShowCollectionScreen(false, true);
}

void VelmoApp::ShowAvatarCollection() {
    collectionSlot = CosmeticSlot::Avatar;
    collectionReturn = [this] { Nav().ShowProfile(); };
    ShowCollectionScreen(false, true);
}

// The preview is dropped before the rebuild, so the new slot highlights the saved item and the
// board shows the saved look again.
void VelmoApp::ChangeCollectionSlot(CosmeticSlot slot, bool fromGame) {
    CancelCosmeticPreview();
    collectionSlot = slot;
    ShowCollectionScreen(fromGame, true);
}

void VelmoApp::ReturnFromCollection() {
    // Moved out and cleared before it runs, because the callback opens another screen and may lead
    // to a new return being stored. Without a callback the way back is the game, if one is active
    // and the visit came from it, else Home.
    Callback back = std::move(collectionReturn);
    collectionReturn = nullptr;
    ++collectionEpoch;
    CancelCosmeticPreview();
    if (back) return back();
    if (returnToGame && activeMatch) return Nav().ShowGame();
    Nav().ShowHome();
}

// A preview lives only in previewLook and previewSkin, so clearing both and presenting the saved
// look undoes it. If no look was saved, one is made from the older skin value.
void VelmoApp::CancelCosmeticPreview() {
    previewLook.reset();
    previewSkin.reset();
    PresentLook(savedLook ? *savedLook : CosmeticLook::FromLegacy(skin));
}

void VelmoApp::RebuildCollectionChoices() {
    // 1.
    collectionChoices.clear();
    const std::string kind = KindForSlot(collectionSlot);
    if (collectionSlot == CosmeticSlot::Badge) {
        // 2. The entry without badge, then the granted awards as they came; the catalogue has no badges.
        collectionChoices.push_back(
            {"", L::T("cosmetics.no_badge"), L::T("cosmetics.no_awards"), nullptr, nullptr});
        for (const auto& award : collectionAwards) {
            if (!award || award->status.value_or("") != "granted") continue;
            const std::string league = award->league.value_or("");
            collectionChoices.push_back({award->cosmeticId.value_or(""),
                                         L::T("cosmetics.season_award", award->seasonId, LeagueName(league)),
                                         L::T("season.granted", L::Date(award->grantedAt.value_or(""))),
                                         CosmeticArtwork::Award(award->artEdition.value_or(""), league),
                                         nullptr});
        }
    } else {
        // 3. The catalogue's items of this kind, in catalogue order.
        for (const CosmeticDefinition& item : CosmeticCatalog::All()) {
            if (item.Kind() != kind) continue;
            CosmeticChoice choice{item.Id(), L::T(item.NameKey()), CosmeticDescription(item), nullptr,
                                  nullptr};
            // Boards carry a Preview picture and avatars an Icon; other kinds keep both null.
            if (kind == CosmeticCatalog::BoardKind)
                choice.Preview = CollectionSectionView::BoardPicture(item.Id());
            if (kind == CosmeticCatalog::AvatarKind) choice.Icon = CosmeticArtwork::Avatar(item.Id());
            collectionChoices.push_back(std::move(choice));
        }
    }
    // 4. The highlighted item: the one on show in this slot, else the first.
    const CosmeticLook shown = previewLook ? *previewLook : savedLook ? *savedLook : ReadSavedLook();
    // The preview wins over the saved look, so a badge being tried on stays highlighted when the
    // awards reply rebuilds the list.
    collectionItem = shown.Item(collectionSlot);
    const bool listed = std::any_of(collectionChoices.begin(), collectionChoices.end(),
                                    [this](const CosmeticChoice& c) { return c.Id == collectionItem; });
    // A saved badge is not listed until its award has loaded, so the highlight falls to the
    // no-badge entry. The rebuild after the reply reads the look again and finds the badge.
    if (!listed) collectionItem = collectionChoices.empty() ? std::string() : collectionChoices.front().Id;
    // 5.
    if (auto* view = collectionView.Get()) view->SetItems(collectionChoices, kind);
    RefreshCollectionSelection();
}

// owner is taken by value because the routine outlives the call that started it. The callback may
// write to reply by reference, since that local lives in the suspended routine.
platform::Routine VelmoApp::LoadCollectionAwards(int epoch, std::string owner) {
    std::optional<SeasonAwardList> reply;
    co_await MetaGet<SeasonAwardList>(
        "/me/season-awards",
        [&reply](std::optional<SeasonAwardList> value, UiText) { reply = std::move(value); }, true);
    // Dropped when the screen was rebuilt or left, or the account changed meanwhile.
    const bool current =
        epoch == collectionEpoch && CurrentScreen == ScreenId::Collection && SignedInId(api.Get()) == owner;
    // A failed request leaves the present list standing; a reply with an empty list does clear the
    // awards.
    if (!current || !reply || !reply->items) co_return;
    collectionAwards.clear();
    for (const auto& award : *reply->items)
        collectionAwards.push_back(std::make_shared<const SeasonAwardReply>(award));
    RebuildCollectionChoices();
}

// Only previews: the saved look changes when the player applies the item.
void VelmoApp::ChooseCosmetic(const std::string& id) {
    collectionItem = id;
    PreviewCosmetic(collectionSlot, id);
    RefreshCollectionSelection();
}

void VelmoApp::ApplySelectedCosmetic() {
    // The badge slot's empty id is a real choice (wearing no badge); an empty list has none.
    const bool listed = std::any_of(collectionChoices.begin(), collectionChoices.end(),
                                    [this](const CosmeticChoice& c) { return c.Id == collectionItem; });
    if (listed) EquipCosmetic(collectionSlot, collectionItem);
    RefreshCollectionSelection();
}

void VelmoApp::ApplySelectedCollection() {
    // The same test decides in RefreshCollectionSelection whether the collection is offered; any
    // other item is left unequipped.
    if (!collectionItem.empty() && collectionSlot == CosmeticSlot::Board &&
        CosmeticArtProfiles::Boards().Contains(collectionItem))
        EquipCollection(collectionItem);
    RefreshCollectionSelection();
}

void VelmoApp::PreviewSelectedCosmetic() {
    if (collectionItem.empty()) return;
    // The preview comes first because ShowBoardPreview hands the displayed look to the board as it
    // opens.
    PreviewCosmetic(collectionSlot, collectionItem);
    ShowBoardPreview();
}

void VelmoApp::RefreshCollectionSelection() {
    CollectionSectionView* view = collectionView.Get();
    if (CurrentScreen != ScreenId::Collection || !view) return;
    const CosmeticChoice* choice = nullptr;
    for (const CosmeticChoice& c : collectionChoices)
        if (c.Id == collectionItem) {
            choice = &c;
            break;
        }
    const bool offered =
        choice && collectionSlot == CosmeticSlot::Board && CosmeticArtProfiles::Boards().Contains(choice->Id);
    const std::string saved = savedLook ? savedLook->Item(collectionSlot) : std::string();
    // Compared with the saved look, not the previewed one. With board A saved and B tapped, choice
    // is B and inUse is false until savedLook holds B.
    const bool inUse = choice && saved == choice->Id;
    view->SetState(choice, KindForSlot(collectionSlot), inUse, offered, saved);
}

void VelmoApp::ShowBoardPreview() {
    NewScreen(ScreenId::BoardPreview);
    if (Board) {
        Board->SetLook(std::make_shared<const CosmeticLook>(DisplayLook()));
        Board->SetArtView(true);
    }
    Node* root = screenRoot.Get();
    if (!root || !ui) return;
    const float h = PrecisionButtonHeight();
    Node& holder = UiElements::Rect("Back to collection layout", *root);
    UiElements::Box(holder, 18, 12, h, h);
    // Although preserveReturn is false, the return and slot survive, because the fresh-visit step
    // skips BoardPreview. The preview is not cancelled here either, so the examined item is
    // highlighted again.
    IconButton& back = IconButton::Create(
        holder, GlyphKind::Back, [this] { ShowCollectionScreen(returnToGame, false); }, UiRole::OnWall,
        false);
    back.Rect().SetName("Back to collection");
    UiElements::Stretch(back.Rect());
    Node& glyphParent = back.Visual() ? *back.Visual() : back.Rect();
    Disc& disc = UiElements::Shape<Disc>(glyphParent, "Back disc", UiRole::Wall);
    disc.GetNode().SetSizeDelta({40, 40});
    // First among its siblings, so the disc lies behind the glyph.
    disc.GetNode().SetAsFirstSibling();
    Node& name = ui->Box("Preview name", *root, 22, 20, 200, 40, true, false);
    ui->Label(ui->Theme().Name, name, 22, ui->Theme().Ink, true, 5);
}

}  // namespace velmo
