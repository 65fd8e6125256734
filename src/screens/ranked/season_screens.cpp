// The season screens: the player's awards, the reward art of coming seasons and a closed season's
// final table, each rebuilt from its read whenever it opens.
#include "screens/ranked/season_screens.h"

#include "localisation/l.h"
#include "screens/ranked/ladder_screen.h"
#include "screens/ranked/ranked_tables.h"
#include "screens/ranked/season_texts.h"
#include "services/season_records.h"
#include "shell/look_keeper.h"
#include "shell/look_operations.h"
#include "shell/meta_get.h"
#include "shell/navigator.h"
#include "shell/section_page.h"
#include "shell/shell_services.h"
#include "ui/cosmetic_artwork.h"
#include "ui/ui_control.h"
#include "ui/ui_elements.h"

namespace velmo {

using platform::ui2d::Node;

namespace {

// A button row of the section renamed, with its control, to the given object name.
void NameRow(UiControl& control, const std::string& name) {
    // The control and the row that holds it get the same name, so either node can be found by it;
    // a control without a parent is named alone.
    control.GetNode().SetName(name);
    if (Node* row = control.GetNode().Parent()) row->SetName(name);
}

// The award artwork of an edition and league, filling a box of the row.
void RewardArt(Node& row, const std::string& boxName, const std::string& artName, float x, float y,
               float width, float height, const WireText& edition, const WireText& league) {
    Node& box = UiElements::Rect(boxName, row);
    UiElements::Box(box, x, y, width, height);
    // An absent edition or league goes to the artwork lookup as an empty string, so callers may
    // pass reply fields unchecked.
    auto& art = CosmeticArtwork::Place(box, artName,
                                       CosmeticArtwork::Award(edition.value_or(""), league.value_or("")));
    UiElements::Stretch(art.GetNode());
}

}  // namespace

// Only references are kept, so the services and `look` must outlive this object. `ladder` stays
// null here: SetLadder has to run before the empty awards page can lead back to the ladder.
SeasonScreens::SeasonScreens(ScreenContext context, LookOperations& look)
    : services(context.Services),
      lookKeeper(context.Looks),
      sectionPage(context.Section),
      nav(context.Nav),
      look(look) {}

UiText SeasonScreens::AwardStatus(const SeasonAwardReply& award) {
    return SeasonTexts::AwardStatus(award);
}

// Opens the page first and hands it to the routine, which uses it to tell whether its reply is
// still wanted. Refresh and the retry after a failure call this again, so each starts over with a
// new page and a new read.
void SeasonScreens::ShowSeasonAwards() {
    const SectionPage::Page page = sectionPage.OpenSection(
        ScreenId::SeasonAwards, L::T("season.title"), [this] { nav.ShowProfile(); }, true, "season.loading");
    services.StartRoutine(LoadSeasonAwards(page));
}

platform::Routine SeasonScreens::LoadSeasonAwards(SectionPage::Page page) {
    // `ready` starts false, so a session callback that reports failure, or is not called, ends the
    // routine here. The page is tested as well because the player may have left during the wait.
    bool ready = false;
    co_await sectionPage.MetaSession(page, [&ready](bool ok) { ready = ok; });
    if (!ready || !page.Alive()) co_return;
    const VelmoApiClient* client = services.Api().Get();
    // The account id is copied before the read, so it can be compared afterwards with whoever is
    // signed in by then.
    const WireText account = client && client->Account() ? client->Account()->id : WireText();
    std::optional<SeasonAwardList> list;
    UiText error;
    // The callback writes into locals of this coroutine's frame, which stays in place while the
    // await is suspended; that is what makes capturing them by reference valid.
    co_await sectionPage.MetaGet<SeasonAwardList>(
        SeasonTexts::AwardsPath,
        [&list, &error](std::optional<SeasonAwardList> value, UiText failure) {
            list = std::move(value);
            error = std::move(failure);
        },
        true);
    // The client is fetched again since the pointer taken before the await may be out of date. If
    // the account was signed out or changed meanwhile, the reply belongs to someone else and must
    // reach neither the page nor the collection.
    client = services.Api().Get();
    if (!page.Alive() || !client || !client->Account() || client->Account()->id != account) co_return;
    sectionPage.MetaClear();
    // A reply without an `items` list is treated like a failed read; an empty list is a valid
    // answer and is handled further down.
    if (!list || !list->items) {
        sectionPage.MetaFailure(error, [this] { ShowSeasonAwards(); });
        co_return;
    }
    // Runs before the empty check, so a player without awards also replaces what the collection
    // held.
    lookKeeper.SetCollectionAwards(*list->items);
    NameRow(sectionPage.MetaButton(
                L::T("cosmetics.next_season"), [this] { ShowSeasonArtPreview(); }, false),
            "Season reward preview");
    // With no awards the page ends after this text and the way to the current season; the
    // explanation and the refresh button below are left out.
    if (list->items->empty()) {
        sectionPage.MetaText(L::T("season.empty"), 64, false);
        sectionPage.MetaButton(
            L::T("season.current"), [this] { ladder->ShowRankedOverview(); }, true);
        co_return;
    }
    for (const auto& award : *list->items) {
        Node& row = sectionPage.MetaRow("Season award " + std::to_string(award.seasonId), 156);
        sectionPage.MetaDivider(row);
        RewardArt(row, "Season badge", "Season reward art", 16, 16, 112, 124, award.artEdition, award.league);
        Node& title = sectionPage.SectionInset("Award title", row, 148, 18, 10, 156 - 54);
        sectionPage.SectionLabel(
            L::T("season.badge_title", award.seasonId, sectionPage.LeagueName(award.league.value_or(""))),
            title, 20, UiRole::Ink, true, 3);
        Node& state =
            sectionPage.SectionInset("Award state " + award.status.value_or(""), row, 148, 18, 60, 12);
        sectionPage.SectionLabel(SeasonTexts::AwardStateLine(award), state, 16, UiRole::Muted, false, 3);
        // The button callbacks outlive this routine and its `list`, so they capture copies of the
        // season and cosmetic id rather than the `award` reference.
        const long season = static_cast<long>(award.seasonId);
        const std::string cosmeticId = award.cosmeticId.value_or("");
        // SeasonTexts decides which actions an award offers and in what order; this switch only
        // binds each kind to its callback. A new kind needs a case here, or its button would get
        // an empty callback.
        for (const auto& action : SeasonTexts::AwardActions(award)) {
            Callback run;
            switch (action.Kind) {
                case SeasonTexts::AwardActionKind::Results:
                    run = [this, season] { ShowSeasonResults(season); };
                    break;
                case SeasonTexts::AwardActionKind::Wear:
                    run = [this, cosmeticId] { look.EquipCosmetic(CosmeticSlot::Badge, cosmeticId); };
                    break;
                case SeasonTexts::AwardActionKind::Appeal:
                    run = [this] { nav.NewSupportTicket("appeal", "", "", Callback(), ""); };
                    break;
            }
            NameRow(sectionPage.MetaButton(action.Title, std::move(run), false), action.Name);
        }
    }
    sectionPage.MetaText(L::T("season.explanation"), 88, false);
    sectionPage.MetaButton(
        L::T("season.refresh_awards"), [this] { ShowSeasonAwards(); }, false);
}

// Unlike the awards and results, this page starts its read without waiting for a session first.
void SeasonScreens::ShowSeasonArtPreview() {
    const SectionPage::Page page = sectionPage.BeginMeta(
        ScreenId::SeasonArt, L::T("cosmetics.next_season"), [this] { ShowSeasonAwards(); }, false);
    services.StartRoutine(LoadSeasonArtPreview(page));
}

platform::Routine SeasonScreens::LoadSeasonArtPreview(SectionPage::Page page) {
    std::optional<SeasonArtList> list;
    UiText error;
    co_await sectionPage.MetaGet<SeasonArtList>(
        SeasonTexts::ArtPath,
        [&list, &error](std::optional<SeasonArtList> value, UiText failure) {
            list = std::move(value);
            error = std::move(failure);
        },
        true);
    // No account comparison is needed here, as the reply is only drawn on this page and not stored
    // under the player's collection.
    if (!page.Alive()) co_return;
    sectionPage.MetaClear();
    if (!list || !list->items) {
        sectionPage.MetaFailure(error, [this] { ShowSeasonArtPreview(); });
        co_return;
    }
    // No season announced yet: say so rather than leave the page blank above the explanation.
    if (list->items->empty()) sectionPage.MetaText(L::T("cosmetics.art_pending"), 64, false);
    for (const auto& art : *list->items) {
        sectionPage.MetaText(
            L::T("cosmetics.season_dates", art.seasonId, sectionPage.MetaDate(art.startsAt.value_or("")),
                 sectionPage.MetaDate(art.endsAt.value_or(""))),
            72, true);
        // A season whose edition is absent or empty gets the pending text and no league rows, so
        // the artwork below is requested only with a real edition.
        if (!SeasonTexts::ShowsLeagues(art)) {
            sectionPage.MetaText(SeasonTexts::EditionText(art), 64, false);
            continue;
        }
        sectionPage.MetaText(SeasonTexts::EditionText(art), 48, false);
        // Absent leagues become an empty list and add no rows. The loop itself keeps the copy from
        // `value_or` alive until it ends.
        for (const auto& league : art.leagues.value_or(std::vector<std::string>{})) {
            Node& row =
                sectionPage.MetaRow("Reward preview " + std::to_string(art.seasonId) + " " + league, 96);
            RewardArt(row, "Reward artwork box", "Reward artwork", 0, 4, 84, 84, art.artEdition, league);
            Node& name = sectionPage.SectionInset("League", row, 108, 12, 12, 12);
            sectionPage.SectionLabel(sectionPage.LeagueName(league), name, 20, UiRole::Ink, true, 3);
        }
    }
    sectionPage.MetaText(L::T("season.explanation"), 88, false);
}

void SeasonScreens::ShowSeasonResults(long season) {
    // The viewed season is set before the read begins, so it stays set even if the table then
    // fails to load.
    sectionPage.Back().SetViewedSeason(season);
    const SectionPage::Page page = sectionPage.OpenSection(
        ScreenId::SeasonResults, L::T("season.results_title", season), [this] { ShowSeasonAwards(); }, true,
        "season.results_loading");
    services.StartRoutine(LoadSeasonResults(season, page));
}

platform::Routine SeasonScreens::LoadSeasonResults(long season, SectionPage::Page page) {
    bool ready = false;
    co_await sectionPage.MetaSession(page, [&ready](bool ok) { ready = ok; });
    if (!ready || !page.Alive()) co_return;
    std::optional<ClosedSeasonReply> results;
    UiText error;
    co_await sectionPage.MetaGet<ClosedSeasonReply>(
        SeasonTexts::ResultsPath(season),
        [&results, &error](std::optional<ClosedSeasonReply> value, UiText failure) {
            results = std::move(value);
            error = std::move(failure);
        },
        false);
    if (!page.Alive()) co_return;
    sectionPage.MetaClear();
    // Missing `leaders` counts as a failure and offers a retry for the same season, while an empty
    // list is shown as a season without results.
    if (!results || !results->leaders) {
        sectionPage.MetaFailure(error, [this, season] { ShowSeasonResults(season); });
        co_return;
    }
    // OwnPlace gives a text only when `ownEntry` exists and has an account id, which is what
    // allows the dereference below. A player who is also among the leaders appears twice: here and
    // in the list.
    if (auto own = SeasonTexts::OwnPlace(*results)) {
        sectionPage.MetaText(*own, 56, true);
        SeasonResultRow(*results->ownEntry);
    } else {
        sectionPage.MetaText(L::T("season.no_place"), 68, false);
    }
    sectionPage.MetaText(SeasonTexts::ResultsState(*results), 56, false);
    // The explanation replaces this page, and going back from it runs ShowSeasonResults again,
    // which reads the table anew.
    sectionPage.MetaButton(
        L::T("section.season.results_about"),
        [this, season] {
            sectionPage.BeginMeta(
                ScreenId::SeasonResultInfo, L::T("section.season.results_about"),
                [this, season] { ShowSeasonResults(season); }, false);
            sectionPage.MetaNotice(L::T("season.results_hint"));
        },
        false);
    sectionPage.MetaText(L::T("season.top100"), 48, true);
    if (results->leaders->empty()) sectionPage.MetaText(L::T("season.no_results"), 68, false);
    for (const auto& entry : *results->leaders) SeasonResultRow(entry);
    sectionPage.MetaButton(
        L::T("season.refresh_results"), [this, season] { ShowSeasonResults(season); }, false);
    sectionPage.MetaButton(
        L::T("season.my_awards"), [this] { ShowSeasonAwards(); }, false);
}

// Draws one row, for the player's own entry as well as for the leaders. The signed-in account is
// looked up per row, so without one no row is marked as the viewer's.
void SeasonScreens::SeasonResultRow(const ClosedSeasonEntryReply& entry) {
    const VelmoApiClient* client = services.Api().Get();
    const std::optional<std::string> account =
        client && client->Account() ? client->Account()->id : std::nullopt;
    Node& row = sectionPage.MetaRow("Season player " + entry.accountId.value_or(""), 78);
    sectionPage.MetaDivider(row);
    Node& name = sectionPage.SectionInset("Season player name", row, 18, 200, 12, 12);
    sectionPage.SectionLabel(SeasonTexts::ResultRow(entry, account), name, 18, UiRole::Ink, false, 3);
    Node& rating = UiElements::Rect("Season rating", row);
    // Anchors and pivot share one corner, so the 150 by 54 box keeps its size and its distance
    // from that corner whatever the row's width.
    rating.SetAnchors({1, 1}, {1, 1});
    rating.SetPivot({1, 1});
    rating.SetSizeDelta({150, 54});
    rating.SetAnchoredPosition({-18, -12});
    sectionPage.SectionLabel(SeasonTexts::ResultRating(entry), rating, 17, UiRole::Ink, true, 5);
}

}  // namespace velmo
