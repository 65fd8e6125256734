// The collection screen: one slot's items at a time, every tapped item previewed at once on the board
// behind the screen, applied into the saved look, and examined full screen on "BoardPreview". The
// badge slot lists the season awards the account was granted, loaded from the backend.
#include "screens/settings/collection_screen.h"

#include <algorithm>
#include <memory>

#include "board/board_view.h"
#include "localisation/l.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/scroll_view.h"
#include "rules/cosmetic_catalog.h"
#include "screens/settings/collection_section_view.h"
#include "services/season_records.h"
#include "services/velmo_api_client.h"
#include "shell/game_panel.h"
#include "shell/look_keeper.h"
#include "shell/match_host.h"
#include "shell/meta_get.h"
#include "shell/navigator.h"
#include "shell/screen_frame.h"
#include "shell/section_page.h"
#include "shell/section_shell.h"
#include "shell/shell_services.h"
#include "ui/cosmetic_art_profiles.h"
#include "ui/icon_button.h"
#include "ui/shape_graphics.h"
#include "ui/ui_elements.h"
#include "ui/ui_factory.h"
#include "ui/ui_screen_root.h"

namespace velmo {

using platform::ui2d::Node;

namespace {

// No client, no account and an account without an id all give the empty string, which the callers
// take as signed out.
std::string SignedInId(const VelmoApiClient* client) {
    return client && client->Account() ? client->Account()->id.value_or("") : std::string();
}

}  // namespace

// Keeps references to the shell's parts and subscribes to the look keeper. The handler captures
// `this`, which is one reason the class cannot be copied: a copy would not be subscribed.
CollectionScreen::CollectionScreen(ScreenContext context, LookKeeper& look)
    : services(context.Services),
      screenFrame(context.Frame),
      matchHost(context.Match),
      gamePanel(context.Panel),
      sectionPage(context.Section),
      nav(context.Nav),
      look(look) {
    // Whatever look goes on show, the highlighted item's state follows it.
    look.Presented.Subscribe([this] { RefreshCollectionSelection(); });
}

// Builds the screen from nothing on each call: first visit, slot change and return from the
// preview alike. With `preserveReturn` set, the stored way back and the slot are left as the
// caller prepared them; `fromGame` decides the fallback when no way back is stored.
void CollectionScreen::ShowCollectionScreen(bool fromGame, bool preserveReturn) {
    // Back from the full-screen preview, on the same slot, the list shows what it showed before.
    const bool backFromPreview = screenFrame.CurrentScreen() == ScreenId::BoardPreview;
    const float keptScroll = previewListScroll;
    // 1. A fresh visit remembers where it came from and starts on boards; rebuilds keep both.
    if (!preserveReturn && screenFrame.CurrentScreen() != ScreenId::Collection &&
        screenFrame.CurrentScreen() != ScreenId::BoardPreview) {
        sectionPage.Back().KeepReturn(
            BackNavigation::Family::Collection,
            fromGame ? Callback([this] { nav.ShowGame(); }) : sectionPage.Back().CaptureMetaReturn());
        collectionSlot = CosmeticSlot::Board;
    }
    // 2.
    sectionPage.Back().SetReturnToGame(fromGame);
    // Each build takes a new number, so an award load started by an earlier build finds its own
    // number outdated and drops its answer.
    const int epoch = ++collectionEpoch;
    // 3-5. The section frame, the board in sight behind it; back leaves the collection.
    sectionPage.BeginFrame(ScreenId::Collection, L::T("home.collection"), "Collection",
                           [this] { ReturnFromCollection(); });
    SectionShell* frame = sectionPage.Shell();
    if (!frame) return;
    SectionShell& shell = *frame;
    // 6. The view; every callback may rebuild the screen, so none keeps a reference into it.
    CollectionSectionView& view = CollectionSectionView::Build(
        *shell.Content(), static_cast<int>(collectionSlot),
        [this, fromGame](int index) { ChangeCollectionSlot(static_cast<CosmeticSlot>(index), fromGame); },
        [this](const std::string& id) { ChooseCosmetic(id); }, [this] { ApplySelectedCosmetic(); },
        [this] { ApplySelectedCollection(); }, [this] { PreviewSelectedCosmetic(); });
    // Held as a handle because the next rebuild or screen change destroys the view; Get() then
    // gives null instead of a dangling pointer. It has to be set before the choices are rebuilt,
    // since they are passed on through it.
    collectionView = platform::ui2d::Handle<CollectionSectionView>(&view);
    // 7.
    RebuildCollectionChoices();
    // Must follow RebuildCollectionChoices, because SetItems sends the list back to the top.
    if (backFromPreview)
        if (auto* scroll = view.listScroll.Get()) scroll->SetPosition(keptScroll);
    // 8. Badges are the account's awards.
    const std::string account = SignedInId(services.Api().Get());
    // The badge list has already been built from the awards the look keeper holds, so something is
    // on show while the fresh ones are read. Signed out, no read is started.
    if (collectionSlot == CosmeticSlot::Badge && !account.empty())
        services.StartRoutine(LoadCollectionAwards(epoch, account));
}

// The way back is stored first and `preserveReturn` is passed as true, so the fresh-visit branch
// cannot replace it. The slot is not touched: the screen opens on the one last used.
void CollectionScreen::ShowCollectionFromSettings() {
    sectionPage.Back().KeepReturn(BackNavigation::Family::Collection, [this] { nav.ReturnToSettings(); });
    ShowCollectionScreen(false, true);
}

void CollectionScreen::ShowAvatarCollection() {
    // Set before the screen is built; passing `preserveReturn` as true skips the branch that would
    // put the slot back to boards.
    collectionSlot = CosmeticSlot::Avatar;
    sectionPage.Back().KeepReturn(BackNavigation::Family::Collection, [this] { nav.ShowProfile(); });
    ShowCollectionScreen(false, true);
}

// The preview is cancelled before the slot changes, so an item tried on in the old slot but not
// applied does not stay on the board while another slot is browsed.
void CollectionScreen::ChangeCollectionSlot(CosmeticSlot slot, bool fromGame) {
    look.CancelCosmeticPreview();
    collectionSlot = slot;
    ShowCollectionScreen(fromGame, true);
}

// The stored return is taken out before anything else is changed. If there is none, the running
// match comes next, provided the visit began there and it is still active, and the home screen is
// last. Raising the epoch discards an award load still under way.
void CollectionScreen::ReturnFromCollection() {
    Callback back = sectionPage.Back().TakeReturn(BackNavigation::Family::Collection);
    ++collectionEpoch;
    look.CancelCosmeticPreview();
    if (back) return back();
    if (sectionPage.Back().ReturnToGame() && matchHost.ActiveMatch()) return nav.ShowGame();
    nav.ShowHomeScreen();
}

// Fills the choices for the current slot, picks the highlighted one and hands both to the view. It
// runs on each build and once more when fresh awards arrive.
void CollectionScreen::RebuildCollectionChoices() {
    // 1.
    collectionChoices.clear();
    const std::string kind = LookKeeper::KindForSlot(collectionSlot);
    if (collectionSlot == CosmeticSlot::Badge) {
        // 2. The entry without badge, then the granted awards as they came; the catalogue has no badges.
        collectionChoices.push_back(
            {"", L::T("cosmetics.no_badge"), L::T("cosmetics.no_awards"), nullptr, nullptr});
        for (const auto& award : look.CollectionAwards()) {
            // Only granted awards can be worn. A null entry or a missing status is skipped as
            // well.
            if (!award || award->status.value_or("") != "granted") continue;
            const std::string league = award->league.value_or("");
            collectionChoices.push_back(
                {award->cosmeticId.value_or(""),
                 L::T("cosmetics.season_award", award->seasonId, sectionPage.LeagueName(league)),
                 L::T("season.granted", L::Date(award->grantedAt.value_or(""))),
                 CosmeticArtwork::Award(award->artEdition.value_or(""), league), nullptr});
        }
    } else {
        // 3. The catalogue's items of this kind, in catalogue order.
        for (const CosmeticDefinition& item : CosmeticCatalog::All()) {
            if (item.Kind() != kind) continue;
            CosmeticChoice choice{item.Id(), L::T(item.NameKey()), LookKeeper::CosmeticDescription(item),
                                  nullptr, nullptr};
            // Boards get a picture and avatars an icon; other catalogue kinds keep both null, and
            // the view then shows its hint in place of an image.
            if (kind == CosmeticCatalog::BoardKind)
                choice.Preview = CollectionSectionView::BoardPicture(item.Id());
            if (kind == CosmeticCatalog::AvatarKind) choice.Icon = CosmeticArtwork::Avatar(item.Id());
            collectionChoices.push_back(std::move(choice));
        }
    }
    // 4. The highlighted item: the one on show in this slot, else the first.
    const CosmeticLook shown = look.PreviewLook() ? *look.PreviewLook() : look.SavedOrStoredLook();
    collectionItem = shown.Item(collectionSlot);
    const bool listed = std::any_of(collectionChoices.begin(), collectionChoices.end(),
                                    [this](const CosmeticChoice& c) { return c.Id == collectionItem; });
    // The item on show may be missing from the list, for example a badge whose award has not been
    // loaded yet. The first entry is then highlighted, but the look itself is not changed.
    if (!listed) collectionItem = collectionChoices.empty() ? std::string() : collectionChoices.front().Id;
    // 5.
    if (auto* view = collectionView.Get()) view->SetItems(collectionChoices, kind);
    RefreshCollectionSelection();
}

// `owner` is taken by value on purpose: the routine outlives the call, and a reference to the
// caller's local string would dangle after the first wait.
platform::Routine CollectionScreen::LoadCollectionAwards(int epoch, std::string owner) {
    std::optional<SeasonAwardList> reply;
    co_await sectionPage.MetaGet<SeasonAwardList>(
        "/me/season-awards",
        [&reply](std::optional<SeasonAwardList> value, UiText) { reply = std::move(value); }, true);
    // Dropped when the screen was rebuilt or left, or the account changed meanwhile.
    const bool current = epoch == collectionEpoch && screenFrame.CurrentScreen() == ScreenId::Collection &&
                         SignedInId(services.Api().Get()) == owner;
    // A failed read ends here without a message, leaving the list as it was built.
    if (!current || !reply || !reply->items) co_return;
    look.SetCollectionAwards(*reply->items);
    // The list is built again from the new awards, which also scrolls it to the top and recomputes
    // the highlighted item from the look on show.
    RebuildCollectionChoices();
}

// A tap highlights the item and tries it on without saving it; ApplySelectedCosmetic is what
// equips it.
void CollectionScreen::ChooseCosmetic(const std::string& id) {
    collectionItem = id;
    look.PreviewCosmetic(collectionSlot, id);
    RefreshCollectionSelection();
}

void CollectionScreen::SelectCollectionSkin(BoardSkin value) {
    ChooseCosmetic(CosmeticLook::BoardId(value));
}

void CollectionScreen::ApplySelectedCosmetic() {
    // The badge slot's empty id is a real choice (wearing no badge); an empty list has none.
    const bool listed = std::any_of(collectionChoices.begin(), collectionChoices.end(),
                                    [this](const CosmeticChoice& c) { return c.Id == collectionItem; });
    if (listed) look.EquipCosmetic(collectionSlot, collectionItem);
    RefreshCollectionSelection();
}

// Equips the whole set that belongs to a board, so it acts only in the board slot and on an id the
// art profiles know. RefreshCollectionSelection tests the same condition to decide whether the
// action is shown; change both together.
void CollectionScreen::ApplySelectedCollection() {
    if (!collectionItem.empty() && collectionSlot == CosmeticSlot::Board &&
        CosmeticArtProfiles::Boards().Contains(collectionItem))
        look.EquipCollection(collectionItem);
    RefreshCollectionSelection();
}

// An empty id, such as the entry for no badge, has nothing to examine. Otherwise the item is
// previewed first, because ShowBoardPreview draws whatever DisplayLook returns.
void CollectionScreen::PreviewSelectedCosmetic() {
    if (collectionItem.empty()) return;
    look.PreviewCosmetic(collectionSlot, collectionItem);
    ShowBoardPreview();
}

// Also called through the Presented event, which can fire while another screen is up or after the
// view has gone; both cases return early.
void CollectionScreen::RefreshCollectionSelection() {
    CollectionSectionView* view = collectionView.Get();
    if (screenFrame.CurrentScreen() != ScreenId::Collection || !view) return;
    // Points into collectionChoices, so it is good for this call only: the next rebuild clears the
    // vector.
    const CosmeticChoice* choice = nullptr;
    for (const CosmeticChoice& c : collectionChoices)
        if (c.Id == collectionItem) {
            choice = &c;
            break;
        }
    const bool offered =
        choice && collectionSlot == CosmeticSlot::Board && CosmeticArtProfiles::Boards().Contains(choice->Id);
    // With no saved look this is empty. In the badge slot an empty id is also the entry for no
    // badge, so that entry then counts as the one in use.
    const std::string saved = look.SavedLook() ? look.SavedLook()->Item(collectionSlot) : std::string();
    const bool inUse = choice && saved == choice->Id;
    view->SetState(choice, LookKeeper::KindForSlot(collectionSlot), inUse, offered, saved);
}

void CollectionScreen::ShowBoardPreview() {
    const CollectionSectionView* view = collectionView.Get();
    const platform::ui2d::ScrollView* scroll = view ? view->listScroll.Get() : nullptr;
    // Read before NewScreen replaces the list. When the preview is opened from elsewhere there is
    // no position to keep, and 0 means the top.
    previewListScroll =
        scroll && screenFrame.CurrentScreen() == ScreenId::Collection ? scroll->Position() : 0;
    screenFrame.NewScreen(ScreenId::BoardPreview);
    if (services.Board()) {
        services.Board()->SetLook(std::make_shared<const CosmeticLook>(look.DisplayLook()));
        services.Board()->SetArtView(true);
    }
    Node* root = screenFrame.ScreenRoot().Get();
    if (!root || !screenFrame.Ui()) return;
    const float h = gamePanel.PrecisionButtonHeight();
    Node& holder = UiElements::Rect("Back to collection layout", *root);
    UiElements::Box(holder, 18, 12, h, h);
    // Passing `preserveReturn` as false does no harm here: the current screen is BoardPreview,
    // which the fresh-visit branch excludes, so the stored way back and the slot survive.
    IconButton& back = IconButton::Create(
        holder, GlyphKind::Back, [this] { ShowCollectionScreen(sectionPage.Back().ReturnToGame(), false); },
        UiRole::OnWall, false);
    back.Rect().SetName("Back to collection");
    UiElements::Stretch(back.Rect());
    Node& glyphParent = back.Visual() ? *back.Visual() : back.Rect();
    Disc& disc = UiElements::Shape<Disc>(glyphParent, "Back disc", UiRole::Wall);
    disc.GetNode().SetSizeDelta({40, 40});
    // Moved to the front of the sibling order so that it is drawn behind the glyph and does not
    // cover it.
    disc.GetNode().SetAsFirstSibling();
    Node& name = screenFrame.Ui()->Box("Preview name", *root, 22, 20, 200, 40, true, false);
    screenFrame.Ui()->Label(screenFrame.Ui()->Theme().Name, name, 22, screenFrame.Ui()->Theme().Ink, true, 5);
}

}  // namespace velmo
