#pragma once
// The test backend's in-match reactions: "/api/v1/matches/{id}/reactions" (GET with "?after=c",
// POST a reaction). Each match keeps one feed of reactions with ids counting from 1. A participant
// of an active match may send one of the five known phrases; the backend holds every player to two
// cool-downs, one across all phrases ("reaction_limit") and one per phrase
// ("reaction_repeat_limit"), both refused with 429 and the seconds left, and a resent command id
// answers the reaction it made the first time. Every new reaction also goes out as a "reaction"
// message on the match's event stream, through the message sink (called under the backend's lock;
// the sink only queues, the socket is fed from outside the lock).
//
// The state is read and changed under the backend's lock (inside handlers directly, elsewhere
// through TestBackend::Exclusive).

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "services/meta_records.h"

namespace velmo::backend {

class MatchStore;
class TestBackend;

struct ReactionCooldowns {
    int sendSeconds = 3;     // after any reaction, before the next
    int repeatSeconds = 20;  // after a phrase, before the same phrase again
};

class ReactionRoutes {
public:
    using NowMs = std::function<std::int64_t()>;
    using MessageSink = std::function<void(const std::string& matchId, const std::string& message)>;

    static constexpr std::size_t PageSize = 100;

    // Registers the routes on the backend; neither it nor the store may outlive this object. `now`
    // gives the time the cool-downs run on, in milliseconds (default: the system clock).
    ReactionRoutes(TestBackend& backend, MatchStore& store, NowMs now = {});

    void SetMessageSink(MessageSink sink) { messageSink = std::move(sink); }

    // A reaction in the feed as if `accountId` had sent it, without cool-downs and without a
    // stream message (a feed that was there before the player looked).
    SocialReaction Add(const std::string& matchId, const std::string& accountId, const std::string& reaction);
    const std::vector<SocialReaction>& Feed(const std::string& matchId);
    // The stream message that announces `reaction`.
    std::string Message(const std::string& matchId, const SocialReaction& reaction) const;

    ReactionCooldowns cooldowns;

private:
    struct MatchFeed {
        std::vector<SocialReaction> reactions;
        std::map<std::string, std::int64_t, std::less<>> nextSendMs;               // by account
        std::map<std::pair<std::string, std::string>, std::int64_t> nextRepeatMs;  // account, phrase
        std::map<std::pair<std::string, std::string>, SocialReaction> commands;    // account, command
    };

    std::int64_t Now() const;

    MatchStore& store;
    NowMs now;
    MessageSink messageSink;
    std::map<std::string, MatchFeed, std::less<>> feeds;
};

}  // namespace velmo::backend
