// The "Ladder" section and the season guide: the player's season summary, the season table and the
// provisional table, read from the ranking routes. The two-column ranked view is still to come;
// until then the section lists the same texts and tables as rows of the section frame.
#include "localisation/l.h"
#include "platform/core/clock.h"
#include "screens/ranked_tables.h"
#include "shell/velmo_app.h"
#include "ui/ui_elements.h"

namespace velmo {

using platform::ui2d::Node;

namespace {

void RankingRow(VelmoApp& app, const std::string& name, const MetaRankingEntry& entry, bool own) {
    Node& row = app.MetaRow(name, 45);
    app.MetaDivider(row);
    Node& player = UiElements::Rect("Player name", row);
    UiElements::Stretch(player);
    player.SetOffsetMin({12, 0});
    player.SetOffsetMax({-72, 0});
    app.SectionLabel(
        L::T("ranking.player_row", entry.place, RankedTables::PlayerLabel(entry.displayName), L::Raw("")),
        player, 18, own ? UiRole::Accent : UiRole::Ink, false, 3);
    Node& score = UiElements::Rect("Score", row);
    UiElements::Stretch(score);
    app.SectionLabel(L::Raw(std::to_string(entry.rating)), score, 17, UiRole::Ink, true, 5);
}

}  // namespace

void VelmoApp::ShowRankedOverview() {
    const int generation = BeginMeta("Ladder", L::T("section.rating"), {}, true);
    MetaText(L::T("ranking.loading"), 64, false);
    StartRoutine(LoadRanked(generation));
}

platform::Routine VelmoApp::LoadRanked(int generation) {
    bool ready = false;
    co_await MetaSession(generation, [&ready](bool ok) { ready = ok; });
    if (!ready || !MetaAlive(generation)) co_return;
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
    if (!own) {
        MetaClear();
        MetaFailure(error, [this] { ShowRankedOverview(); });
        co_return;
    }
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
    auto provisional = std::make_shared<ProvisionalTable>();
    {
        std::optional<MetaRankingList> page;
        UiText pageError;
        co_await MetaGet<MetaRankingList>(
            RankedTables::ProvisionalPath(own->seasonId),
            [&page, &pageError](std::optional<MetaRankingList> value, UiText failure) {
                page = std::move(value);
                pageError = std::move(failure);
            },
            true);
        if (!MetaAlive(generation)) co_return;
        provisional->First(page ? page->items : std::nullopt, pageError);
    }

    const VelmoApiClient* client = api.Get();
    const std::string account = client && client->Account() ? client->Account()->id.value_or("") : "";
    const WireText displayName = client && client->Account() ? client->Account()->displayName : WireText();
    const bool linked = client && client->IsLinked();
    MetaClear();
    MetaText(L::Raw(std::to_string(own->rating)), 92, true);
    MetaText(RankedTables::StatusLine(*own, platform.Clock ? platform.Clock->UtcNowUnixMs() : 0), 44, false);
    if (RankedTables::ShowsLeagueEmblem(*own)) MetaText(LeagueName(own->league.value_or("")), 44, true);
    MetaText(RankedTables::CalibrationText(*own), 44, false);
    MetaText(L::T("section.season.qualification"), 28, true);
    MetaText(L::T("section.season.requirement"), 42, false);
    MetaText(RankedTables::SeasonGamesText(*own), 30, true);
    MetaText(RankedTables::OpponentsText(*own), 30, true);
    MetaText(RankedTables::OwnPlaceText(*own, displayName, linked), 44, true);
    MetaButton(
        L::T("section.season.guide"), [this, ranking = *own] { ShowSeasonGuide(ranking); }, false);

    const bool seasonTab = RankedTables::InitialTab(*own) == 0;
    MetaText(L::T(seasonTab ? "ranking.top100" : "ranking.provisional_detail"), 62, false);
    const std::vector<MetaRankingEntry> empty;
    const bool loaded = seasonTab ? leaders && leaders->items : provisional->Loaded();
    const auto& entries = seasonTab ? (loaded ? *leaders->items : empty) : provisional->Entries();
    if (!loaded) {
        MetaFailure(seasonTab ? leadersError : provisional->Error(), [this] { ShowRankedOverview(); });
        co_return;
    }
    if (entries.empty())
        MetaText(L::T(seasonTab ? "ranking.empty" : "ranking.provisional_empty"), 100, false);
    for (const auto& entry : entries)
        RankingRow(*this, "Player " + entry.accountId.value_or(""), entry, entry.accountId == account);
    const auto& neighbours = seasonTab ? own->neighbors : own->provisionalNeighbors;
    if (RankedTables::ShowsNeighbours(entries, neighbours)) {
        MetaText(L::T("ranking.neighbors"), 44, true);
        for (const auto& entry : *neighbours)
            RankingRow(*this, "Neighbor " + entry.accountId.value_or(""), entry, entry.accountId == account);
    }
}

void VelmoApp::ShowSeasonGuide(const MetaRanking& own) {
    BeginMeta(
        "SeasonGuide", L::T("section.season.guide"), [this] { ShowRankedOverview(); }, false);
    MetaText(L::T("section.season.guide_body"), 64, false);
    MetaText(L::T("ranking.provisional.guide"), 114, false);
    MetaText(L::T("ranking.opponents.guide"), 158, false);
    MetaText(L::T("ranking.season_dates", own.seasonId, L::Date(own.endsAt.value_or(""))), 76, false);
    for (const auto& [league, band] : RankedTables::LeagueBands())
        MetaText(L::T("ranking.league_tile", LeagueName(league), L::Raw(band)), 48, true);
    MetaButton(
        L::T("profile.season_awards"), [this] { ShowSeasonAwards(); }, false);
}

}  // namespace velmo
