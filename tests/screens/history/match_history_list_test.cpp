/*
 * Checks the history list without a screen or a server: how an entry's status, outcome and reason
 * turn into localisation keys, which date the result line shows, how pages join into one list, and
 * which opponent ids come back as blockable. The text and opponent checks call static functions on
 * a single entry or id. The paging test works on one list object whose entries and cursor carry
 * over between Append calls, so its steps depend on their order.
 */
#include "screens/history/match_history_list.h"

#include <gtest/gtest.h>

#include "localisation/l.h"

namespace velmo {
namespace {

// Dates and opponent stay unset here; a test that depends on them fills them in itself.
MetaHistoryEntry Entry(std::string id, std::string status = "finished", bool won = false,
                       WireText reason = {}) {
    MetaHistoryEntry entry;
    entry.id = std::move(id);
    entry.status = std::move(status);
    entry.won = won;
    entry.reason = std::move(reason);
    return entry;
}

TEST(MatchHistoryList, ResultsAndActionsFollowTheStatus) {
    struct Case {
        MetaHistoryEntry entry;
        const char* result;
        const char* suffix;  // nullptr: none; "": the empty raw text
        const char* action;
    };
    // The last row pins the fallback: an unknown status reads as ongoing and offers to continue,
    // just as "active" does.
    const Case cases[] = {
        {Entry("a", "finished", true, "oin"), "history.win", "", "history.replay"},
        {Entry("a", "finished", false, "mars"), "history.loss", "history.mars_suffix", "history.replay"},
        {Entry("a", "finished", true, "timeout"), "history.win", "history.timeout_suffix", "history.replay"},
        {Entry("a", "finished", false, "resign"), "history.loss", "history.resign_suffix", "history.replay"},
        {Entry("a", "finished", false, std::nullopt), "history.loss", "", "history.replay"},
        {Entry("a", "void"), "history.void", nullptr, "history.replay"},
        {Entry("a", "cancelled_before_start"), "history.void", nullptr, "history.replay"},
        {Entry("a", "paused_by_incident"), "history.paused", nullptr, "common.continue"},
        {Entry("a", "active"), "history.ongoing", nullptr, "common.continue"},
        {Entry("a", "something new"), "history.ongoing", nullptr, "common.continue"},
    };
    for (const auto& c : cases) {
        const UiText result = MatchHistoryList::HistoryResult(c.entry);
        EXPECT_EQ(result.Key(), c.result) << *c.entry.status;
        // A null suffix leaves the arguments unchecked. Otherwise the suffix is the result text's
        // single argument: a key of its own, or raw text that resolves to nothing for "oin" and
        // for a missing reason.
        if (c.suffix) {
            ASSERT_EQ(result.Arguments().size(), 1u);
            const auto& suffix = std::get<UiText>(result.Arguments()[0].Get());
            if (*c.suffix)
                EXPECT_EQ(suffix.Key(), c.suffix);
            else
                EXPECT_EQ(suffix.Resolve(), "");
        }
        EXPECT_EQ(MatchHistoryList::ActionText(c.entry).Key(), c.action);
    }
}

TEST(MatchHistoryList, TheResultLineFallsBackOnTheStartDate) {
    auto entry = Entry("a");
    entry.createdAt = "2026-12-01T10:00:00Z";
    const auto started = MatchHistoryList::ResultLine(entry);
    entry.finishedAt = "2026-12-02T10:00:00Z";
    const auto finished = MatchHistoryList::ResultLine(entry);
    // Argument 2 of the line is its date: 1 December while createdAt stands alone, 2 December once
    // finishedAt is set.
    EXPECT_EQ(std::get<UiText>(started.Arguments()[2].Get()).Resolve(),
              L::Date("2026-12-01T10:00:00Z").Resolve());
    EXPECT_EQ(std::get<UiText>(finished.Arguments()[2].Get()).Resolve(),
              L::Date("2026-12-02T10:00:00Z").Resolve());
}

TEST(MatchHistoryList, PagesAppendNewIdsOnlyAndMoveTheCursor) {
    MatchHistoryList list;
    // Before any page has arrived there is no cursor, so even a request for more goes to the first
    // page.
    EXPECT_EQ(list.Path(true), "/matches/history");
    MetaHistoryPage page;
    page.matches = std::vector{Entry("a"), Entry("b")};
    page.nextBeforeId = "b c/&";
    EXPECT_EQ(list.Append(page), 2u);
    EXPECT_EQ(list.Path(false), "/matches/history");
    // The cursor is percent-encoded, or its "&" would end the parameter: space becomes %20, "/"
    // %2F and "&" %26.
    EXPECT_EQ(list.Path(true), "/matches/history?beforeId=b%20c%2F%26");
    // Only known entries: nothing added, but the cursor moves on.
    page.matches = std::vector{Entry("b"), Entry("a")};
    page.nextBeforeId = "z";
    EXPECT_EQ(list.Append(page), 0u);
    EXPECT_EQ(list.Cursor(), "z");
    // A page without matches counts as empty; a missing cursor ends the paging.
    page.matches.reset();
    page.nextBeforeId.reset();
    EXPECT_EQ(list.Append(page), 0u);
    EXPECT_FALSE(list.HasMore());
    ASSERT_EQ(list.Entries().size(), 2u);
    EXPECT_EQ(list.Entries()[0].id, "a");
    list.Clear();
    EXPECT_TRUE(list.Entries().empty());
}

TEST(MatchHistoryList, OnlyARealOpponentIdCanBeBlocked) {
    // Braces, capitals and missing dashes are all brought to one lower-case dashed form.
    EXPECT_EQ(MatchHistoryList::BlockableOpponent(std::string("{0F8FAD5B-D9CB-469F-A165-70867728950E}")),
              "0f8fad5b-d9cb-469f-a165-70867728950e");
    EXPECT_EQ(MatchHistoryList::BlockableOpponent(std::string("0f8fad5bd9cb469fa16570867728950e")),
              "0f8fad5b-d9cb-469f-a165-70867728950e");
    EXPECT_FALSE(MatchHistoryList::BlockableOpponent(std::string("00000000-0000-0000-0000-000000000000")));
    EXPECT_FALSE(MatchHistoryList::BlockableOpponent(std::string("house")));
    EXPECT_FALSE(MatchHistoryList::BlockableOpponent(std::nullopt));
}

}  // namespace
}  // namespace velmo
