#pragma once
// The test backend's friends: friend requests by account id (POST "/friends/requests"), the
// incoming requests (GET "/friends/requests", a bare array) and their answers (POST
// "/friends/requests/{id}" {"accept"}), the friend list (GET "/friends", a bare array), removing a
// friend (DELETE "/friends/{id}"), blocking and unblocking (POST and DELETE "/friends/{id}/block")
// and the blocked accounts in pages of `blockedPageSize` in the order they were blocked (GET
// "/friends/blocked[?afterId=]", `nextAfterId` naming the last entry of a page that has more after
// it).
//
// Blocking ends a friendship and drops the requests between the two accounts either way; a blocked
// pair can send each other no request until unblocked, and unblocking restores no friendship.
// `AreFriends` is the query the invitation routes are given to decide who may be invited.
//
// State is read and changed under the backend's lock (inside handlers directly, elsewhere through
// TestBackend::Exclusive).

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace velmo::backend {

class TestBackend;

class FriendRoutes {
public:
    struct Request {
        std::string id{};
        std::string sender{};
        std::string target{};
    };

    // Registers the routes on the backend, which must not outlive this object.
    explicit FriendRoutes(TestBackend& backend);

    // Whether the two accounts are friends (either order).
    bool AreFriends(const std::string& first, const std::string& second) const;
    // Whether `owner` has blocked `target`.
    bool HasBlocked(const std::string& owner, const std::string& target) const;

    std::size_t blockedPageSize = 20;
    std::vector<Request> requests;                              // pending, in sending order
    std::set<std::pair<std::string, std::string>> friendships;  // each pair stored smaller id first
    std::map<std::string, std::vector<std::string>> blocked;    // owner -> blocked ids, oldest first

private:
    void Unfriend(const std::string& first, const std::string& second);
    void DropRequestsBetween(const std::string& first, const std::string& second);

    TestBackend& backend;
};

}  // namespace velmo::backend
