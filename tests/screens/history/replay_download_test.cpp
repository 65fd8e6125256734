/*
 * Checks how ReplayDownload joins the pages of a match log into one list of events, and which text
 * key it ends on when a page is wrong. Accept takes one page at a time and answers whether to
 * fetch another, or that the download is complete or failed; Path gives the request for the page
 * due next. Pages cuts a played match into such pages and its Run feeds them in order, while the
 * event limit test makes up its own.
 */
#include "screens/history/replay_download.h"

#include <gtest/gtest.h>

#include "localisation/l.h"
#include "screens/history/played_match.h"

namespace velmo {
namespace {

using testing::PlayedMatch;
using Step = ReplayDownload::Step;

// The log of a real match cut into pages as a backend would send them.
struct Pages {
    explicit Pages(const PlayedMatch& match, std::size_t size = 40) : id(match.id) {
        for (std::size_t at = 0; at < match.events.size(); at += size) {
            MetaReplayPage page;
            // The pages share one final snapshot; a later page with a different sequence ends the
            // download as history.changed.
            page.snapshot = match.final;
            const auto end = std::min(match.events.size(), at + size);
            page.events = std::vector<MetaReplayEvent>(match.events.begin() + at, match.events.begin() + end);
            // The cursor for the next page is the last sequence on this one, and 0 marks the last
            // page. 100 events numbered from 1 would give pages ending at 40, 80 and 100, with
            // cursors 40, 80 and 0.
            page.nextAfterSequence = end < match.events.size() ? match.events[end - 1].sequence : 0;
            pages.push_back(std::move(page));
        }
    }

    // Feeds the pages until the download stops asking.
    Step Run(ReplayDownload& download) {
        for (const auto& page : pages) {
            EXPECT_EQ(download.Path(),
                      "/matches/" + id + "/replay?afterSequence=" + std::to_string(download.Cursor()));
            if (download.Accept(page) != Step::NextPage) break;
        }
        // If the pages run out while the download still wants more, this is NextPage, which fails
        // a test expecting Complete or Failed.
        return download.State();
    }

    std::string id;
    std::vector<MetaReplayPage> pages;
};

TEST(ReplayDownload, AWholeLogInPagesIsComplete) {
    PlayedMatch match;
    Pages pages(match);
    ASSERT_GT(pages.pages.size(), 2u);
    ReplayDownload download(match.id);
    EXPECT_EQ(pages.Run(download), Step::Complete);
    EXPECT_EQ(download.Events().size(), match.events.size());
    EXPECT_EQ(download.Final()->sequence, match.final->sequence);
}

TEST(ReplayDownload, EveryBrokenPageEndsOnItsOwnText) {
    using Change = std::function<void(std::vector<MetaReplayPage>&)>;
    const std::vector<std::pair<const char*, Change>> cases = {
        {"history.out_of_order",
         [](auto& pages) { pages[0].events->erase(pages[0].events->begin()); }},  // starts at 2
        {"history.out_of_order",
         [](auto& pages) { std::swap((*pages[1].events)[0], (*pages[1].events)[1]); }},
        {"history.out_of_order", [](auto& pages) { pages[1].events->erase(pages[1].events->begin() + 3); }},
        {"history.changed", [](auto& pages) { pages[1].snapshot->sequence += 1; }},
        {"history.missing_data", [](auto& pages) { pages[1].snapshot.reset(); }},
        {"history.missing_data", [](auto& pages) { pages[0].events.reset(); }},
        {"history.incomplete", [](auto& pages) { pages.back().events->pop_back(); }},
        {"history.incomplete",
         [](auto& pages) {
             // The first page alone now claims to be the last, so its 40 events fall short of the
             // log the snapshot belongs to.
             pages.resize(1);
             pages[0].nextAfterSequence = 0;
         }},
        {"history.bad_cursor", [](auto& pages) { pages[0].nextAfterSequence -= 1; }},
        {"history.bad_cursor",
         [](auto& pages) {
             // After a first page of 40 events the cursor is 40, and this empty page names 40
             // again. Following it would repeat the same request without end, so a cursor that
             // does not advance is refused.
             MetaReplayPage empty = pages[1];
             empty.events->clear();
             empty.nextAfterSequence = pages[0].nextAfterSequence;
             pages.insert(pages.begin() + 1, empty);
         }},
        // A replay of another match is not this match's replay.
        {"history.integrity_failed",
         [](auto& pages) { pages[0].snapshot->id = "0f8fad5b-d9cb-469f-a165-70867728950e"; }},
    };
    PlayedMatch match;
    for (const auto& [key, change] : cases) {
        // Cut anew for each case, because the change alters the pages in place.
        Pages pages(match);
        change(pages.pages);
        ReplayDownload download(match.id);
        EXPECT_EQ(pages.Run(download), Step::Failed) << key;
        EXPECT_EQ(download.Failure().Key(), key);
    }
}

TEST(ReplayDownload, AMissingPageShowsTheErrorThatCameWithIt) {
    const std::string id = "0f8fad5b-d9cb-469f-a165-70867728950e";
    ReplayDownload withError(id);
    EXPECT_EQ(withError.Accept(std::nullopt, L::T("meta.invalid_data")), Step::Failed);
    EXPECT_EQ(withError.Failure().Key(), "meta.invalid_data");
    ReplayDownload without(id);
    EXPECT_EQ(without.Accept(std::nullopt), Step::Failed);
    EXPECT_EQ(without.Failure().Key(), "history.missing_data");
    // An id that is not a canonical GUID never reaches a request path.
    ReplayDownload bad("../me");
    // The constructor alone settles this, before any Accept; Path would otherwise place the id
    // between "/matches/" and "/replay".
    EXPECT_EQ(bad.State(), Step::Failed);
    EXPECT_EQ(bad.Failure().Key(), "history.missing_data");
}

// 20,000 held events may still ask for more; 20,001 may not; the last page is taken whatever the total.
TEST(ReplayDownload, TheEventLimitStopsOnlyFurtherPages) {
    const std::string id = "0f8fad5b-d9cb-469f-a165-70867728950e";
    auto page = [&](std::int64_t from, std::int64_t count, std::int64_t next, std::int64_t total) {
        MetaReplayPage p;
        p.snapshot = MatchReply{};
        p.snapshot->id = id;
        // Two pages of one download need the same total here, or the second would count as a
        // changed match.
        p.snapshot->sequence = total;
        p.events.emplace();
        for (std::int64_t s = from; s < from + count; ++s)
            p.events->push_back(MetaReplayEvent{.sequence = s, .kind = std::string("noted"), .payload = {}});
        p.nextAfterSequence = next;
        return p;
    };
    ReplayDownload exact(id);
    EXPECT_EQ(exact.Accept(page(1, 20000, 20000, 20002)), Step::NextPage);
    EXPECT_EQ(exact.Accept(page(20001, 2, 0, 20002)), Step::Complete);
    ReplayDownload over(id);
    // The nonzero cursor 20001 asks for another page with 20,001 events held, which is refused.
    // The 20,005 events below pass because their cursor is 0.
    EXPECT_EQ(over.Accept(page(1, 20001, 20001, 20003)), Step::Failed);
    EXPECT_EQ(over.Failure().Key(), "history.too_large");
    ReplayDownload last(id);
    EXPECT_EQ(last.Accept(page(1, 20005, 0, 20005)), Step::Complete);
}

}  // namespace
}  // namespace velmo
