/*
 * Builds the ranked section inside the shell: a scrolling summary of the player's season beside,
 * or on narrow windows above, a two-tab table with the player's own standing pinned below it.
 * Build creates the fixed parts once and stores the data and callbacks in the view component;
 * RenderRows then redraws the scrolling column from that stored state whenever the tab or the
 * provisional pages change. Further provisional pages go through LoadMore, which asks the caller's
 * loader and takes the answer in a callback. Callbacks that can arrive late reach the view through
 * a handle, so they do nothing once it is gone. The stored state and the rows node must be in
 * place before the first RenderRows.
 */
#include "screens/ranked/ranked_section_view.h"

#include <algorithm>
#include <cmath>

#include "localisation/l.h"
#include "platform/ui2d/component.h"
#include "platform/ui2d/graphic.h"
#include "platform/ui2d/handle.h"
#include "platform/ui2d/scroll_view.h"
#include "shell/section_shell.h"
#include "ui/cosmetic_artwork.h"
#include "ui/demand_rendering.h"
#include "ui/localized_text_label.h"
#include "ui/primary_capsule.h"
#include "ui/segmented.h"
#include "ui/shape_graphics.h"
#include "ui/shape_mesh.h"
#include "ui/text_action.h"
#include "ui/touch_surface.h"
#include "ui/ui_elements.h"
#include "ui/ui_theme.h"

namespace velmo {

using platform::ui2d::Node;

namespace {

// The pinned strip's fill: a warm paper on Solstice, elsewhere the paper a little towards the ink.
UiColor OwnStripColor(const UiPalette& palette) {
    if (UiTheme::CurrentSkin() == BoardSkin::Solstice)
        return UiColor(251 / 255.0f, 243 / 255.0f, 230 / 255.0f, 1);
    return ShapeMesh::SurfaceBlend(palette.Ink(), palette.Paper(), 0.06f);
}

// A top-anchored, horizontally stretched rectangle from y, height high.
void TopStrip(Node& node, float y, float height) {
    // Vertical offsets count upwards from the top edge, so distances down are negated: y 46 with
    // height 72 gives a lower offset of -118 and an upper one of -46.
    node.SetAnchors({0, 1}, {1, 1});
    node.SetPivot({0.5f, 1});
    node.SetOffsetMin({0, -(y + height)});
    node.SetOffsetMax({0, -y});
}

// A positive width gives a button of that width at the left edge, as for the table's retry at 220;
// zero stretches it across the parent, as for the button that loads more players.
TextAction& TableAction(Node& parent, const std::string& name, const UiText& text,
                        std::function<void()> pressed, float y, float width) {
    TextAction& action = TextAction::Create(parent, text, std::move(pressed), UiRole::Accent, 18);
    Node& node = action.Rect();
    node.SetName(name);
    if (width > 0) {
        UiElements::Box(node, 0, y, width, 72);
    } else {
        TopStrip(node, y, 72);
    }
    return action;
}

std::string Digits(int value) {
    return std::to_string(value);
}

// The summary and the table side by side; narrower than NarrowWidth (a tall window), where half the
// width cannot hold the rating or the table's tabs, the summary (which scrolls) takes the upper part
// of the whole width and the table the rest below it. Lays out again late in a frame when the size
// changed.
class RankedColumnsLayout final : public platform::ui2d::Component {
public:
    static constexpr float NarrowWidth = 640;
    // The summary's share of the height when stacked: its hero, calibration and play action.
    static constexpr float StackedSummary = 0.42f;

    void Initialize(Node& summaryColumn, Node& tableColumn) {
        summary = platform::ui2d::Handle<Node>(&summaryColumn);
        table = platform::ui2d::Handle<Node>(&tableColumn);
        Layout();
    }
    // Sizes are compared with a tolerance of 0.1, so tiny rounding differences do not cause a new
    // layout in every frame.
    void OnLateUpdate(float) override {
        const auto rect = GetNode().LocalRect();
        if (std::abs(rect.Width - size.x) >= 0.1f || std::abs(rect.Height - size.y) >= 0.1f) Layout();
    }

private:
    void Layout() {
        const auto rect = GetNode().LocalRect();
        size = {rect.Width, rect.Height};
        // A width of zero, before the node has a size, counts as wide; so does exactly 640, while
        // 639 is stacked.
        const bool narrow = size.x > 0 && size.x < NarrowWidth;
        if (Node* s = summary.Get()) {
            // Stacked, the summary spans the heights from 0.58 to 1 and the table from 0 to 0.58,
            // with 14 units left between them. Side by side, each takes half the width and the
            // insets of 8 and 14 leave a gap of 22.
            s->SetAnchors({0, narrow ? 1 - StackedSummary : 0.0f}, {narrow ? 1.0f : 0.5f, 1});
            s->SetOffsetMin({0, 0});
            s->SetOffsetMax({narrow ? 0.0f : -8.0f, 0});
        }
        if (Node* t = table.Get()) {
            t->SetAnchors({narrow ? 0.0f : 0.5f, 0}, {1, narrow ? 1 - StackedSummary : 1.0f});
            t->SetOffsetMin({narrow ? 0.0f : 14.0f, 0});
            t->SetOffsetMax({0, narrow ? -14.0f : 0.0f});
        }
        DemandRendering::RequestFullRate(0.15f);
    }

    // Handles instead of references, so a column that has been destroyed is skipped by Layout.
    platform::ui2d::Handle<Node> summary;
    platform::ui2d::Handle<Node> table;
    platform::ui2d::Vec2 size{-1, -1};
};

}  // namespace

// The shell must have content, because it is dereferenced at once; LadderScreen checks this before
// calling. The arguments may be the caller's locals: whatever is needed after the call is copied
// or moved into the view or into a button's callback.
RankedSectionView& RankedSectionView::Build(
    SectionShell& shell, const MetaRanking& own, std::optional<std::vector<MetaRankingEntry>> leaders,
    std::optional<std::vector<MetaRankingEntry>> provisional, const std::string& accountId,
    const WireText& displayName, bool linked, const UiText& playLabel, Callback play, Callback guide,
    Callback retry, const UiText& error, const UiText& provisionalError, More more, std::int64_t nowUnixMs) {
    // 1. The layout over the shell's content.
    Node& layout = UiElements::Rect("Rating layout", *shell.Content());
    UiElements::Stretch(layout);
    RankedSectionView& view = layout.AddComponent<RankedSectionView>();

    // 2. The season's remaining days in the status line.
    if (LocalizedTextLabel* status = shell.Status())
        L::Set(*status, RankedTables::StatusLine(own, nowUnixMs));

    // 3. Two columns.
    Node& summaryColumn = UiElements::Rect("Rating summary", layout);
    Node& table = UiElements::Rect("Season table", layout);
    layout.AddComponent<RankedColumnsLayout>().Initialize(summaryColumn, table);

    // 4. The summary.
    Node& summary = Scroll(summaryColumn, "Rating summary", 430);
    Label(summary, "Rating hero", L::Raw(Digits(own.rating)), 0, 0, 1, 92, 69, UiRole::Accent, 700, true, 0);
    // The emblem hangs from the top right corner, so it stays at the edge whatever the column's
    // width, while the rating starts at the left.
    if (RankedTables::ShowsLeagueEmblem(own)) {
        auto& emblem = CosmeticArtwork::Place(summary, "Current league emblem",
                                              CosmeticArtwork::League(own.league.value_or("")));
        Node& e = emblem.GetNode();
        e.SetAnchors({1, 1}, {1, 1});
        e.SetPivot({1, 1});
        e.SetSizeDelta({60, 60});
        e.SetAnchoredPosition({-8, -12});
    }
    Label(summary, "Calibration", RankedTables::CalibrationText(own), 0, 95, 1, 44, 18, UiRole::Ink, 500,
          false, 0);
    DotMeter& calibration = UiElements::Shape<DotMeter>(summary, "Calibration progress", UiRole::Accent);
    UiElements::Box(calibration.GetNode(), 0, 142, 260, 18);
    calibration.Radius = 7.5f;
    calibration.Spacing = 25.5f;
    calibration.SetProgress(RankedTables::CalibrationDots(own), RankedTables::CalibrationGames);
    Label(summary, "Season qualification", L::T("section.season.qualification"), 0, 183, 1, 28, 18,
          UiRole::Ink, 600, false, 0);
    Label(summary, "Qualification requirement", L::T("section.season.requirement"), 0, 211, 1, 42, 15,
          UiRole::Muted, 400, false, 0);
    TallyMeter& games = UiElements::Shape<TallyMeter>(summary, "Season games", UiRole::Accent);
    UiElements::Box(games.GetNode(), 0, 264, 200, 19.5f);
    games.Width = 5.25f;
    games.Spacing = 10;
    games.SetProgress(RankedTables::SeasonGamesShown(own), RankedTables::SeasonGamesRequired);
    // With a fixed width of 92 the width fraction of 0 is ignored. The text starts at 218, 18
    // units to the right of the 200 wide meter it belongs to.
    Label(summary, "Season games count", RankedTables::SeasonGamesText(own), 218, 259, 0, 30, 16, UiRole::Ink,
          600, true, 92);
    DotMeter& opponents = UiElements::Shape<DotMeter>(summary, "Season opponents", UiRole::SecondaryAccent);
    UiElements::Box(opponents.GetNode(), 0, 306, 200, 19);
    opponents.Radius = 7.5f;
    opponents.Spacing = 20;
    opponents.SetProgress(RankedTables::OpponentsShown(own), RankedTables::SeasonOpponentsRequired);
    Label(summary, "Season opponents count", RankedTables::OpponentsText(own), 218, 301, 0, 30, 16,
          UiRole::Ink, 600, true, 92);
    // The callback is copied into the button, and an empty one makes the press do nothing.
    PrimaryCapsule& playButton = PrimaryCapsule::Create(
        summary, playLabel,
        [play] {
            if (play) play();
        },
        GlyphKind::Play, 17);
    playButton.Rect().SetName("Ranking play");
    // Beside its glyph the label takes a second line and only then gets smaller; it keeps off the
    // capsule's rounded end ("Новая рейтинговая партия" ran past it into the guide's link).
    if (auto* label = playButton.Label()) {
        label->SetWrap(true);
        label->SetAutoSize(true, 14, 17);
        label->GetNode().SetOffsetMin({60, 4});
        label->GetNode().SetOffsetMax({-20, -4});
    }
    // The play button takes the left 60 percent of the width and the guide link the right 35
    // percent, both at the same height, which leaves 5 percent between them.
    PlaceAction(playButton.Rect(), 0, 0.6f, 354);
    TextAction& guideAction = TextAction::Create(
        summary, L::T("section.season.guide"),
        [guide] {
            if (guide) guide();
        },
        UiRole::Accent, 16);
    guideAction.Rect().SetName("Season guide");
    if (auto* label = guideAction.Label()) label->SetWrap(true);
    PlaceAction(guideAction.Rect(), 0.65f, 1, 354);
    // The actions start at 354 and are 60 high, so they end at 414; a content height of 420 leaves
    // 6 units below them. The horizontal size is passed through unchanged because the content
    // stretches with its viewport.
    summary.SetSizeDelta({summary.SizeDelta().x, 420});

    // 5. What the view keeps; the provisional table takes the first page when it came.
    view.own = own;
    view.leaders = std::move(leaders);
    view.accountId = accountId;
    view.tableError = error;
    view.retry = std::move(retry);
    view.more = std::move(more);
    // Takes the error together with the page, so a failed first request later shows as a table
    // that is not loaded instead of an empty one.
    view.provisional.First(provisional, provisionalError);

    // 6. The tab: the season table for a qualified player, else the provisional one.
    view.selected = RankedTables::InitialTab(own);

    // 7. The tabs across the top of the table column.
    platform::ui2d::Handle<RankedSectionView> self(&view);
    Segmented& tabs = Segmented::Create(table, {L::T("ranking.season_tab"), L::T("ranking.provisional_tab")},
                                        view.selected, [self](int index) {
                                            if (RankedSectionView* v = self.Get()) v->Select(index);
                                        });
    tabs.Rect().SetName("Ranking tables");
    TopStrip(tabs.Rect(), 0, 72);

    // 8. The rows between the tabs and the pinned strip.
    Node& rowsArea = UiElements::Rect("Ranking rows", table);
    rowsArea.SetAnchors({0, 0}, {1, 1});
    // The lower inset of 80 clears the pinned strip, 66 high, by 14 units; the upper inset of 84
    // clears the tabs, 72 high, by 12. A change to either height must be carried over here.
    rowsArea.SetOffsetMin({0, 80});
    rowsArea.SetOffsetMax({0, -84});
    // The height of 0 is only a start: RenderRows sets the real one once it has placed its last
    // element.
    view.rows = platform::ui2d::Handle<Node>(&Scroll(rowsArea, "Ranking rows", 0));
    view.RenderRows(false);

    // 9. The player's own standing, pinned.
    Node& strip = UiElements::Rect("Own pinned ranking", table);
    strip.SetAnchors({0, 0}, {1, 0});
    strip.SetPivot({0.5f, 0});
    strip.SetSizeDelta({0, 66});
    strip.SetAnchoredPosition({0, 0});
    Capsule& fill = UiElements::Shape<Capsule>(strip, "Own row", UiRole::Paper);
    // The tint function takes over from the Paper role the shape is created with, so the strip
    // stands out from the page behind it.
    fill.Bind(UiGraphic::Tint(OwnStripColor));
    UiElements::Stretch(fill.GetNode());
    Disc& you = UiElements::Shape<Disc>(strip, "You", UiRole::Accent);
    UiElements::Box(you.GetNode(), 16, 20, 14, 14);
    auto& place = UiElements::Label(strip, "Own place", RankedTables::OwnPlaceText(own, displayName, linked),
                                    16, UiRole::Ink, 500, false, true);
    // Rich text is off because the line can contain a display name, whose characters must be shown
    // as typed and not read as markup.
    place.SetRichText(false);
    place.SetWrap(true);
    place.SetOverflow(platform::TextOverflow::Ellipsis);
    UiElements::Stretch(place.GetNode());
    // The text starts 12 units after the dot, which ends at 30, and stops 72 short of the right
    // edge, where the rating stands.
    place.GetNode().SetOffsetMin({42, 0});
    place.GetNode().SetOffsetMax({-72, 0});
    auto& rating =
        UiElements::Label(strip, "Own rating", L::Raw(Digits(own.rating)), 17, UiRole::Ink, 600, true, true);
    rating.SetRichText(false);
    rating.SetAlignment(platform::TextAlignH::Right, platform::TextAlignV::Middle);
    UiElements::Stretch(rating.GetNode());
    rating.GetNode().SetOffsetMax({-12, 0});
    return view;
}

// Relies on the structure made by Scroll, where the scroll view sits on the content's direct
// parent. Gives null when the rows are gone or have no parent.
platform::ui2d::ScrollView* RankedSectionView::RowsScroll() const {
    Node* content = rows.Get();
    Node* viewport = content ? content->Parent() : nullptr;
    return viewport ? viewport->GetComponent<platform::ui2d::ScrollView>() : nullptr;
}

// The index is clamped to the two tabs. The new tab starts at its top, since an offset from the
// other table would mean nothing here.
void RankedSectionView::Select(int tab) {
    selected = std::clamp(tab, 0, 1);
    RenderRows(false);
}

// Clears the column and lays it out again from top to bottom, with y as the running distance from
// the top; each block adds its own height and gap to it. With retainOffset the reader's place is
// kept, as when a page is added below; otherwise the column returns to the top.
void RankedSectionView::RenderRows(bool retainOffset) {
    Node* content = rows.Get();
    if (!content) return;
    // 1. The scroll position, then a clean column.
    platform::ui2d::ScrollView* scroll = RowsScroll();
    // Read before the children are removed, because the column is emptied and resized below.
    const float offset = scroll ? scroll->Position() : 0;
    // Going backwards keeps the remaining indices right whether a child leaves the list at once or
    // later. Switching it off first hides the old row even if its destruction is delayed.
    for (int i = content->ChildCount() - 1; i >= 0; --i) {
        Node& child = content->Child(i);
        child.SetActive(false);
        child.Destroy();
    }
    float y = 0;
    // 2. The most recent ranked opponent.
    if (own.recentOpponent && own.recentOpponent->entry) {
        Label(*content, "Recent opponent heading",
              L::T(own.recentOpponent->qualified ? "ranking.recent_season" : "ranking.recent_provisional"), 0,
              0, 1, 44, 16, UiRole::Ink, 600, false, 0);
        float at = 46;
        // AddRow advances a separate cursor here; y is then set to the same end plus a gap of 12.
        AddRow(*own.recentOpponent->entry, "Recent opponent", at);
        y = 46 + RowHeight + 12;
    }
    // 3. The table's title.
    const bool provisionalTab = selected == 1;
    Label(*content, "Season table title",
          L::T(provisionalTab ? "ranking.provisional_detail" : "ranking.top100"), 0, y, 1, 62, 16,
          UiRole::Muted, 400, false, 0);
    y += 66;
    // 4. The tab's entries and error.
    static const std::vector<MetaRankingEntry> none;
    // Loaded and empty are different cases: an empty table gets a plain message, while one that
    // did not load gets its error and a retry button.
    const bool loaded = provisionalTab ? provisional.Loaded() : leaders.has_value();
    const std::vector<MetaRankingEntry>& entries =
        provisionalTab ? provisional.Entries() : (leaders ? *leaders : none);
    const UiText& error = provisionalTab ? provisional.Error() : tableError;
    if (loaded) {
        // 5. The rows, the neighbours when some are not listed, and further pages.
        if (entries.empty()) {
            Label(*content, "Table empty",
                  L::T(provisionalTab ? "ranking.provisional_empty" : "ranking.empty"), 0, y, 1, 100, 16,
                  UiRole::Muted, 400, false, 0);
            y += 104;
        }
        // AddRow takes y by reference and moves it down by one row height for each entry.
        for (const auto& entry : entries) AddRow(entry, "Player " + entry.accountId.value_or(""), y);
        const auto& neighbours = provisionalTab ? own.provisionalNeighbors : own.neighbors;
        // The loop dereferences the neighbours, so ShowsNeighbours must give false when there are
        // none.
        if (RankedTables::ShowsNeighbours(entries, neighbours)) {
            y += 12;
            Label(*content, "Own neighbors", L::T("ranking.neighbors"), 0, y, 1, 44, 16, UiRole::Ink, 600,
                  false, 0);
            y += 48;
            for (const auto& entry : *neighbours)
                AddRow(entry, "Neighbor " + entry.accountId.value_or(""), y);
        }
        // Only the provisional table is paged, and the button needs both a further page and a
        // loader to fetch it.
        if (provisionalTab && provisional.HasMore() && more) {
            platform::ui2d::Handle<RankedSectionView> self(this);
            UiText text = L::T("ranking.more");
            std::function<void()> pressed = [self] {
                if (RankedSectionView* v = self.Get()) v->LoadMore();
            };
            // Rows already loaded stay visible above the error. The button then runs the caller's
            // retry in place of LoadMore; with LadderScreen that loads the whole section again.
            if (error) {
                Label(*content, "More ranking error", error, 0, y, 1, 80, 16, UiRole::Muted, 400, false, 0);
                y += 84;
                text = L::T("common.retry");
                pressed = [callback = retry] {
                    if (callback) callback();
                };
            }
            // Checked after the error, so the loading text wins when both apply. The button is
            // then disabled as well, so it cannot be pressed again during the request.
            if (provisional.Loading()) text = L::T("ranking.loading");
            TextAction& button =
                TableAction(*content, "More provisional players", text, std::move(pressed), y, 0);
            if (provisional.Loading()) button.SetInputEnabled(false);
            // The button is 72 high, and 4 more units separate it from whatever follows.
            y += 76;
        }
    } else {
        // 6. The table did not load.
        Label(*content, "Table error", error ? error : L::T("section.load_failed"), 0, y, 1, 80, 16,
              UiRole::Muted, 400, false, 0);
        y += 84;
        TableAction(
            *content, "Table retry", L::T("common.retry"),
            [callback = retry] {
                if (callback) callback();
            },
            y, 220);
        y += 76;
    }
    // 7. The column's height and its scroll position.
    content->SetSizeDelta({content->SizeDelta().x, y});
    if (scroll) scroll->SetPosition(retainOffset ? offset : 0);
}

void RankedSectionView::LoadMore() {
    // 1-3. One page at a time, after the highest place held.
    int after = 0;
    // BeginMore fills in the place to continue from and refuses by returning false. The loader is
    // tested first, so no page is begun that nobody would fetch.
    if (!more || !provisional.BeginMore(after)) return;
    // Drawn before the request is sent, so the button shows the loading state. If the loader
    // answers at once, its own redraw still comes last.
    RenderRows(true);
    platform::ui2d::Handle<RankedSectionView> self(this);
    more(after, [self](std::optional<std::vector<MetaRankingEntry>> page, UiText error) {
        // 4. A view that is gone takes nothing.
        RankedSectionView* view = self.Get();
        if (!view) return;
        // Completes the page that BeginMore started. A failure arrives here too, as nullopt with
        // an error, and the redraw then offers a retry while keeping the scroll position.
        view->provisional.Complete(page, std::move(error));
        view->RenderRows(true);
    });
}

void RankedSectionView::AddRow(const MetaRankingEntry& entry, const std::string& name, float& y) {
    Node* content = rows.Get();
    if (!content) return;
    // The first test keeps a view without an account id from marking any row as the player's own.
    // An entry that has no id never matches, because an empty optional is not equal to a string.
    const bool own = !accountId.empty() && entry.accountId == accountId;
    Row(*content, name, entry.place, PlayerLabel(entry.displayName), entry.rating, y, own, entry.appearance);
    y += RowHeight;
}

Node& RankedSectionView::Row(Node& parent, const std::string& name, int place, const UiText& player,
                             int score, float y, bool own, const std::optional<MetaAppearance>& appearance) {
    Node& row = UiElements::Rect(name, parent);
    TopStrip(row, y, RowHeight);
    const std::string placeText = Digits(place);
    // The column grows with the number of digits but is at least 42 wide: place 7 needs 19.5 and
    // gets 42, while place 1000 gets 4 * 11.5 + 8 = 54.
    const float placeWidth = std::max(42.0f, static_cast<float>(placeText.size()) * 11.5f + 8);
    auto& placeLabel =
        Label(row, "Place", L::Raw(placeText), 0, 0, 0, RowHeight, 16, UiRole::Muted, 600, true, placeWidth);
    // Overrides the top alignment that Label sets, so the place is centred in the row like the
    // name and the score.
    placeLabel.SetAlignment(platform::TextAlignH::Left, platform::TextAlignV::Middle);
    if (appearance) {
        auto& avatar = CosmeticArtwork::Place(row, "Player avatar",
                                              CosmeticArtwork::Avatar(appearance->avatarId.value_or("")));
        UiElements::Box(avatar.GetNode(), placeWidth + 2, 7, 30, 30);
    }
    auto& nameLabel = UiElements::Label(row, "Player name", player, 18, own ? UiRole::Accent : UiRole::Ink,
                                        500, false, true);
    nameLabel.SetRichText(false);
    nameLabel.SetWrap(false);
    nameLabel.SetOverflow(platform::TextOverflow::Ellipsis);
    UiElements::Stretch(nameLabel.GetNode());
    // The avatar ends at placeWidth + 32, so the name follows 8 units later. A row without an
    // avatar keeps the same inset, which keeps names in line for places of equal width.
    nameLabel.GetNode().SetOffsetMin({placeWidth + 40, 0});
    nameLabel.GetNode().SetOffsetMax({-72, 0});
    auto& scoreLabel =
        UiElements::Label(row, "Score", L::Raw(Digits(score)), 17, UiRole::Ink, 600, true, true);
    scoreLabel.SetRichText(false);
    scoreLabel.SetAlignment(platform::TextAlignH::Right, platform::TextAlignV::Middle);
    UiElements::Stretch(scoreLabel.GetNode());
    Hairline& divider = UiElements::Shape<Hairline>(row, "Divider", UiRole::Ink);
    divider.BindOver(UiRole::Ink, 0.13f);
    Node& line = divider.GetNode();
    line.SetAnchors({0, 0}, {1, 0});
    line.SetPivot({0.5f, 0});
    line.SetSizeDelta({0, 1});
    line.SetAnchoredPosition({0, 0});
    return row;
}

// A positive fixedWidth places a box of that size at x and y and ignores widthFraction. Otherwise
// the label runs from x to the given fraction of the parent's width, so 1 reaches the right edge
// and follows it when the parent is resized.
LocalizedTextLabel& RankedSectionView::Label(Node& parent, const std::string& name, const UiText& text,
                                             float x, float y, float widthFraction, float height, float size,
                                             UiRole role, int weight, bool heading, float fixedWidth) {
    auto& label = UiElements::Label(parent, name, text, size, role, weight, heading, true);
    label.SetRichText(false);
    label.SetWrap(true);
    label.SetAlignment(platform::TextAlignH::Left, platform::TextAlignV::Top);
    Node& node = label.GetNode();
    if (fixedWidth > 0) {
        UiElements::Box(node, x, y, fixedWidth, height);
    } else {
        node.SetAnchors({0, 1}, {widthFraction, 1});
        node.SetPivot({0, 1});
        node.SetOffsetMin({x, -(y + height)});
        node.SetOffsetMax({0, -y});
    }
    return label;
}

// Makes a viewport that fills the parent and clips, with the content as its direct child, and
// returns the content. Callers add their elements to it and are responsible for its height, which
// decides how far it can scroll.
Node& RankedSectionView::Scroll(Node& parent, const std::string& name, float height) {
    Node& viewport = UiElements::Rect(name + " viewport", parent);
    UiElements::Stretch(viewport);
    auto& touch = viewport.AddComponent<TouchSurface>();
    touch.MinimumTarget = false;
    viewport.AddComponent<platform::ui2d::RectClip>();
    Node& content = UiElements::Rect(name + " content", viewport);
    content.SetAnchors({0, 1}, {1, 1});
    // With its top edge as the pivot, the content grows downwards when its height is changed and
    // its first row stays put.
    content.SetPivot({0.5f, 1});
    content.SetSizeDelta({0, height});
    content.SetAnchoredPosition({0, 0});
    auto& view = viewport.AddComponent<platform::ui2d::ScrollView>();
    view.SetContent(&content);
    view.SetViewport(&viewport);
    view.WheelStep = 32;
    DemandRendering::ObserveScroll(view);
    return content;
}

// The sides are fractions of the parent's width while the height is fixed at 60: y 354 puts the
// action between 354 and 414 below the top.
void RankedSectionView::PlaceAction(Node& rect, float left, float right, float y) {
    rect.SetAnchors({left, 1}, {right, 1});
    rect.SetPivot({0.5f, 1});
    rect.SetOffsetMin({0, -(y + 60)});
    rect.SetOffsetMax({0, -y});
}

}  // namespace velmo
