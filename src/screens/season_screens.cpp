// The season screens: the player's awards, the reward art of coming seasons and a closed season's
// final table, each rebuilt from its read whenever it opens.
#include "localisation/l.h"
#include "screens/ranked_tables.h"
#include "screens/season_records.h"
#include "screens/season_texts.h"
#include "shell/velmo_app.h"
#include "ui/ui_control.h"
#include "ui/ui_elements.h"

namespace velmo {

using platform::ui2d::Node;

namespace {

// Stretches the new node over the whole parent and then pulls each edge in by its margin. The y
// axis runs upwards, so the lower offset takes left and bottom as they are, while right and top
// are negated to move the upper corner inwards.
Node& Inset(const std::string& name, Node& parent, float left, float right, float top, float bottom) {
    Node& rect = UiElements::Rect(name, parent);
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetOffsetMin({left, bottom});
    rect.SetOffsetMax({-right, -top});
    return rect;
}

}  // namespace

UiText VelmoApp::AwardStatus(const SeasonAwardReply& award) {
    return SeasonTexts::AwardStatus(award);
}

// Puts up the frame and a loading line at once, then leaves the rest to the routine. The
// generation from BeginMeta goes along so that the routine can tell, after each wait, whether this
// page is still the one it was started for.
void VelmoApp::ShowSeasonAwards() {
    const int generation = BeginMeta(
        "SeasonAwards", L::T("season.title"), [this] { ShowProfile(); }, true);
    MetaText(L::T("season.loading"), 64, false);
    StartRoutine(LoadSeasonAwards(generation));
}

// Waits first for the session and then for the awards. MetaAlive is asked again after each wait,
// because the player may have moved to another page while the routine was suspended.
platform::Routine VelmoApp::LoadSeasonAwards(int generation) {
    bool ready = false;
    co_await MetaSession(generation, [&ready](bool ok) { ready = ok; });
    if (!ready || !MetaAlive(generation)) co_return;
    const VelmoApiClient* client = api.Get();
    // The account is noted before the read and compared after it. Without this, awards read for
    // one account could be listed, and stored in collectionAwards, after another has signed in.
    const WireText account = client && client->Account() ? client->Account()->id : WireText();
    std::optional<SeasonAwardList> list;
    UiText error;
    co_await MetaGet<SeasonAwardList>(
        SeasonTexts::AwardsPath,
        [&list, &error](std::optional<SeasonAwardList> value, UiText failure) {
            list = std::move(value);
            error = std::move(failure);
        },
        true);
    // The client is fetched again since the pointer taken before the wait may be out of date by
    // now.
    client = api.Get();
    if (!MetaAlive(generation) || !client || !client->Account() || client->Account()->id != account)
        co_return;
    MetaClear();
    // A reply without a list counts as a failure and offers a retry. An empty list is a valid
    // answer and gets its own text further down.
    if (!list || !list->items) {
        MetaFailure(error, [this] { ShowSeasonAwards(); });
        co_return;
    }
    // Replaces the stored awards with this reply, whatever their status. It happens before the
    // empty check, so an account with no awards also clears what an earlier read left behind.
    collectionAwards.clear();
    for (const auto& award : *list->items)
        collectionAwards.push_back(std::make_shared<const SeasonAwardReply>(award));
    MetaButton(
        L::T("cosmetics.next_season"), [this] { ShowSeasonArtPreview(); }, false)
        .GetNode()
        .SetName("Season reward preview");
    if (list->items->empty()) {
        MetaText(L::T("season.empty"), 64, false);
        MetaButton(
            L::T("season.current"), [this] { ShowRankedOverview(); }, true);
        co_return;
    }
    for (const auto& award : *list->items) {
        Node& row = MetaRow("Season award " + std::to_string(award.seasonId), 156);
        MetaDivider(row);
        // The bottom margin of 156 - 54 = 102 ends the title 54 below the row's top. With 10 above
        // it, the title is 44 high, and the state line starts at 60, clear of it.
        Node& title = Inset("Award title", row, 148, 18, 10, 156 - 54);
        SectionLabel(L::T("season.badge_title", award.seasonId, LeagueName(award.league.value_or(""))), title,
                     20, UiRole::Ink, true, 3);
        Node& state = Inset("Award state " + award.status.value_or(""), row, 148, 18, 60, 12);
        SectionLabel(SeasonTexts::AwardStateLine(award), state, 16, UiRole::Muted, false, 3);
        // The button's callback takes the number by value: `award` refers into `list`, which is
        // gone once this routine ends, long before a tap.
        const long season = static_cast<long>(award.seasonId);
        MetaButton(
            L::T("season.results_title", award.seasonId), [this, season] { ShowSeasonResults(season); },
            false);
        // Wearing the badge and appealing join with the collection and support screens.
    }
    MetaText(L::T("season.explanation"), 88, false);
    MetaButton(
        L::T("season.refresh_awards"), [this] { ShowSeasonAwards(); }, false);
}

void VelmoApp::ShowSeasonArtPreview() {
    const int generation = BeginMeta(
        "SeasonArt", L::T("cosmetics.next_season"), [this] { ShowSeasonAwards(); }, false);
    StartRoutine(LoadSeasonArtPreview(generation));
}

// Unlike the awards and the results, this read is not preceded by MetaSession, and no account is
// compared afterwards; the page being alive is enough to show the answer.
platform::Routine VelmoApp::LoadSeasonArtPreview(int generation) {
    std::optional<SeasonArtList> list;
    UiText error;
    co_await MetaGet<SeasonArtList>(
        SeasonTexts::ArtPath,
        [&list, &error](std::optional<SeasonArtList> value, UiText failure) {
            list = std::move(value);
            error = std::move(failure);
        },
        true);
    if (!MetaAlive(generation)) co_return;
    MetaClear();
    if (!list || !list->items) {
        MetaFailure(error, [this] { ShowSeasonArtPreview(); });
        co_return;
    }
    for (const auto& art : *list->items) {
        MetaText(L::T("cosmetics.season_dates", art.seasonId, MetaDate(art.startsAt.value_or("")),
                      MetaDate(art.endsAt.value_or(""))),
                 72, true);
        // An edition that shows no leagues ends with its text, in a taller line of 64. Otherwise
        // the text takes 48 and one row per league follows.
        if (!SeasonTexts::ShowsLeagues(art)) {
            MetaText(SeasonTexts::EditionText(art), 64, false);
            continue;
        }
        MetaText(SeasonTexts::EditionText(art), 48, false);
        // A missing league list is read as an empty one, so the edition simply gets no rows.
        for (const auto& league : art.leagues.value_or(std::vector<std::string>{})) {
            Node& row = MetaRow("Reward preview " + std::to_string(art.seasonId) + " " + league, 96);
            Node& name = Inset("League", row, 108, 12, 12, 12);
            SectionLabel(LeagueName(league), name, 20, UiRole::Ink, true, 3);
        }
    }
    MetaText(L::T("season.explanation"), 88, false);
}

void VelmoApp::ShowSeasonResults(long season) {
    viewedSeason = season;
    const int generation = BeginMeta(
        "SeasonResults", L::T("season.results_title", season), [this] { ShowSeasonAwards(); }, true);
    MetaText(L::T("season.results_loading"), 64, false);
    StartRoutine(LoadSeasonResults(season, generation));
}

// Season and generation are held by value in the routine, so the retry button asks for this same
// season whatever has been opened since.
platform::Routine VelmoApp::LoadSeasonResults(long season, int generation) {
    bool ready = false;
    co_await MetaSession(generation, [&ready](bool ok) { ready = ok; });
    if (!ready || !MetaAlive(generation)) co_return;
    std::optional<ClosedSeasonReply> results;
    UiText error;
    co_await MetaGet<ClosedSeasonReply>(
        SeasonTexts::ResultsPath(season),
        [&results, &error](std::optional<ClosedSeasonReply> value, UiText failure) {
            results = std::move(value);
            error = std::move(failure);
        },
        false);
    if (!MetaAlive(generation)) co_return;
    MetaClear();
    if (!results || !results->leaders) {
        MetaFailure(error, [this, season] { ShowSeasonResults(season); });
        co_return;
    }
    // The own row dereferences ownEntry without a test of its own. It relies on OwnPlace giving a
    // text just when that entry is present, so the two must stay in step.
    if (auto own = SeasonTexts::OwnPlace(*results)) {
        MetaText(*own, 56, true);
        SeasonResultRow(*results->ownEntry);
    } else {
        MetaText(L::T("season.no_place"), 68, false);
    }
    MetaText(SeasonTexts::ResultsState(*results), 56, false);
    // The explanation is a page of its own with nothing to load, so the generation BeginMeta
    // returns is not needed. Going back runs ShowSeasonResults, which reads the table again.
    MetaButton(
        L::T("section.season.results_about"),
        [this, season] {
            BeginMeta(
                "SeasonResultInfo", L::T("section.season.results_about"),
                [this, season] { ShowSeasonResults(season); }, false);
            MetaNotice(L::T("season.results_hint"));
        },
        false);
    MetaText(L::T("season.top100"), 48, true);
    // An empty table is a valid answer: the text stands in for the rows, and the loop below adds
    // nothing.
    if (results->leaders->empty()) MetaText(L::T("season.no_results"), 68, false);
    for (const auto& entry : *results->leaders) SeasonResultRow(entry);
    MetaButton(
        L::T("season.refresh_results"), [this, season] { ShowSeasonResults(season); }, false);
    MetaButton(
        L::T("season.my_awards"), [this] { ShowSeasonAwards(); }, false);
}

// Builds one table line, for the player's own place as well as for each leader. The signed-in
// account's id, or nothing when signed out, is handed to ResultRow along with the entry.
void VelmoApp::SeasonResultRow(const ClosedSeasonEntryReply& entry) {
    const VelmoApiClient* client = api.Get();
    const std::optional<std::string> account =
        client && client->Account() ? client->Account()->id : std::nullopt;
    Node& row = MetaRow("Season player " + entry.accountId.value_or(""), 78);
    MetaDivider(row);
    // The right margin of 200 keeps the name clear of the rating, which takes 150 plus its own
    // margin of 18, leaving a gap of 32.
    Node& name = Inset("Season player name", row, 18, 200, 12, 12);
    SectionLabel(SeasonTexts::ResultRow(entry, account), name, 18, UiRole::Ink, false, 3);
    Node& rating = UiElements::Rect("Season rating", row);
    // Both anchors and the pivot sit in the top right corner, so the rating keeps its fixed size
    // on any row width. Its 54 height starting 12 down ends at 66, level with the name in the 78
    // high row.
    rating.SetAnchors({1, 1}, {1, 1});
    rating.SetPivot({1, 1});
    rating.SetSizeDelta({150, 54});
    rating.SetAnchoredPosition({-18, -12});
    SectionLabel(SeasonTexts::ResultRating(entry), rating, 17, UiRole::Ink, true, 5);
}

}  // namespace velmo
