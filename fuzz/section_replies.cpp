// Every section screen's reply, read as the screens read it (SectionPage::ReadMetaReply, a bare array
// under "items" where the screen expects one), then through the screens' rules: the history list
// and its cursor, the standings summary and tables, friends, requests and blocked players,
// invitations, support pages and threads, seasons, reactions and rematch offers. The first byte
// picks the reply, the rest is the body. Nothing may raise, every count shown stays in its range,
// and every text resolves in both languages.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/log.h"
#include "fuzz_check.h"
#include "localisation/l.h"
#include "screens/history/match_history_list.h"
#include "screens/ranked/ranked_tables.h"
#include "screens/ranked/season_texts.h"
#include "screens/social/friend_rules.h"
#include "screens/social/invite_rules.h"
#include "services/account_records.h"
#include "services/account_rules.h"
#include "services/meta_records.h"
#include "services/rematch_records.h"
#include "services/season_records.h"
#include "shell/meta_get.h"

using namespace velmo;

namespace {

// Fixed rather than taken from the system clock, so an input that fails once gives the same status
// line, and fails again, on every later run.
constexpr std::int64_t Now = 1'798'000'000'000;  // a fixed "now" in Unix milliseconds

// The resolved strings are dropped on purpose: the test is that neither lookup raises, since an
// exception here would leave the target and stop the run.
void Resolve(const UiText& text) {
    (void)text.Resolve(UiLanguage::English);
    (void)text.Resolve(UiLanguage::Russian);
}

// Reads the body as T and returns nothing when it is refused. The refusal text is resolved here,
// so callers handle only the value. With `array` set, a bare JSON array is taken as the record's
// "items".
template <typename T>
std::optional<T> Read(const std::string& body, bool array) {
    auto [value, failure] = SectionPage::ReadMetaReply<T>(body, array);
    // Comparing the two flags works as an exclusive or: a value together with a failure breaks the
    // check just as having neither does.
    FUZZ_CHECK(value.has_value() != failure.IsKeyed());  // a value, or the reason there is none
    if (!value) Resolve(failure);
    return value;
}

// Checks the numbers shown for a player's own rank. Each must lie between zero and its limit, both
// included, whatever negative or huge counts the body holds.
void Ranking(const MetaRanking& own) {
    const int dots = RankedTables::CalibrationDots(own);
    FUZZ_CHECK(dots >= 0 && dots <= RankedTables::CalibrationGames);
    const int shown = RankedTables::CalibrationShown(own);
    FUZZ_CHECK(shown >= 0 && shown <= RankedTables::CalibrationGames);
    const int games = RankedTables::SeasonGamesShown(own);
    FUZZ_CHECK(games >= 0 && games <= RankedTables::SeasonGamesRequired);
    const int opponents = RankedTables::OpponentsShown(own);
    FUZZ_CHECK(opponents >= 0 && opponents <= RankedTables::SeasonOpponentsRequired);
    Resolve(RankedTables::StatusLine(own, Now));
    Resolve(RankedTables::CalibrationText(own));
    Resolve(RankedTables::SeasonGamesText(own));
    Resolve(RankedTables::OpponentsText(own));
    // The body itself picks whether a name is known: seasonId 7 leaves remainder 1 and passes
    // "Ann", 8 leaves 0 and passes an empty WireText.
    Resolve(RankedTables::OwnPlaceText(own, own.seasonId % 2 ? WireText("Ann") : WireText{}, own.qualified));
    (void)RankedTables::ProvisionalPath(own.seasonId, own.provisionalPlace);
    (void)RankedTables::ShowsNeighbours({}, own.neighbors);
}

// Appends one page to an empty list, then follows the cursor and walks the entries that were kept.
void History(const MetaHistoryPage& page) {
    std::vector<MetaHistoryEntry> held;
    std::string cursor;
    const std::size_t added = MatchHistoryList::AppendTo(held, cursor, page);
    // The list began empty, so the count returned must be what was stored, not what the page held:
    // if 2 of 5 entries are dropped, both sides are 3.
    FUZZ_CHECK(added == held.size());
    // The same page again adds nothing new.
    FUZZ_CHECK(MatchHistoryList::AppendTo(held, cursor, page) == 0);
    // The cursor comes from the reply, so it must not reach the path raw: a space or line break
    // would split the request line and "#" would cut the rest off as a fragment.
    const std::string more = MatchHistoryList::PathFor(true, cursor);
    FUZZ_CHECK(more.find_first_of(" #\r\n") == std::string::npos);
    for (const MetaHistoryEntry& entry : held) {
        Resolve(MatchHistoryList::HistoryResult(entry));
        Resolve(MatchHistoryList::ActionText(entry));
        Resolve(MatchHistoryList::ResultLine(entry));
        // An opponent id accepted as blockable must also give a block path, or the screen would
        // offer an action with no request behind it.
        if (const auto id = MatchHistoryList::BlockableOpponent(entry.opponentId))
            FUZZ_CHECK(friends::BlockPath(*id).has_value());
    }
}

// The list rules run only on an accepted page, but the path for the next page is built either way,
// so a refused page still tests it.
void Blocked(const MetaBlockedContactsPage& page) {
    std::vector<MetaBlockedContact> held;
    const bool accepted = friends::BlockedPageAccepted(page, "");
    if (accepted) {
        const std::size_t added = friends::AppendBlocked(held, page);
        FUZZ_CHECK(added == held.size());
        FUZZ_CHECK(friends::AppendBlocked(held, page) == 0);
        // Walks a copy, because RemoveBlocked works on `held` itself and erasing from a vector
        // during its own loop would invalidate the iterators.
        for (const MetaBlockedContact& contact : std::vector<MetaBlockedContact>(held))
            (void)friends::RemoveBlocked(held, contact.id.value_or(""));
    }
    const std::string path = friends::BlockedPagePath(true, page.nextAfterId.value_or(""));
    FUZZ_CHECK(path.find_first_of(" #\r\n") == std::string::npos);
}

void Support(const SupportPageReply& page) {
    // Done before the test for tickets, so a page that has only a cursor still reaches it. An id
    // that gives no path is skipped.
    if (const auto older = account::OlderTicketsPath(page.nextBeforeId.value_or("")))
        FUZZ_CHECK(older->starts_with("/support/tickets?beforeId=") && older->find('/', 1) == 8);
    if (!page.tickets) return;
    for (const SupportTicketReply& ticket : *page.tickets) {
        (void)account::SupportTopicKey(ticket.category.value_or(""));
        (void)account::SupportStatusKey(ticket.status.value_or(""));
        // The ticket id is text from the reply; ".." in it could make the path climb to another
        // route.
        if (const auto path = account::TicketPath(ticket.id.value_or("")))
            FUZZ_CHECK(path->find("..") == std::string::npos);
    }
}

// A reply can be read and still lack `items`, so that is tested before the loop dereferences it.
void Awards(const SeasonAwardList& list) {
    if (!list.items) return;
    for (const SeasonAwardReply& award : *list.items) {
        Resolve(SeasonTexts::AwardStatus(award));
        Resolve(SeasonTexts::AwardStateLine(award));
        (void)SeasonTexts::AwardActions(award);
    }
}

void Art(const SeasonArtList& list) {
    if (!list.items) return;
    for (const SeasonArtReply& art : *list.items) {
        Resolve(SeasonTexts::EditionText(art));
        (void)SeasonTexts::ShowsLeagues(art);
    }
}

// The viewer's own place and rating come before the leaders, so a reply without leaders still has
// them resolved.
void Results(const ClosedSeasonReply& results) {
    Resolve(SeasonTexts::ResultsState(results));
    if (const auto own = SeasonTexts::OwnPlace(results)) Resolve(*own);
    if (results.ownEntry) Resolve(SeasonTexts::ResultRating(*results.ownEntry));
    if (!results.leaders) return;
    for (const ClosedSeasonEntryReply& entry : *results.leaders) {
        Resolve(SeasonTexts::ResultRow(entry, std::string("5f1c0b8e-0000-4000-8000-000000000001")));
        Resolve(SeasonTexts::ResultRating(entry));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A static initialiser runs once per process: the comma expression installs a sink that drops
    // log messages, then yields true.
    static const bool quiet = (Log::SetSink([](LogLevel, std::string_view) {}), true);
    (void)quiet;
    // Must come first: an empty input has no selector byte, and size - 1 below would wrap round to
    // a huge length.
    if (size == 0) return 0;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Byte 26 gives 26 % 16 = 10, the season awards. Stored seeds depend on these numbers, so
    // renumbering a case makes them test another reply.
    switch (data[0] % 16) {
        case 0:
            if (auto page = Read<MetaHistoryPage>(body, false)) History(*page);
            break;
        case 1:
            if (auto own = Read<MetaRanking>(body, false)) Ranking(*own);
            break;
        case 2:
            if (auto list = Read<MetaRankingList>(body, true); list && list->items) {
                for (const MetaRankingEntry& entry : *list->items)
                    Resolve(RankedTables::PlayerLabel(entry.displayName));
                (void)RankedTables::ShowsNeighbours(*list->items, list->items);
            }
            break;
        case 3:
            if (auto friendsList = Read<MetaFriends>(body, true))
                (void)friends::ListedFriends(friendsList->items);
            break;
        case 4:
            if (auto requests = Read<MetaFriendRequests>(body, true))
                (void)friends::ListedRequests(requests->items);
            break;
        case 5:
            if (auto page = Read<MetaBlockedContactsPage>(body, false)) Blocked(*page);
            break;
        // Unlike the other cases, this hands over the optional itself, so ReadPoll also meets
        // replies that could not be read.
        case 6:
            (void)invite::ReadPoll(Read<MetaInviteStatus>(body, false));
            break;
        case 7:
            if (auto receipt = Read<MetaInviteReceipt>(body, false)) (void)invite::UsableReceipt(*receipt);
            break;
        case 8:
            if (auto page = Read<SupportPageReply>(body, false)) Support(*page);
            break;
        // No further rules run on this reply; the checks inside Read are the whole test.
        case 9:
            (void)Read<SupportThreadReply>(body, false);
            break;
        case 10:
            if (auto list = Read<SeasonAwardList>(body, true)) Awards(*list);
            break;
        case 11:
            if (auto list = Read<SeasonArtList>(body, true)) Art(*list);
            break;
        case 12:
            if (auto results = Read<ClosedSeasonReply>(body, false)) Results(*results);
            break;
        case 13:
            (void)Read<SocialReactionPage>(body, false);
            break;
        case 14:
            (void)Read<SocialRematchState>(body, false);
            break;
        // Only remainder 15 lands here, as 0 to 14 have their own cases.
        default:
            (void)Read<ApiAccount>(body, false);
            break;
    }
    return 0;
}
