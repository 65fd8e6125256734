/*
 * Keeps one reaction feed per match and serves it in pages, while posting passes through a fixed
 * chain of checks before anything is stored. Access to the match comes first, then the request's
 * form, then a resent command, then the match status and the two cool-downs. Only a reaction that
 * passes them all enters the feed, starts both cool-downs, is remembered under its command id and
 * is handed to the message sink. Feeds are created the first time a match is asked for.
 */
#include "backend/reaction_routes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <string_view>

#include "backend/match_store.h"
#include "backend/test_backend.h"
#include "common/iso8601.h"
#include "platform/core/guid.h"
#include "services/wire_json.h"

namespace velmo::backend {

namespace {

constexpr std::array<std::string_view, 5> KnownReactions{"hello", "good_luck", "nice_move", "thanks",
                                                         "good_game"};

struct ReactionRequest {
    WireText commandId{};
    WireText reaction{};
    VELMO_WIRE_FIELDS(commandId, reaction)
};

struct ReactionMessage {
    std::int64_t sequence = 0;
    WireText kind{};
    std::optional<SocialReactionPage> payload{};
    VELMO_WIRE_FIELDS(sequence, kind, payload)
};

// Rounds up so that a client waiting the stated time is never early: 1 ms left gives 1 second,
// 2500 ms gives 3, 3000 ms gives 3. Callers make sure `untilMs` is later than `nowMs`.
int SecondsLeft(std::int64_t untilMs, std::int64_t nowMs) {
    return static_cast<int>((untilMs - nowMs + 999) / 1000);
}

HttpAnswer Refusal(const CommandOutcome& outcome) {
    return HttpAnswer::Problem(outcome.status, outcome.code);
}

}  // namespace

ReactionRoutes::ReactionRoutes(TestBackend& backend, MatchStore& matches, NowMs clock)
    : store(matches), now(std::move(clock)) {
    backend.Route("GET", "/api/v1/matches/{id}/reactions", [this, &backend](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        const std::string matchId = call.Param("id");
        if (const auto access = store.Access(matchId, *who.accountId); !access.Ok()) return Refusal(access);
        std::int64_t after = 0;
        if (auto text = call.Query("after")) {
            auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), after);
            // The whole text must be one non-negative number: "12x" stops before its end and is
            // refused, as are an empty value and "-1". Without the parameter the feed is read from
            // its start.
            if (error != std::errc() || end != text->data() + text->size() || after < 0)
                return HttpAnswer::Problem(400, "invalid_request");
        }
        SocialReactionPage page;
        page.reactions.emplace();
        const std::vector<SocialReaction>& feed = Feed(matchId);
        for (const SocialReaction& reaction : feed) {
            if (reaction.id <= after) continue;
            // A full page stops here, and its cursor is then the last id it holds. With 150
            // reactions the first page ends at cursor 100, and "after=100" fetches the other 50.
            if (page.reactions->size() == PageSize) break;
            page.reactions->push_back(reaction);
        }
        // The cursor covers what this page holds; with nothing newer it is the feed's end.
        if (!page.reactions->empty())
            page.cursor = page.reactions->back().id;
        else
            page.cursor = feed.empty() ? 0 : feed.back().id;
        return HttpAnswer::Json(200, ToJson(page));
    });

    backend.Route("POST", "/api/v1/matches/{id}/reactions", [this, &backend](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        const std::string& account = *who.accountId;
        const std::string matchId = call.Param("id");
        if (const auto access = store.Access(matchId, account); !access.Ok()) return Refusal(access);
        auto request = ParseRecord<ReactionRequest>(call.body);
        if (!request || !request->commandId || !platform::Guid::IsCanonicalNonZero(*request->commandId))
            return HttpAnswer::Problem(400, "invalid_request");
        if (!request->reaction || std::find(KnownReactions.begin(), KnownReactions.end(),
                                            *request->reaction) == KnownReactions.end())
            return HttpAnswer::Problem(400, "invalid_reaction");
        // This reference stays good across the call to Add below, which looks up the same map
        // entry.
        MatchFeed& feed = feeds[matchId];
        // Looked up before the status and cool-down checks, so a resend still gets its first
        // answer after the match has ended or while the sender is cooling down. The key includes
        // the account, so two players may use the same command id.
        if (const auto sent = feed.commands.find({account, *request->commandId}); sent != feed.commands.end())
            return HttpAnswer::Json(200, ToJson(sent->second));
        if (store.Status(matchId) != "active") return HttpAnswer::Problem(409, "reactions_unavailable");
        const std::int64_t nowMs = Now();
        // A reaction sent at 10000 ms with a 3 second cool-down blocks until 13000. At 11500 the
        // answer says 2 seconds; at exactly 13000 the next one passes.
        if (const auto next = feed.nextSendMs.find(account);
            next != feed.nextSendMs.end() && nowMs < next->second)
            return HttpAnswer::Problem(429, "reaction_limit", SecondsLeft(next->second, nowMs));
        const auto phrase = std::make_pair(account, *request->reaction);
        if (const auto next = feed.nextRepeatMs.find(phrase);
            next != feed.nextRepeatMs.end() && nowMs < next->second)
            return HttpAnswer::Problem(429, "reaction_repeat_limit", SecondsLeft(next->second, nowMs));

        // Add returns a copy, so the cool-down fields set below reach the sender's answer, the
        // remembered command and the stream message, but not the entry in the feed.
        SocialReaction reaction = Add(matchId, account, *request->reaction);
        feed.nextSendMs[account] = nowMs + cooldowns.sendSeconds * 1000LL;
        feed.nextRepeatMs[phrase] = nowMs + cooldowns.repeatSeconds * 1000LL;
        reaction.nextSendAfterSeconds = cooldowns.sendSeconds;
        reaction.nextRepeatAfterSeconds = cooldowns.repeatSeconds;
        feed.commands.emplace(std::make_pair(account, *request->commandId), reaction);
        if (messageSink) messageSink(matchId, Message(matchId, reaction));
        return HttpAnswer::Json(200, ToJson(reaction));
    });
}

std::int64_t ReactionRoutes::Now() const {
    if (now) return now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

SocialReaction ReactionRoutes::Add(const std::string& matchId, const std::string& accountId,
                                   const std::string& reaction) {
    MatchFeed& feed = feeds[matchId];
    SocialReaction added;
    // Ids follow from the feed's length, which works as long as entries are only appended. The
    // ascending order is also what GET relies on for its cursor.
    added.id = static_cast<std::int64_t>(feed.reactions.size()) + 1;
    added.accountId = accountId;
    added.reaction = reaction;
    const std::int64_t nowMs = Now();
    // A clock that gives a negative time is clamped to the Unix epoch before formatting.
    added.createdAt = Iso8601::FormatRoundTrip(nowMs > 0 ? nowMs : 0);
    feed.reactions.push_back(added);
    return added;
}

const std::vector<SocialReaction>& ReactionRoutes::Feed(const std::string& matchId) {
    return feeds[matchId].reactions;
}

std::string ReactionRoutes::Message(const std::string& matchId, const SocialReaction& reaction) const {
    ReactionMessage message;
    // Carries the match log's present sequence without advancing it, since a reaction is not an
    // event of that log.
    message.sequence = store.Sequence(matchId);
    message.kind = "reaction";
    SocialReactionPage page;
    page.reactions = std::vector<SocialReaction>{reaction};
    page.cursor = reaction.id;
    message.payload = page;
    return ToJson(message);
}

}  // namespace velmo::backend
