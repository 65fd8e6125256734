/*
 * Answers the friend endpoints from three in-memory containers: pending requests, friendships and
 * block lists. The constructor registers the handlers, and each handler authenticates first and
 * returns the ready-made failure when there is no account. Malformed input is refused before state
 * is looked at, so a bad id gives 400 and a well-formed but unknown one 404. The containers hold
 * ids alone, so names and badges are looked up in the backend's accounts at answer time and an
 * account that is gone must be handled there.
 */
#include "backend/friend_routes.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "backend/test_backend.h"
#include "platform/core/guid.h"
#include "services/meta_records.h"
#include "services/wire_json.h"

namespace velmo::backend {

namespace {

// Gives a friendship one key whichever side asks: ("b", "a") and ("a", "b") both become ("a",
// "b"). Inserts, lookups and erases on friendships must all go through it, or a pair could be
// stored twice or missed.
std::pair<std::string, std::string> Pair(const std::string& first, const std::string& second) {
    return first < second ? std::make_pair(first, second) : std::make_pair(second, first);
}

// Built explicitly because a default-constructed json value is null, and an empty list would then
// be sent as null instead of [].
nlohmann::ordered_json Array() {
    return nlohmann::ordered_json::array();
}

template <typename T>
void Push(nlohmann::ordered_json& array, const T& record) {
    // ToJson yields text, so it is parsed back into a value; pushing the text itself would put a
    // quoted string into the array.
    array.push_back(nlohmann::ordered_json::parse(ToJson(record)));
}

}  // namespace

// The handlers capture this and read the containers at call time, so later changes to the public
// fields, such as blockedPageSize, take effect on the next call.
FriendRoutes::FriendRoutes(TestBackend& owner) : backend(owner) {
    backend.Route("GET", "/api/v1/friends", [this](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        auto list = Array();
        // The set is sorted by pair, so friends come out in id order, not in the order the
        // friendships were made.
        for (const auto& [first, second] : friendships) {
            if (first != *who.accountId && second != *who.accountId) continue;
            // The pair is ordered by id and not by who asked, so the caller can be on either side
            // of it.
            const std::string& other = first == *who.accountId ? second : first;
            const ApiAccount* account = backend.Auth().FindAccount(other);
            if (!account) continue;
            MetaAppearance appearance{.avatarId = account->avatarId,
                                      .badgeId = account->badgeId,
                                      .badgeEdition = account->badgeEdition,
                                      .badgeLeague = account->badgeLeague,
                                      .badgeSeason = account->badgeSeason};
            Push(list, MetaFriend{other, account->displayName, appearance});
        }
        return HttpAnswer::Json(200, list.dump());
    });

    backend.Route("GET", "/api/v1/friends/requests", [this](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        auto list = Array();
        for (const auto& request : requests) {
            if (request.target != *who.accountId) continue;
            // Unlike in the friend list, an entry whose sender has no account stays in, with a
            // default name, so the player can still answer it and clear it away.
            const ApiAccount* sender = backend.Auth().FindAccount(request.sender);
            Push(list,
                 MetaFriendRequest{request.id, request.sender, sender ? sender->displayName : WireText{}});
        }
        return HttpAnswer::Json(200, list.dump());
    });

    backend.Route("POST", "/api/v1/friends/requests", [this](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        // The order of these tests matters: each dereference relies on the presence check before
        // it. Ids are compared as plain strings here and in the containers, so just the canonical
        // spelling is let in.
        auto body = ParseRecord<MetaFriendTarget>(call.body);
        if (!body || !body->accountId || !platform::Guid::IsCanonicalNonZero(*body->accountId) ||
            *body->accountId == *who.accountId)
            return HttpAnswer::Problem(400, "invalid_account_id");
        const std::string target = *body->accountId;
        if (!backend.Auth().FindAccount(target)) return HttpAnswer::Problem(404, "account_not_found");
        if (AreFriends(*who.accountId, target)) return HttpAnswer::Problem(409, "already_friends");
        if (HasBlocked(*who.accountId, target) || HasBlocked(target, *who.accountId))
            return HttpAnswer::Problem(403, "friend_request_blocked");
        // Asking twice leaves one request.
        const bool pending = std::any_of(requests.begin(), requests.end(), [&](const Request& r) {
            // Only the same direction counts as a repeat. If B has already asked A, a request from
            // A to B is stored as well, and answering either one clears both.
            return r.sender == *who.accountId && r.target == target;
        });
        if (!pending) requests.push_back(Request{backend.Auth().NewId(), *who.accountId, target});
        return HttpAnswer::Empty(204);
    });

    backend.Route("POST", "/api/v1/friends/requests/{id}", [this](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        auto body = ParseRecord<MetaFriendAnswer>(call.body);
        if (!body) return HttpAnswer::Problem(400, "invalid_request");
        const std::string id = call.Param("id");
        // Matching the target along with the id lets only the addressee answer; the sender gets
        // the same 404 as for an unknown id.
        auto at = std::find_if(requests.begin(), requests.end(),
                               [&](const Request& r) { return r.id == id && r.target == *who.accountId; });
        if (at == requests.end()) return HttpAnswer::Problem(404, "friend_request_not_found");
        // Copied because the next call erases from the vector, which invalidates the iterator and
        // the element it points to.
        const Request request = *at;
        // Done for both answers, so declining needs no further step and a crossed request the
        // other way does not linger after accepting.
        DropRequestsBetween(request.sender, request.target);
        if (body->accept && backend.Auth().FindAccount(request.sender))
            friendships.insert(Pair(request.sender, request.target));
        return HttpAnswer::Empty(204);
    });

    backend.Route("DELETE", "/api/v1/friends/{id}", [this](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        const std::string id = call.Param("id");
        if (!platform::Guid::IsCanonicalNonZero(id)) return HttpAnswer::Problem(400, "invalid_account_id");
        if (!AreFriends(*who.accountId, id)) return HttpAnswer::Problem(404, "friend_not_found");
        Unfriend(*who.accountId, id);
        return HttpAnswer::Empty(204);
    });

    backend.Route("POST", "/api/v1/friends/{id}/block", [this](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        const std::string id = call.Param("id");
        if (!platform::Guid::IsCanonicalNonZero(id) || id == *who.accountId)
            return HttpAnswer::Problem(400, "invalid_account_id");
        if (!backend.Auth().FindAccount(id)) return HttpAnswer::Problem(404, "account_not_found");
        // Both calls do nothing when there is nothing to remove, so no check is needed before
        // them.
        Unfriend(*who.accountId, id);
        DropRequestsBetween(*who.accountId, id);
        // A repeated block keeps its old place. A duplicate id would be listed twice, and the
        // cursor search in the paging handler would stop at the first of the two.
        if (!HasBlocked(*who.accountId, id)) blocked[*who.accountId].push_back(id);
        return HttpAnswer::Empty(204);
    });

    backend.Route("DELETE", "/api/v1/friends/{id}/block", [this](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        const std::string id = call.Param("id");
        if (!platform::Guid::IsCanonicalNonZero(id)) return HttpAnswer::Problem(400, "invalid_account_id");
        if (!HasBlocked(*who.accountId, id)) return HttpAnswer::Problem(404, "block_not_found");
        // The emptied list stays in the map, so an owner with an entry may still have nobody
        // blocked.
        std::erase(blocked[*who.accountId], id);
        return HttpAnswer::Empty(204);
    });

    backend.Route("GET", "/api/v1/friends/blocked", [this](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        // Stands in for an account without an entry, so that reading does not create one. It must
        // live as long as the reference taken to it below.
        const std::vector<std::string> none;
        const auto found = blocked.find(*who.accountId);
        const std::vector<std::string>& list = found == blocked.end() ? none : found->second;
        std::size_t start = 0;
        if (auto after = call.Query("afterId"); after && !after->empty()) {
            // The cursor is an id, not an index: with a, b, c blocked, afterId=b gives start 2 and
            // the page begins at c. If b is unblocked between two calls, the cursor is refused.
            auto at = std::find(list.begin(), list.end(), *after);
            if (at == list.end()) return HttpAnswer::Problem(400, "invalid_cursor");
            start = static_cast<std::size_t>(at - list.begin()) + 1;
        }
        MetaBlockedContactsPage page;
        page.items.emplace();
        // At least one item per page is allowed even when blockedPageSize is 0, so paging always
        // moves forward.
        for (std::size_t i = start;
             i < list.size() && page.items->size() < std::max<std::size_t>(1, blockedPageSize); ++i) {
            const ApiAccount* account = backend.Auth().FindAccount(list[i]);
            page.items->push_back(
                MetaBlockedContact{list[i], account ? account->displayName : WireText{}, account == nullptr});
        }
        // More entries left means the loop stopped at the page size, so back() has an item to
        // name. With 45 blocked and a size of 20, the third page has 40 + 5 = 45 and gets no
        // cursor.
        if (start + page.items->size() < list.size()) page.nextAfterId = page.items->back().id;
        return HttpAnswer::Json(200, ToJson(page));
    });
}

bool FriendRoutes::AreFriends(const std::string& first, const std::string& second) const {
    return friendships.count(Pair(first, second)) > 0;
}

bool FriendRoutes::HasBlocked(const std::string& owner, const std::string& target) const {
    auto found = blocked.find(owner);
    return found != blocked.end() &&
           std::find(found->second.begin(), found->second.end(), target) != found->second.end();
}

void FriendRoutes::Unfriend(const std::string& first, const std::string& second) {
    friendships.erase(Pair(first, second));
}

void FriendRoutes::DropRequestsBetween(const std::string& first, const std::string& second) {
    std::erase_if(requests, [&](const Request& r) {
        return (r.sender == first && r.target == second) || (r.sender == second && r.target == first);
    });
}

}  // namespace velmo::backend
