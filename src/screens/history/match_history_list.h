#pragma once
// The history section's list: the matches loaded so far in arrival order, never two with one id, and
// the cursor of the next older page. Also the texts and the action a match row shows.

#include <optional>
#include <string>
#include <vector>

#include "localisation/ui_text.h"
#include "services/meta_records.h"

namespace velmo {

class MatchHistoryList {
public:
    // "/matches/history", with "?beforeId=" and the escaped cursor for a further page.
    std::string Path(bool more) const { return PathFor(more, cursor); }
    static std::string PathFor(bool more, const std::string& cursor);
    // Append on lists held elsewhere (the history screen's).
    static std::size_t AppendTo(std::vector<MetaHistoryEntry>& entries, std::string& cursor,
                                const MetaHistoryPage& page);
    // Appends the page's entries whose ids are not held yet (a missing list counts as empty) and
    // takes its cursor, also when every entry was known. Answers how many were added.
    std::size_t Append(const MetaHistoryPage& page) { return AppendTo(entries, cursor, page); }
    void Clear();

    const std::vector<MetaHistoryEntry>& Entries() const { return entries; }
    const std::string& Cursor() const { return cursor; }
    bool HasMore() const { return !cursor.empty(); }

    // "finished", "void" and "cancelled_before_start" are over: their row offers the replay.
    static bool IsOver(const WireText& status);
    // The result text by status (win or loss with the reason's suffix, void, paused, ongoing).
    static UiText HistoryResult(const MetaHistoryEntry& match);
    // "history.replay" for a match that is over, else "common.continue".
    static UiText ActionText(const MetaHistoryEntry& match);
    // Ranked or with a friend, the result, and the date it ended (or began).
    static UiText ResultLine(const MetaHistoryEntry& match);
    // The opponent's id when it is a GUID in one of the usual forms and not all zeros (its row may
    // offer blocking), in canonical form; none otherwise.
    static std::optional<std::string> BlockableOpponent(const WireText& opponentId);

private:
    std::vector<MetaHistoryEntry> entries;
    std::string cursor;
};

}  // namespace velmo
