// The "Ladder" section and the season guide: the player's season summary, the season table and the
// provisional table, read from the ranking routes and shown by RankedSectionView.
#include "localisation/l.h"
#include "platform/core/clock.h"
#include "platform/ui2d/scroll_view.h"
#include "screens/ranked_section_view.h"
#include "screens/ranked_tables.h"
#include "sessions/online_match_controller.h"
#include "shell/section_shell.h"
#include "shell/velmo_app.h"
#include "ui/ui_elements.h"

namespace velmo {

// The generation returned by OpenSection ties the load to this opening of the section. LoadRanked
// tests it after each wait, so a late answer cannot draw over a page opened since.
void VelmoApp::ShowRankedOverview() {
    const int generation = OpenSection(ScreenId::Ladder, L::T("section.rating"), {}, true, "ranking.loading");
    StartRoutine(LoadRanked(generation));
}

void VelmoApp::ShowLadder() {
    ShowRankedOverview();
}

// The requests run one after another. The player's own ranking is required, while either table may
// fail and the view is still built with that table's error.
platform::Routine VelmoApp::LoadRanked(int generation) {
    // 1. The account.
    bool ready = false;
    // Capturing locals by reference works here because they live in the coroutine's frame, which
    // stays in place while the routine is suspended.
    co_await MetaSession(generation, [&ready](bool ok) { ready = ok; });
    if (!ready || !MetaAlive(generation)) co_return;
    // 2. The player's ranking.
    std::optional<MetaRanking> own;
    UiText error;
    co_await MetaGet<MetaRanking>(
        "/ranking/me",
        [&own, &error](std::optional<MetaRanking> value, UiText failure) {
            own = std::move(value);
            error = std::move(failure);
        },
        false);
    if (!MetaAlive(generation)) co_return;
    // Without the player's ranking there is no season id for the provisional request, so loading
    // stops here. The retry opens the whole section again and gets a new generation.
    if (!own) {
        MetaClear();
        MetaFailure(error, [this] { ShowRankedOverview(); });
        co_return;
    }
    // 3. The season table.
    std::optional<MetaRankingList> leaders;
    UiText leadersError;
    co_await MetaGet<MetaRankingList>(
        "/leaderboard",
        [&leaders, &leadersError](std::optional<MetaRankingList> value, UiText failure) {
            leaders = std::move(value);
            leadersError = std::move(failure);
        },
        true);
    if (!MetaAlive(generation)) co_return;
    // 4. The first provisional page.
    std::optional<MetaRankingList> provisional;
    UiText provisionalError;
    // The path needs the season id from the first answer, which fixes the order of these requests.
    co_await MetaGet<MetaRankingList>(
        RankedTables::ProvisionalPath(own->seasonId),
        [&provisional, &provisionalError](std::optional<MetaRankingList> value, UiText failure) {
            provisional = std::move(value);
            provisionalError = std::move(failure);
        },
        true);
    if (!MetaAlive(generation)) co_return;

    // 5. The view.
    MetaClear();
    // The view is built on the section shell itself, so the section's ordinary scrolling list is
    // hidden first.
    if (auto* scroll = metaScroll.Get()) scroll->GetNode().SetActive(false);
    SectionShell* shell = sectionShell.Get();
    if (!shell || !shell->Content()) co_return;
    const VelmoApiClient* client = api.Get();
    // The conditional yields a temporary optional, and binding it to a const reference keeps it
    // alive to the end of the routine.
    const auto& account = client ? client->Account() : std::nullopt;
    const bool linked = client && client->IsLinked();
    const OnlineMatchController* session = online.Get();
    // Only a match that exists and is not finished counts; together with the linked state it
    // chooses the play button's text.
    const bool unfinished = session && session->HasMatch() && !session->IsFinished();
    const std::int64_t season = own->seasonId;
    // A table that failed is passed as an empty optional beside its own error, so the two failures
    // stay separate. The callbacks copy the ranking, the generation and the season because they
    // are used after this routine has ended.
    RankedSectionView::Build(
        *shell, *own, leaders ? leaders->items : std::nullopt,
        provisional ? provisional->items : std::nullopt, account ? account->id.value_or("") : "",
        account ? account->displayName : WireText(), linked, RankedTables::PlayLabel(linked, unfinished),
        [this] { Nav().StartRanked(); }, [this, ranking = *own] { ShowSeasonGuide(ranking); },
        [this] { ShowRankedOverview(); }, leadersError, provisionalError,
        [this, generation, season](int after, RankedSectionView::PageCompletion completion) {
            StartRoutine(LoadProvisionalPage(generation, season, after, std::move(completion)));
        },
        platform.Clock ? platform.Clock->UtcNowUnixMs() : 0);
}

// Fetches a further provisional page for a view already on screen. The completion is taken by
// value, since a reference could dangle once the routine is suspended.
platform::Routine VelmoApp::LoadProvisionalPage(
    int generation, std::int64_t season, int after,
    std::function<void(std::optional<std::vector<MetaRankingEntry>>, UiText)> completion) {
    std::optional<MetaRankingList> page;
    UiText error;
    co_await MetaGet<MetaRankingList>(
        RankedTables::ProvisionalPath(season, after),
        [&page, &error](std::optional<MetaRankingList> value, UiText failure) {
            page = std::move(value);
            error = std::move(failure);
        },
        true);
    // If the section has changed, the completion is dropped without a call, because the view
    // waiting for the page belongs to the earlier generation.
    if (!MetaAlive(generation) || !completion) co_return;
    // A failed request gives an empty optional with its error. An answer without items also gives
    // an empty optional.
    completion(page ? page->items : std::nullopt, std::move(error));
}

// Drawn from the ranking already loaded, with no request of its own. Back loads the overview
// afresh.
void VelmoApp::ShowSeasonGuide(const MetaRanking& own) {
    BeginMeta(
        ScreenId::SeasonGuide, L::T("section.season.guide"), [this] { ShowRankedOverview(); }, false);
    auto& body = MetaText(L::T("section.season.guide_body"), 64, false);
    UiElements::TextTint(body, UiRole::Ink, 1);
    MetaText(L::T("ranking.provisional.guide"), 114, false);
    MetaText(L::T("ranking.opponents.guide"), 158, false);
    MetaText(L::T("ranking.season_dates", own.seasonId, L::Date(own.endsAt.value_or(""))), 76, false);
    for (const auto& [league, band] : RankedTables::LeagueBands())
        MetaText(L::T("ranking.league_tile", LeagueName(league), L::Raw(band)), 48, true);
    MetaButton(
        L::T("profile.season_awards"), [this] { ShowSeasonAwards(); }, false);
}

}  // namespace velmo
