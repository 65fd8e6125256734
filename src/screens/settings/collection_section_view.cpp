/*
 * Lays out the collection as category tabs on top, a scrolling list on the left, and a detail pane
 * with its actions on the right. Build creates the nodes once and keeps handles to those that
 * change later. SetItems then fills the list, and SetState marks the rows and fills the pane;
 * SetState has to follow SetItems, because new rows carry no state of their own. Taps leave
 * through the callbacks given to Build, so the view itself decides nothing about the look. On each
 * late update the pane shrinks its picture if the description would otherwise be cut off.
 */
#include "screens/settings/collection_section_view.h"

#include <algorithm>

#include "localisation/l.h"
#include "platform/core/resources.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/ui2d/graphic.h"
#include "platform/ui2d/scroll_view.h"
#include "ui/cosmetic_artwork.h"
#include "ui/demand_rendering.h"
#include "ui/localized_text_label.h"
#include "ui/primary_capsule.h"
#include "ui/segmented.h"
#include "ui/shape_graphics.h"
#include "ui/text_action.h"
#include "ui/touch_surface.h"
#include "ui/ui_elements.h"

namespace velmo {

using platform::ui2d::Node;

namespace {

constexpr float RowHeight = 76;
constexpr float ActionRow = 72;
// The detail column, top down.
constexpr float TitleHeight = 40;
constexpr float StatusHeight = 24;
// The column is a chain of sums: the picture starts at 40 + 24 + 4 = 68, the set action at 68 +
// 116 + 2 = 186, the description at 226, and the whole is 290 high. A changed height moves
// everything below it.
constexpr float ImageTop = TitleHeight + StatusHeight + 4;
constexpr float ImageHeight = 116;
// The limit for FitDetail, which can therefore win at most 116 - 72 = 44 for the text below.
constexpr float SmallestImageHeight = 72;
constexpr float CollectionTop = ImageTop + ImageHeight + 2;
constexpr float CollectionHeight = 40;
constexpr float DescriptionTop = CollectionTop + CollectionHeight;
constexpr float DescriptionHeight = 64;
constexpr float DetailHeight = DescriptionTop + DescriptionHeight;

// Makes a wrapping label that starts at the top left of its box, so that a longer text grows
// downwards from a fixed line.
LocalizedTextLabel& DetailLabel(Node& parent, const std::string& name, const UiText& text, float size,
                                UiRole role, int weight, bool heading) {
    auto& label = UiElements::Label(parent, name, text, size, role, weight, heading, true);
    label.SetRichText(false);  // names and dates may carry backend text
    label.SetWrap(true);
    label.SetAlignment(platform::TextAlignH::Left, platform::TextAlignV::Top);
    return label;
}

}  // namespace

// Pins a node to the parent's top edge at full width, with `y` counted downwards. The position is
// negated because the y axis points up.
void CollectionSectionView::Top(Node& rect, float y, float height) {
    rect.SetAnchors({0, 1}, {1, 1});
    rect.SetPivot({0.5f, 1});
    rect.SetSizeDelta({0, height});
    rect.SetAnchoredPosition({0, -y});
}

// Places a node on the parent's bottom edge between two fractions of its width. `widthAdjustment`
// is added to that share: in a pane 500 wide, 0 to 0.52 with -8 gives 260 - 8 = 252.
void CollectionSectionView::Bottom(Node& rect, float left, float right, float height, float widthAdjustment) {
    rect.SetAnchors({left, 0}, {right, 0});
    rect.SetPivot({0, 0});
    rect.SetAnchoredPosition({0, 0});
    rect.SetSizeDelta({widthAdjustment, height});
}

// Turns `viewport` into a clipped scroll area and returns the node to fill. The ScrollView comes
// back through `scroll`. The height may be 0 at first, as for the list, whose height SetItems sets
// once its rows are known.
Node& CollectionSectionView::ScrollContent(Node& viewport, const std::string& name, float height,
                                           platform::ui2d::ScrollView*& scroll) {
    auto& touch = viewport.AddComponent<TouchSurface>();
    touch.MinimumTarget = false;
    viewport.AddComponent<platform::ui2d::RectClip>();
    Node& content = UiElements::Rect(name, viewport);
    Top(content, 0, height);
    auto& view = viewport.AddComponent<platform::ui2d::ScrollView>();
    view.SetContent(&content);
    view.SetViewport(&viewport);
    DemandRendering::ObserveScroll(view);
    scroll = &view;
    return content;
}

// Loads the picture of a board once and then serves it from a static cache keyed by resource name.
// The id "high-contrast" is mapped to "Collection/contrast"; other ids are used as they stand.
CosmeticPicture CollectionSectionView::BoardPicture(std::string_view boardId) {
    static std::map<std::string, CosmeticPicture, std::less<>> cache;
    const std::string name =
        std::string("Collection/") + (boardId == "high-contrast" ? "contrast" : std::string(boardId));
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    CosmeticPicture picture;
    if (platform::Resources::IsValidName(name))
        if (auto file = platform::Resources::FindFile(name)) {
            auto bitmap = platform::ReadPng(*file);
            // A picture without width or height is refused, because SetState divides by the height
            // to get the aspect.
            if (bitmap && bitmap->Width > 0 && bitmap->Height > 0) picture = std::move(bitmap);
        }
    // A miss is stored too, as an empty picture, so a board without a file is not searched for
    // again each time the list is built.
    cache.emplace(name, picture);
    return picture;
}

// Creates the fixed parts under `parent` and returns the view as a component of its own root node,
// so it lives and dies with the screen. Texts start empty: the caller has to follow with SetItems
// and SetState.
CollectionSectionView& CollectionSectionView::Build(Node& parent, int category,
                                                    std::function<void(int)> categoryChanged,
                                                    std::function<void(const std::string&)> choose,
                                                    std::function<void()> apply,
                                                    std::function<void()> applyAll,
                                                    std::function<void()> examine) {
    Node& root = UiElements::Rect("Collection", parent);
    UiElements::Stretch(root);
    auto& view = root.AddComponent<CollectionSectionView>();
    view.chooseItem = std::move(choose);

    // Categories, in slot order.
    std::vector<UiText> options;
    // The order is a contract: the tab's index is cast to a CosmeticSlot by the caller, and
    // CategoryNames is indexed by the same number.
    for (const char* key : {"cosmetics.boards", "cosmetics.checkers", "cosmetics.dice", "cosmetics.avatars",
                            "cosmetics.badges"})
        options.push_back(L::T(key));
    // An index outside the five tabs is pulled to the nearest one instead of selecting nothing.
    Segmented& categories =
        Segmented::Create(root, options, std::clamp(category, 0, 4), std::move(categoryChanged));
    categories.Rect().SetName("Cosmetic categories");
    Top(categories.Rect(), 0, 72);
    for (std::size_t i = 0; i < categories.Choices().size(); ++i)
        if (TextAction* choice = categories.Choices()[i].Get())
            choice->Rect().SetName(std::string("Cosmetic category ") + CategoryNames[i]);
    view.categories = Handle<Segmented>(&categories);

    // The list.
    Node& choices = UiElements::Rect("Cosmetic choices", root);
    // The list takes the left 36 percent, less 20 on its right, and the details begin at 38
    // percent. The 84 kept free at the top is the 72 of the tabs plus a gap of 12.
    choices.SetAnchors({0, 0}, {0.36f, 1});
    choices.SetOffsetMin({0, 84});
    choices.SetOffsetMax({-20, -84});
    platform::ui2d::ScrollView* listScroll = nullptr;
    Node& items = ScrollContent(choices, "Cosmetic items", 0, listScroll);
    view.list = Handle<Node>(&items);
    view.listScroll = Handle<platform::ui2d::ScrollView>(listScroll);

    // The details.
    Node& detail = UiElements::Rect("Cosmetic detail", root);
    detail.SetAnchors({0.38f, 0}, {1, 1});
    detail.SetOffsetMin({0, 0});
    detail.SetOffsetMax({0, -84});
    Node& detailViewport = UiElements::Rect("Cosmetic detail viewport", detail);
    detailViewport.SetAnchors({0, 0}, {1, 1});
    // Leaves 84 at the bottom for the actions, 72 plus a gap of 12, so they stay in place while
    // the details scroll.
    detailViewport.SetOffsetMin({0, 84});
    detailViewport.SetOffsetMax({0, 0});
    platform::ui2d::ScrollView* detailScroll = nullptr;
    Node& content = ScrollContent(detailViewport, "Cosmetic detail content", DetailHeight, detailScroll);
    view.detailViewport = Handle<Node>(&detailViewport);
    view.detailContent = Handle<Node>(&content);

    // The details read from the top: the name, whether it is in use, the picture, the whole set, the
    // description. What tells the player the item's state and what they can do with it stays within
    // the part of the pane that shows without scrolling, even in the smallest window.
    auto& title = DetailLabel(content, "Cosmetic title", L::Raw(""), 24, UiRole::Ink, 600, true);
    Top(title.GetNode(), 0, TitleHeight);
    view.title = Handle<LocalizedTextLabel>(&title);
    auto& status = DetailLabel(content, "Cosmetic status", L::Raw(""), 15, UiRole::Muted, 400, false);
    Top(status.GetNode(), TitleHeight, StatusHeight);
    view.statusLine = Handle<LocalizedTextLabel>(&status);

    Node& image = UiElements::Rect("Cosmetic image", content);
    Top(image, ImageTop, ImageHeight);
    view.picture = Handle<Node>(&image);
    // The board picture, the icon and the hint all fill the same image box. SetState shows at most
    // one kind at a time for a given choice, so a change to one must keep the others hidden.
    Node& native = UiElements::Rect("Native preview", image);
    UiElements::Stretch(native);
    auto& preview = native.AddComponent<AspectImage>();
    preview.SetRaycastTarget(false);
    native.SetActive(false);
    view.boardPreview = Handle<AspectImage>(&preview);
    auto& art = CosmeticArtwork::Place(image, "Cosmetic artwork", nullptr);
    UiElements::Stretch(art.GetNode());
    view.artwork = Handle<platform::ui2d::Image>(&art);
    auto& hint = DetailLabel(image, "Preview instruction", L::T("cosmetics.preview_hint"), 18, UiRole::Muted,
                             400, false);
    hint.SetAlignment(platform::TextAlignH::Center, platform::TextAlignV::Middle);
    UiElements::Stretch(hint.GetNode());
    view.previewHint = Handle<LocalizedTextLabel>(&hint);

    // The lambda keeps its own copy of `applyAll`, as the parameter is gone by the time of a tap.
    // An empty callback is tested for, since calling an empty std::function throws.
    TextAction& whole = TextAction::Create(
        content, L::T("cosmetics.apply_collection"),
        [applyAll] {
            if (applyAll) applyAll();
        },
        UiRole::Accent, 16);
    whole.Rect().SetName("Apply collection");
    Top(whole.Rect(), CollectionTop, CollectionHeight);
    if (LocalizedTextLabel* label = whole.Label()) {
        label->SetWrap(true);
        label->SetAlignment(platform::TextAlignH::Left, platform::TextAlignV::Midline);
    }
    view.collectionButton = Handle<TextAction>(&whole);
    auto& text = DetailLabel(content, "Cosmetic description", L::Raw(""), 16, UiRole::Muted, 400, false);
    Top(text.GetNode(), DescriptionTop, DescriptionHeight);
    view.description = Handle<LocalizedTextLabel>(&text);

    // The actions below the scrolled details.
    Node& applyRect = UiElements::Rect("Skin action", detail);
    // Ends 8 short of 52 percent of the pane, and the second action starts at 56 percent, so the
    // two keep a gap at any width.
    Bottom(applyRect, 0, 0.52f, ActionRow, -8);
    PrimaryCapsule& applyButton = PrimaryCapsule::Create(
        applyRect, L::T("cosmetics.apply"),
        [apply] {
            if (apply) apply();
        },
        std::nullopt, 18);
    applyButton.Rect().SetName("Skin action");
    applyRect.SetName("Skin action layout");
    UiElements::Stretch(applyButton.Rect());
    view.applyButton = Handle<PrimaryCapsule>(&applyButton);
    TextAction& inspect = TextAction::Create(
        detail, L::T("cosmetics.preview"),
        [examine] {
            if (examine) examine();
        },
        UiRole::Accent, 17);
    inspect.Rect().SetName("Examine board");
    // In a narrow pane (a tall window) the action takes a second line, then gets smaller.
    if (LocalizedTextLabel* label = inspect.Label()) UiElements::FitLabel(*label, 14);
    Bottom(inspect.Rect(), 0.56f, 1, ActionRow, 0);
    view.inspectButton = Handle<TextAction>(&inspect);
    return view;
}

// Checked every frame because the window's size and the description's text can change at any time;
// when nothing has changed, FitDetail leaves before it moves a node.
void CollectionSectionView::OnLateUpdate(float) {
    FitDetail();
}

// Gives the description room by taking it from the picture. With 260 visible and letters ending 40
// into the text, the reach is 226 + 40 + 4 = 270, so the picture drops by 10 to 106 and everything
// below moves up by 10. With 200 visible it would need 46, is held at 72, and the rest has to be
// scrolled to.
void CollectionSectionView::FitDetail() {
    Node* viewport = detailViewport.Get();
    Node* content = detailContent.Get();
    Node* image = picture.Get();
    LocalizedTextLabel* text = description.Get();
    if (!viewport || !content || !image || !text) return;
    const float shown = viewport->LocalRect().Height;
    // Before the first layout the viewport has no height, and before SetState the text is empty;
    // neither gives a measure to fit to.
    if (shown <= 0 || text->Text().empty()) return;
    // Where the description's last letters end with the picture at its full height, and a little air.
    const auto& laid = text->Layout();
    const float reach = DescriptionTop + (laid.HasInk ? laid.InkBottom : 0) + 4;
    // The reach is worked out from the full-height layout, not from where the text stands now. The
    // result therefore does not depend on the previous pass, and the picture does not swing
    // between two sizes.
    const float imageHeight = std::clamp(ImageHeight - (reach - shown), SmallestImageHeight, ImageHeight);
    // An exact comparison is enough: the stored height came from this same calculation, so equal
    // inputs give an equal number.
    if (image->SizeDelta().y == imageHeight) return;
    const float shift = imageHeight - ImageHeight;
    Top(*image, ImageTop, imageHeight);
    if (TextAction* whole = collectionButton.Get())
        Top(whole->Rect(), CollectionTop + shift, CollectionHeight);
    Top(text->GetNode(), DescriptionTop + shift, DescriptionHeight);
    // The content shrinks by the same amount, or the pane would keep empty space to scroll into at
    // its end.
    content->SetSizeDelta({content->SizeDelta().x, DetailHeight + shift});
}

// Replaces all rows with one for each value, in the given order. The dots and label colours are
// not decided here; they are set by the SetState call that has to follow.
void CollectionSectionView::SetItems(const std::vector<CosmeticChoice>& values, std::string_view kind) {
    Node* content = list.Get();
    if (!content) return;
    // Runs from the last child to the first, so removing one cannot shift those still to be
    // visited. Each is deactivated before it is destroyed, which hides it even if the node is
    // released later.
    for (int i = content->ChildCount() - 1; i >= 0; --i) {
        Node& child = content->Child(i);
        child.SetActive(false);
        child.Destroy();
    }
    // These handles belong to the rows just destroyed. Left in place, ids no longer offered would
    // stay in the maps.
    selectionDiscs.clear();
    rowLabels.clear();
    float y = 0;
    for (const CosmeticChoice& choice : values) {
        // The row's callback owns a copy of the id and a handle to the view, not a reference into
        // `values` or a bare `this`, so a tap does not depend on either still being there.
        const std::string id = choice.Id;
        Handle<CollectionSectionView> self(this);
        TextAction& row = TextAction::Create(
            *content, choice.Name,
            [self, id] {
                if (auto* view = self.Get(); view && view->chooseItem) view->chooseItem(id);
            },
            UiRole::Ink, 18);
        // Board rows are named by their displayed text in the current language, other rows by
        // their id.
        row.Rect().SetName("Choose " + (kind == "board" ? choice.Name.Resolve() : id));
        Top(row.Rect(), y, RowHeight);
        if (LocalizedTextLabel* label = row.Label()) {
            label->SetRichText(false);
            // A narrow list shrinks a long name before it would break it mid-word ("SOLSTIC/E").
            UiElements::FitLabel(*label, 13);
            label->SetAlignment(platform::TextAlignH::Left, platform::TextAlignV::Midline);
            // Starts the text 30 from the left, clear of the ring, which is 18 wide.
            label->GetNode().SetOffsetMin({30, 0});
            rowLabels[id] = Handle<LocalizedTextLabel>(label);
        }
        Node& holder = row.Visual() ? *row.Visual() : row.Rect();
        Ring& ring = UiElements::Shape<Ring>(holder, "Choice ring", UiRole::Accent);
        ring.Thickness = 1.6f;
        UiElements::Box(ring.GetNode(), 0, 28, 18, 18);
        // The dot shares the ring's centre: 4 + 5 and 32 + 5 give 9 and 37, as do 0 + 9 and 28 +
        // 9.
        Disc& disc = UiElements::Shape<Disc>(holder, "Selected cosmetic", UiRole::Accent);
        UiElements::Box(disc.GetNode(), 4, 32, 10, 10);
        selectionDiscs[id] = Handle<Disc>(&disc);
        y += RowHeight;
    }
    // `y` has ended at the full height of the rows, so five items give 5 * 76 = 380; an empty list
    // gives 0 and has nothing to scroll.
    content->SetSizeDelta({content->SizeDelta().x, y});
    if (auto* scroll = listScroll.Get()) {
        // The movement is stopped first, or a fling still running from the old list would carry
        // the new one away from the top.
        scroll->StopMovement();
        scroll->SetPosition(0);
    }
}

// Brings every changing part in line with one choice. A null `choice` means nothing is
// highlighted: the actions that depend on it are hidden and the texts fall back. `savedId` is
// separate from the choice because the item tried on need not be the one in use.
void CollectionSectionView::SetState(const CosmeticChoice* choice, std::string_view kind, bool inUse,
                                     bool collectionOffered, std::string_view savedId) {
    // 1. The dot marks the row that is in use, whatever is being previewed; the row on show is the
    // one whose label is in the accent colour.
    for (auto& [id, disc] : selectionDiscs)
        if (Disc* d = disc.Get()) d->GetNode().SetActive(id == savedId);
    for (auto& [id, row] : rowLabels)
        if (LocalizedTextLabel* label = row.Get())
            UiElements::TextTint(*label, choice && id == choice->Id ? UiRole::Accent : UiRole::Ink, 1);
    // 2. Which actions apply.
    const bool iconKind = kind == "avatar" || kind == "badge";
    if (auto* b = applyButton.Get()) {
        b->Rect().SetActive(choice != nullptr);
        if (auto* label = b->Label()) L::Set(*label, L::T("cosmetics.apply"));
        // The item already in use keeps its button visible but disabled, while the status line
        // says that it is applied.
        b->SetInteractable(!inUse);
    }
    if (auto* b = inspectButton.Get()) b->Rect().SetActive(choice && !iconKind);
    if (auto* b = collectionButton.Get()) b->Rect().SetActive(collectionOffered);
    // 3, 4. The texts.
    if (auto* t = title.Get()) L::Set(*t, choice ? choice->Name : L::T("cosmetics.no_awards"));
    if (auto* t = description.Get()) L::Set(*t, choice ? choice->Description : L::Raw(""));
    if (auto* t = statusLine.Get()) L::Set(*t, choice && inUse ? L::T("cosmetics.applied") : L::Raw(""));
    // 5. The picture: the icon (avatars, badges) or the board's preview.
    bool shown = false;
    // Cleared on each call, so the aspect of an earlier board does not linger when the new choice
    // has no preview.
    previewAspect = 0;
    if (auto* a = artwork.Get()) {
        // Hidden first and shown again only if this choice has an icon; otherwise the previous
        // item's picture would stay up. The board preview below is handled the same way.
        a->GetNode().SetActive(false);
        if (choice && choice->Icon) {
            a->SetBitmap(choice->Icon);
            a->GetNode().SetActive(true);
            shown = true;
        }
    }
    if (auto* p = boardPreview.Get()) {
        p->GetNode().SetActive(false);
        if (choice && choice->Preview) {
            p->SetBitmap(choice->Preview);
            // Width over height, with the cast made first to avoid integer division: 320 by 180
            // gives about 1.78 and not 1.
            previewAspect =
                static_cast<float>(choice->Preview->Width) / static_cast<float>(choice->Preview->Height);
            p->GetNode().SetActive(true);
            shown = true;
        }
    }
    // 6. The hint stands in for a missing picture, except for badges.
    if (auto* h = previewHint.Get()) h->GetNode().SetActive(choice && !shown && kind != "badge");
    // 7.
    DemandRendering::RequestFullRate(0.16f);
}

}  // namespace velmo
