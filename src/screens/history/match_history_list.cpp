/*
 * Builds the request path for a page of match history, merges the answer into a list and words the
 * rows. The merge hands the page's cursor back to the caller's string, and the next path is built
 * from it, so pages have to be merged in the order they are read. The row texts depend on the
 * match record alone and can be made at any time.
 */
#include "screens/history/match_history_list.h"

#include <algorithm>

#include "localisation/l.h"
#include "platform/core/guid.h"
#include "services/api_uri.h"

namespace velmo {

std::string MatchHistoryList::PathFor(bool more, const std::string& cursor) {
    std::string path = "/matches/history";
    // A further page without a cursor falls back to the first page's path. With cursor "7f" the
    // path is "/matches/history?beforeId=7f", and without `more` the cursor is ignored.
    if (more && !cursor.empty()) path += "?beforeId=" + EscapeDataString(cursor);
    return path;
}

std::size_t MatchHistoryList::AppendTo(std::vector<MetaHistoryEntry>& entries, std::string& cursor,
                                       const MetaHistoryPage& page) {
    std::size_t added = 0;
    if (page.matches) {
        for (const auto& entry : *page.matches) {
            // The search also covers entries added earlier in this call, so an id repeated inside
            // one page is dropped too.
            const bool known = std::any_of(entries.begin(), entries.end(),
                                           [&](const MetaHistoryEntry& held) { return held.id == entry.id; });
            if (known) continue;
            entries.push_back(entry);
            ++added;
        }
    }
    // A page without a cursor empties the held one, which is how the list learns that nothing
    // older follows.
    cursor = page.nextBeforeId.value_or("");
    return added;
}

void MatchHistoryList::Clear() {
    entries.clear();
    cursor.clear();
}

bool MatchHistoryList::IsOver(const WireText& status) {
    return status == "finished" || status == "void" || status == "cancelled_before_start";
}

UiText MatchHistoryList::HistoryResult(const MetaHistoryEntry& match) {
    const std::string status = match.status.value_or("");
    if (status == "finished") {
        UiText suffix = L::Raw("");
        if (match.reason == "mars")
            suffix = L::T("history.mars_suffix");
        else if (match.reason == "timeout")
            suffix = L::T("history.timeout_suffix");
        else if (match.reason == "resign")
            suffix = L::T("history.resign_suffix");
        return L::T(match.won ? "history.win" : "history.loss", suffix);
    }
    if (status == "void" || status == "cancelled_before_start") return L::T("history.void");
    if (status == "paused_by_incident") return L::T("history.paused");
    // Any other status, also a missing one, reads as ongoing; this agrees with IsOver, which gives
    // such a row the continue action.
    return L::T("history.ongoing");
}

UiText MatchHistoryList::ActionText(const MetaHistoryEntry& match) {
    return L::T(IsOver(match.status) ? "history.replay" : "common.continue");
}

UiText MatchHistoryList::ResultLine(const MetaHistoryEntry& match) {
    // The conditional yields a temporary string, and binding it to the const reference keeps it
    // alive until the function returns.
    const std::string& when = match.finishedAt ? *match.finishedAt : match.createdAt.value_or("");
    return L::T("history.result_line", L::T(match.ranked ? "history.ranked" : "history.friend_game"),
                HistoryResult(match), L::Date(when));
}

std::optional<std::string> MatchHistoryList::BlockableOpponent(const WireText& opponentId) {
    if (!opponentId) return std::nullopt;
    auto guid = platform::Guid::TryParse(*opponentId);
    if (!guid || guid->IsZero()) return std::nullopt;
    return guid->ToString();
}

}  // namespace velmo
