#pragma once
// The test backend's friend invitations: an invitation is made by its owner (open to whoever has the
// code, or addressed to one account), followed by its owner's polls, cancelled by its owner, and
// joined once by code, which makes an unranked match between the owner (white) and the player who
// joined (black) in the MatchStore, so both clients open the same match.
//
// Codes are 6 characters of "23456789ABCDEFGHJKLMNPQRSTUVWXYZ", unique among the invitations that
// are still open. Statuses of GET "/invites/{id}": "open", "joined" (with `matchId`), "cancelled"
// and "expired". Whether a target may be invited is the friendship state of another module: it is
// asked through `MayInvite`, which the composed backend wires and tests set (empty: any other
// existing account may be invited).
//
// State is read and changed under the backend's lock (inside handlers directly, elsewhere through
// TestBackend::Exclusive).

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace velmo::backend {

class MatchStore;
class TestBackend;

class InviteRoutes {
public:
    // Whether `owner` may address an invitation to `target` (both canonical account ids).
    using Friendship = std::function<bool(const std::string& owner, const std::string& target)>;
    using NowMs = std::function<std::int64_t()>;

    static constexpr const char* CodeAlphabet = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
    static constexpr std::size_t CodeLength = 6;
    static constexpr std::int64_t DefaultLifetimeMs = 10 * 60 * 1000;

    struct Invite {
        std::string id{};
        std::string owner{};
        std::string code{};
        std::optional<std::string> target{};
        std::int64_t expiresMs = 0;
        std::string status = "open";
        std::string matchId{};
    };

    // Registers the routes on the backend; the backend and the store must not outlive this object's
    // routes being served. `now` gives Unix milliseconds (default: the system clock).
    InviteRoutes(TestBackend& backend, MatchStore& store, NowMs now = {});

    // Ends an open invitation as if its time had run out.
    void Expire(const std::string& id);
    Invite* Find(const std::string& id);
    // The invitations of an account, oldest first.
    std::vector<const Invite*> Of(const std::string& owner) const;

    Friendship MayInvite;
    std::int64_t lifetimeMs = DefaultLifetimeMs;
    // Makes the next code (tests may force one); empty: random.
    std::function<std::string()> NextCode;
    std::vector<Invite> invites;  // in creation order

private:
    std::string NewCode();
    void Refresh(Invite& invite);
    std::int64_t Now() const;

    TestBackend& backend;
    MatchStore& store;
    NowMs now;
    std::mt19937 random;
};

}  // namespace velmo::backend
