// The "Ladder" section and the season guide: the player's season summary, the season table and the
// provisional table, read from the ranking routes and shown by RankedSectionView.
#include "screens/ranked/ladder_screen.h"

#include "localisation/l.h"
#include "platform/core/clock.h"
#include "platform/ui2d/scroll_view.h"
#include "screens/ranked/ranked_section_view.h"
#include "screens/ranked/ranked_tables.h"
#include "screens/ranked/season_screens.h"
#include "sessions/online_match_controller.h"
#include "shell/match_host.h"
#include "shell/meta_get.h"
#include "shell/navigator.h"
#include "shell/section_page.h"
#include "shell/section_shell.h"
#include "shell/shell_services.h"
#include "ui/ui_elements.h"

namespace velmo {

// The members bind to the objects the context refers to, so those services must outlive this
// screen.
LadderScreen::LadderScreen(ScreenContext context)
    : services(context.Services), matchHost(context.Match), sectionPage(context.Section), nav(context.Nav) {}

// Also serves as the retry action, the view's reload and the way back from the season guide; each
// call opens the section anew and repeats the whole chain of requests.
void LadderScreen::ShowRankedOverview() {
    const SectionPage::Page page =
        sectionPage.OpenSection(ScreenId::Ladder, L::T("section.rating"), {}, true, "ranking.loading");
    services.StartRoutine(LoadRanked(page));
}

void LadderScreen::ShowLadder() {
    ShowRankedOverview();
}

// The requests run one after another, and each wait is followed by a check of the page, because
// the player may have moved on meanwhile. Only the player's own ranking is required: if a table
// fails, the view is still built and shows that table's error in its tab.
platform::Routine LadderScreen::LoadRanked(SectionPage::Page page) {
    // 1. The account.
    bool ready = false;
    // The callbacks write to locals by reference; these live in the coroutine's frame, which stays
    // in place while it is suspended. The flag starts false, so a session that never reports
    // success ends the load.
    co_await sectionPage.MetaSession(page, [&ready](bool ok) { ready = ok; });
    if (!ready || !page.Alive()) co_return;
    // 2. The player's ranking.
    std::optional<MetaRanking> own;
    UiText error;
    co_await sectionPage.MetaGet<MetaRanking>(
        "/ranking/me",
        [&own, &error](std::optional<MetaRanking> value, UiText failure) {
            own = std::move(value);
            error = std::move(failure);
        },
        false);
    if (!page.Alive()) co_return;
    if (!own) {
        sectionPage.MetaClear();
        // Trying again starts from the account step, not just from the request that failed.
        sectionPage.MetaFailure(error, [this] { ShowRankedOverview(); });
        co_return;
    }
    // 3. The season table.
    std::optional<MetaRankingList> leaders;
    UiText leadersError;
    co_await sectionPage.MetaGet<MetaRankingList>(
        "/leaderboard",
        [&leaders, &leadersError](std::optional<MetaRankingList> value, UiText failure) {
            leaders = std::move(value);
            leadersError = std::move(failure);
        },
        true);
    if (!page.Alive()) co_return;
    // 4. The first provisional page.
    std::optional<MetaRankingList> provisional;
    UiText provisionalError;
    // The path needs the season from the player's ranking, so this request cannot come before the
    // check of own above.
    co_await sectionPage.MetaGet<MetaRankingList>(
        RankedTables::ProvisionalPath(own->seasonId),
        [&provisional, &provisionalError](std::optional<MetaRankingList> value, UiText failure) {
            provisional = std::move(value);
            provisionalError = std::move(failure);
        },
        true);
    if (!page.Alive()) co_return;

    // 5. The view.
    sectionPage.MetaClear();
    // The page's own scroll area is switched off because the view is built straight on the shell's
    // content and brings separate scroll areas for the summary and the rows.
    if (auto* scroll = sectionPage.MetaScroll()) scroll->GetNode().SetActive(false);
    SectionShell* shell = sectionPage.Shell();
    if (!shell || !shell->Content()) co_return;
    const VelmoApiClient* client = services.Api().Get();
    // The conditional yields a temporary optional, and binding it to a const reference keeps it
    // alive until the routine ends.
    const auto& account = client ? client->Account() : std::nullopt;
    const bool linked = client && client->IsLinked();
    const OnlineMatchController* session = matchHost.Online().Get();
    const bool unfinished = session && session->HasMatch() && !session->IsFinished();
    const std::int64_t season = own->seasonId;
    // A table that did not come is passed as nullopt, which the view tells apart from an empty
    // list. The guide's callback copies the ranking, since own disappears with this routine while
    // the button remains.
    RankedSectionView::Build(
        *shell, *own, leaders ? leaders->items : std::nullopt,
        provisional ? provisional->items : std::nullopt, account ? account->id.value_or("") : "",
        account ? account->displayName : WireText(), linked, RankedTables::PlayLabel(linked, unfinished),
        [this] { nav.StartRanked(); }, [this, ranking = *own] { ShowSeasonGuide(ranking); },
        [this] { ShowRankedOverview(); }, leadersError, provisionalError,
        [this, page, season](int after, RankedSectionView::PageCompletion completion) {
            services.StartRoutine(LoadProvisionalPage(page, season, after, std::move(completion)));
        },
        services.Clock() ? services.Clock()->UtcNowUnixMs() : 0);
}

// The page and the completion are taken by value, so they survive the suspension in the
// coroutine's frame. A failed request passes nullopt with its error; when the page is gone the
// completion is not called at all.
platform::Routine LadderScreen::LoadProvisionalPage(
    SectionPage::Page page, std::int64_t season, int after,
    std::function<void(std::optional<std::vector<MetaRankingEntry>>, UiText)> completion) {
    std::optional<MetaRankingList> loaded;
    UiText error;
    co_await sectionPage.MetaGet<MetaRankingList>(
        RankedTables::ProvisionalPath(season, after),
        [&loaded, &error](std::optional<MetaRankingList> value, UiText failure) {
            loaded = std::move(value);
            error = std::move(failure);
        },
        true);
    if (!page.Alive() || !completion) co_return;
    completion(loaded ? loaded->items : std::nullopt, std::move(error));
}

// The reference is read only during the call; nothing built here keeps it.
void LadderScreen::ShowSeasonGuide(const MetaRanking& own) {
    sectionPage.BeginMeta(
        ScreenId::SeasonGuide, L::T("section.season.guide"), [this] { ShowRankedOverview(); }, false);
    // The paragraphs take the height of their text: a fixed height made for a narrow column left wide
    // empty bands between them in a wide one.
    auto& body = sectionPage.MetaText(L::T("section.season.guide_body"), 0, false);
    UiElements::TextTint(body, UiRole::Ink, 1);
    sectionPage.MetaText(L::T("ranking.provisional.guide"), 0, false);
    sectionPage.MetaText(L::T("ranking.opponents.guide"), 0, false);
    sectionPage.MetaText(L::T("ranking.season_dates", own.seasonId, L::Date(own.endsAt.value_or(""))), 0,
                         false);
    for (const auto& [league, band] : RankedTables::LeagueBands())
        sectionPage.MetaText(L::T("ranking.league_tile", sectionPage.LeagueName(league), L::Raw(band)), 48,
                             true);
    // The pointer is read when the button is pressed, so SetSeasons must have been called by then.
    sectionPage.MetaButton(
        L::T("profile.season_awards"), [this] { seasons->ShowSeasonAwards(); }, false);
}

}  // namespace velmo
