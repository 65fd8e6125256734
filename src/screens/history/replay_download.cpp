/*
 * Accept checks each page and moves the state, cursor and kept events forward; Path turns the
 * cursor into the next request. Once the state leaves NextPage, Accept only returns it, so the
 * first failure or completion stands. Events taken before a failure are kept, so the list is whole
 * only in Complete.
 */
#include "screens/history/replay_download.h"

#include <utility>

#include "localisation/l.h"
#include "services/api_uri.h"

namespace velmo {

ReplayDownload::ReplayDownload(std::string id) : matchId(std::move(id)) {
    if (auto escaped = IdSegment(matchId))
        segment = *escaped;
    else
        Fail("history.missing_data");
}

std::string ReplayDownload::Path() const {
    return "/matches/" + segment + "/replay?afterSequence=" + std::to_string(cursor);
}

ReplayDownload::Step ReplayDownload::Fail(const char* key) {
    state = Step::Failed;
    failure = L::T(key);
    return state;
}

ReplayDownload::Step ReplayDownload::Accept(const std::optional<MetaReplayPage>& page, const UiText& error) {
    if (state != Step::NextPage) return state;
    if (!page) {
        state = Step::Failed;
        failure = error ? error : L::T("history.missing_data");
        return state;
    }
    if (!page->snapshot || !page->events) return Fail("history.missing_data");
    const MatchReply& snapshot = *page->snapshot;
    // A replay is only ever of the match that was asked for.
    if (!snapshot.id || *snapshot.id != matchId) return Fail("history.integrity_failed");
    if (final && (snapshot.sequence != final->sequence || snapshot.id != final->id))
        return Fail("history.changed");
    final = snapshot;

    const auto& pageEvents = *page->events;
    for (const auto& event : pageEvents) {
        // Sequences run on across pages without gaps: after 40 only 41 passes, so a duplicate
        // fails too.
        if (event.sequence != cursor + 1) return Fail("history.out_of_order");
        events.push_back(event);
        cursor = event.sequence;
    }

    if (page->nextAfterSequence <= 0) {
        if (cursor != final->sequence) return Fail("history.incomplete");
        state = Step::Complete;
        return state;
    }
    // An empty page that points onwards leaves the cursor unmoved, so the same page would be asked
    // for without end.
    if (page->nextAfterSequence != cursor || pageEvents.empty()) return Fail("history.bad_cursor");
    if (events.size() > MaxEvents) return Fail("history.too_large");
    return state;
}

}  // namespace velmo
