/*
 * Reduces account ids from players and replies to one canonical text, and builds request paths and
 * lists on it. CanonicalAccountId is the gate: the list builders drop an entry whose id it refuses
 * and store its result in the copies they keep, so later comparisons can be plain text equality.
 * No state is kept here. The paging functions fit together in order: BlockedPagePath asks,
 * BlockedPageAccepted checks the reply, and AppendBlocked merges it into the list held by the
 * caller.
 */
#include "screens/social/friend_rules.h"

#include <algorithm>
#include <set>

#include "platform/core/guid.h"
#include "services/api_uri.h"

namespace velmo::friends {

namespace {

// The result is a view into the caller's text and must not outlive it.
std::string_view Trim(std::string_view text) {
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

// A refused id gives no path at all rather than one with a gap in it.
std::optional<std::string> Segment(std::string_view prefix, std::string_view id, std::string_view suffix) {
    auto segment = IdSegment(id);
    if (!segment) return std::nullopt;
    return std::string(prefix) + *segment + std::string(suffix);
}

}  // namespace

std::optional<std::string> CanonicalAccountId(std::string_view text) {
    auto guid = platform::Guid::TryParse(Trim(text));
    if (!guid || guid->IsZero()) return std::nullopt;
    return guid->ToString();
}

std::optional<std::string> OtherAccountId(std::string_view text, std::string_view ownId) {
    auto id = CanonicalAccountId(text);
    if (!id) return std::nullopt;
    // Both sides are canonical, so the own id typed in capitals or braces is still recognised. An
    // `ownId` that is no GUID, such as the empty text when nobody is signed in, excludes nothing.
    if (auto own = CanonicalAccountId(ownId); own && *own == *id) return std::nullopt;
    return id;
}

std::optional<std::string> FriendPath(std::string_view id) {
    return Segment("/friends/", id, "");
}
std::optional<std::string> BlockPath(std::string_view id) {
    return Segment("/friends/", id, "/block");
}
std::optional<std::string> RequestPath(std::string_view id) {
    return Segment("/friends/requests/", id, "");
}

std::string BlockedPagePath(bool more, std::string_view cursor) {
    std::string path = "/friends/blocked";
    if (more && !cursor.empty()) path += "?afterId=" + EscapeDataString(cursor);
    return path;
}

bool BlockedPageAccepted(const std::optional<MetaBlockedContactsPage>& page,
                         std::string_view previousCursor) {
    if (!page || !page->items) return false;
    // A missing cursor counts as an empty one, which marks the last page.
    const std::string next = page->nextAfterId.value_or("");
    if (next.empty()) return true;
    // A cursor that does not move would ask for the same page for ever.
    return platform::Guid::TryParse(next).has_value() && next != previousCursor;
}

std::size_t AppendBlocked(std::vector<MetaBlockedContact>& held, const MetaBlockedContactsPage& page) {
    if (!page.items) return 0;
    std::set<std::string> known;
    for (const auto& entry : held) known.insert(entry.id.value_or(""));
    std::size_t added = 0;
    for (const auto& entry : *page.items) {
        auto id = CanonicalAccountId(entry.id.value_or(""));
        // The insert fails for an id already held or seen earlier in this page, so of two entries
        // that spell one GUID differently only the first is added.
        if (!id || !known.insert(*id).second) continue;
        MetaBlockedContact copy = entry;
        copy.id = *id;
        held.push_back(std::move(copy));
        ++added;
    }
    return added;
}

std::size_t RemoveBlocked(std::vector<MetaBlockedContact>& held, std::string_view id) {
    const auto before = held.size();
    // Compares plain text: `id` must be canonical, as AppendBlocked stored it, or nothing matches.
    std::erase_if(held, [&](const MetaBlockedContact& entry) { return entry.id.value_or("") == id; });
    return before - held.size();
}

std::vector<MetaFriend> ListedFriends(const std::optional<std::vector<MetaFriend>>& items) {
    std::vector<MetaFriend> listed;
    if (!items) return listed;
    std::set<std::string> known;
    for (const auto& entry : *items) {
        auto id = CanonicalAccountId(entry.id.value_or(""));
        if (!id || !known.insert(*id).second) continue;
        MetaFriend copy = entry;
        copy.id = *id;
        listed.push_back(std::move(copy));
    }
    return listed;
}

std::vector<MetaFriendRequest> ListedRequests(const std::optional<std::vector<MetaFriendRequest>>& items) {
    std::vector<MetaFriendRequest> listed;
    if (!items) return listed;
    std::set<std::string> known;
    for (const auto& entry : *items) {
        auto id = CanonicalAccountId(entry.id.value_or(""));
        if (!id || !known.insert(*id).second) continue;
        MetaFriendRequest copy = entry;
        copy.id = *id;
        auto sender = CanonicalAccountId(entry.senderId.value_or(""));
        // Answering goes by the request's own id, so an unusable sender costs the row only its
        // block action.
        copy.senderId = sender.value_or("");
        listed.push_back(std::move(copy));
    }
    return listed;
}

}  // namespace velmo::friends
