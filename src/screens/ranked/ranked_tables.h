#pragma once
// What the ladder section shows of the ranking replies: the paths of its reads, the summary's
// counts and texts, the own pinned row's text, the league bands of the guide, and the provisional
// table that grows page by page (sorted by place, one row an account).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "localisation/ui_text.h"
#include "services/meta_records.h"

namespace velmo {

class RankedTables {
public:
    static constexpr std::size_t PageSize = 100;
    static constexpr int CalibrationGames = 10;
    static constexpr int SeasonGamesRequired = 20;
    static constexpr int SeasonOpponentsRequired = 10;

    // "/leaderboard/provisional?seasonId=s", or with "afterPlace=a&" first for a further page.
    static std::string ProvisionalPath(std::int64_t season, std::optional<int> after = std::nullopt);

    // The league ids in order with their rating bands (display text only).
    static const std::array<std::pair<const char*, const char*>, 6>& LeagueBands();
    // A blank name gives "section.player_unavailable", else the raw name.
    static UiText PlayerLabel(const WireText& name);
    // "section.season.remaining" with the season and the whole days left (rounded up, never below
    // 0), or "section.season.date_unknown" when `endsAt` is not a date and time.
    static UiText StatusLine(const MetaRanking& own, std::int64_t nowUnixMs);
    // 0 (season) for a qualified player, else 1 (provisional).
    static int InitialTab(const MetaRanking& own) { return own.qualified ? 0 : 1; }
    static bool ShowsLeagueEmblem(const MetaRanking& own) { return own.calibrationRemaining == 0; }
    static int CalibrationDots(const MetaRanking& own);
    static int CalibrationShown(const MetaRanking& own);
    static int SeasonGamesShown(const MetaRanking& own);
    static int OpponentsShown(const MetaRanking& own);
    static UiText CalibrationText(const MetaRanking& own);
    static UiText SeasonGamesText(const MetaRanking& own);
    static UiText OpponentsText(const MetaRanking& own);
    // The pinned own row's text.
    static UiText OwnPlaceText(const MetaRanking& own, const WireText& displayName, bool linked);
    // The play button's label.
    static UiText PlayLabel(bool linked, bool unfinishedMatch);
    // Whether some neighbour is missing from the rows shown (then every neighbour is listed).
    static bool ShowsNeighbours(const std::vector<MetaRankingEntry>& shown,
                                const std::optional<std::vector<MetaRankingEntry>>& neighbours);
};

// The provisional table of the ladder section.
class ProvisionalTable {
public:
    // The first page, or none with the error that came instead.
    void First(const std::optional<std::vector<MetaRankingEntry>>& items, UiText error = {});
    // Starts a further page: false while one is loading, when no more are announced or before the
    // first page. Answers the place to continue after through `after`.
    bool BeginMore(int& after);
    // A further page, or none with the error: entries replace the held one of the same account or
    // are appended, and the table is kept in place order.
    void Complete(const std::optional<std::vector<MetaRankingEntry>>& items, UiText error = {});

    const std::vector<MetaRankingEntry>& Entries() const { return entries; }
    bool Loaded() const { return loaded; }
    bool HasMore() const { return hasMore; }
    bool Loading() const { return loading; }
    const UiText& Error() const { return error; }

private:
    void Merge(const std::vector<MetaRankingEntry>& items);

    std::vector<MetaRankingEntry> entries;
    bool loaded = false;
    bool hasMore = false;
    bool loading = false;
    UiText error;
};

}  // namespace velmo
