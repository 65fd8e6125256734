#pragma once
// The page-by-page download of a match's replay log: which page to ask for next and whether the
// pages that came back belong together, hold every event in order and end where the match's
// snapshot ends. The screen fetches; this keeps the cursor, the kept snapshot and the events.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "localisation/ui_text.h"
#include "services/api_records.h"
#include "services/meta_records.h"

namespace velmo {

class ReplayDownload {
public:
    // No further page is asked for once this many events are held (a log of exactly 20,000 events
    // followed by more still asks for the next page).
    static constexpr std::size_t MaxEvents = 20000;

    enum class Step {
        NextPage,  // ask for Path() again
        Complete,  // the log is whole: Final() and Events() are ready
        Failed,    // Failure() says why
    };

    // A match id that is not a canonical non-zero GUID fails at once ("history.missing_data") and
    // is never sent.
    explicit ReplayDownload(std::string matchId);

    // "/matches/{id}/replay?afterSequence={cursor}".
    std::string Path() const;
    // Checks one page (or its absence with the error that came instead) and says what comes next.
    Step Accept(const std::optional<MetaReplayPage>& page, const UiText& error = {});

    Step State() const { return state; }
    const UiText& Failure() const { return failure; }
    std::int64_t Cursor() const { return cursor; }
    const std::optional<MatchReply>& Final() const { return final; }
    const std::vector<MetaReplayEvent>& Events() const { return events; }
    std::vector<MetaReplayEvent> TakeEvents() { return std::move(events); }

private:
    Step Fail(const char* key);

    std::string matchId;
    std::string segment;
    std::optional<MatchReply> final;
    std::vector<MetaReplayEvent> events;
    std::int64_t cursor = 0;
    Step state = Step::NextPage;
    UiText failure;
};

}  // namespace velmo
