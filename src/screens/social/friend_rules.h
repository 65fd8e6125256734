#pragma once
// The rules of the friends and blocked-players screens that need no screen: account ids typed or
// passed in, the request paths, the acceptance of a blocked-players page and the de-duplicated
// lists of friends, requests and blocked players.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/meta_records.h"

namespace velmo::friends {

// The longest id form the account-id field takes: a hyphenated GUID in braces or parentheses.
inline constexpr int AccountIdLimit = 38;

// An account id in canonical form (lower-case, hyphenated) when the trimmed text is a GUID in one
// of the usual forms (32 digits, hyphenated, braced or parenthesised) and not all zeros; none
// otherwise.
std::optional<std::string> CanonicalAccountId(std::string_view text);
// The id another player may be named by: canonical and not the signed-in account `ownId` (compared
// in canonical form). None for anything else.
std::optional<std::string> OtherAccountId(std::string_view text, std::string_view ownId);

// "/friends/" + id, "/friends/" + id + "/block" and "/friends/requests/" + id, for canonical ids
// only (none otherwise: nothing is sent).
std::optional<std::string> FriendPath(std::string_view id);
std::optional<std::string> BlockPath(std::string_view id);
std::optional<std::string> RequestPath(std::string_view id);
// "/friends/blocked", with "?afterId=" and the escaped cursor for a further page whose cursor is
// not empty.
std::string BlockedPagePath(bool more, std::string_view cursor);

// Whether a blocked-players page may be used: it and its items are present and its cursor is
// empty, or a GUID that differs from the cursor it was asked with.
bool BlockedPageAccepted(const std::optional<MetaBlockedContactsPage>& page, std::string_view previousCursor);
// Appends the page's entries that are present, carry a non-zero GUID id and are not held yet (in
// canonical form). Answers how many were added.
std::size_t AppendBlocked(std::vector<MetaBlockedContact>& held, const MetaBlockedContactsPage& page);
// Removes every entry with that id; answers how many went.
std::size_t RemoveBlocked(std::vector<MetaBlockedContact>& held, std::string_view id);

// The friends and requests to list: entries with a usable id (canonical form), first of each id
// only, in reply order. A request also needs a usable sender id to be answered or blocked; one
// without keeps its row but no block action (`senderId` left empty).
std::vector<MetaFriend> ListedFriends(const std::optional<std::vector<MetaFriend>>& items);
std::vector<MetaFriendRequest> ListedRequests(const std::optional<std::vector<MetaFriendRequest>>& items);

}  // namespace velmo::friends
