/*
 * Pairs waiting accounts into ranked matches without a timer of its own: ageing, pairing and the
 * house fallback all happen in Sweep, which the join, heartbeat and poll routes run. `order` holds
 * the waiting accounts, while `entries` also keeps matched ones, so a player can still poll for
 * the match id after leaving `order`. `expired` remembers dropped accounts until they join again
 * or leave. An account in `order` must also be in `entries`, because Sweep looks it up with `at`,
 * which throws on a missing key.
 */
#include "backend/match_queue.h"

#include <algorithm>
#include <chrono>

#include "backend/match_store.h"
#include "backend/test_backend.h"
#include "platform/core/bounded_json.h"
#include "services/api_records.h"
#include "services/wire_json.h"

namespace velmo::backend {

namespace {

HttpAnswer Reply(std::string status, std::string matchId = {}) {
    QueueReply reply;
    reply.status = std::move(status);
    if (!matchId.empty()) reply.matchId = std::move(matchId);
    return HttpAnswer::Json(200, ToJson(reply));
}

}  // namespace

MatchQueue::MatchQueue(TestBackend& backend, MatchStore& store, MatchQueueSettings settings, Seconds now)
    : backend(backend), store(store), settings(settings), now(std::move(now)) {}

double MatchQueue::Now() const {
    if (now) return now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void MatchQueue::Drop(const std::string& accountId) {
    if (entries.erase(accountId) == 0) return;
    std::erase(order, accountId);
    expired[accountId] = true;
}

std::vector<std::string> MatchQueue::Waiting() const {
    return order;
}

std::optional<std::string> MatchQueue::MatchOf(const std::string& accountId) const {
    auto it = entries.find(accountId);
    if (it == entries.end() || it->second.matchId.empty()) return std::nullopt;
    return it->second.matchId;
}

void MatchQueue::Pair(const std::string& white, const std::string& black) {
    const std::string id = store.Create(white, black, true);
    // The braced list copies both names. Sweep passes references into `order` itself, and the
    // erase below shifts or destroys those elements. The house has no entry when it only fills a
    // seat, hence the lookup.
    for (const auto& account : {white, black}) {
        std::erase(order, account);
        if (auto it = entries.find(account); it != entries.end()) it->second.matchId = id;
    }
}

void MatchQueue::Sweep() {
    const double t = Now();
    for (auto it = order.begin(); it != order.end();) {
        const Entry& entry = entries.at(*it);
        // Only waiting accounts age; matched ones have left `order`. With a limit of 25, a gap of
        // exactly 25 seconds stays and 25.1 is dropped. `order` is erased last because `*it` is
        // the key for the other two maps.
        if (t - entry.lastHeartbeat > settings.DropAfterSeconds) {
            expired[*it] = true;
            entries.erase(*it);
            it = order.erase(it);
        } else {
            ++it;
        }
    }
    while (order.size() >= 2) Pair(order[0], order[1]);
    if (order.size() == 1 && !house.empty() && settings.HouseAfterSeconds > 0 &&
        t - entries.at(order[0]).joined >= settings.HouseAfterSeconds)
        Pair(order[0], house);
}

void MatchQueue::RegisterRoutes() {
    backend.Route("POST", "/api/v1/queue", [this](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        nlohmann::json body = platform::ParseBoundedJson(call.body);
        if (!body.is_object() || !body.contains("protocolVersion") ||
            !body["protocolVersion"].is_number_integer() || !body.contains("measuredRttMs") ||
            !body["measuredRttMs"].is_number_integer() || body["measuredRttMs"].get<long long>() < 1)
            return HttpAnswer::Problem(400, "invalid_request");
        if (body["protocolVersion"].get<long long>() != settings.ProtocolVersion)
            return HttpAnswer::Problem(426, "protocol_update_required");
        const std::string& account = *who.accountId;
        const double t = Now();
        expired.erase(account);
        auto [it, added] = entries.try_emplace(account);
        // A repeated join while waiting only refreshes the heartbeat, so the place in `order` and
        // the wait for the house are kept. A join after a match starts a fresh entry and forgets
        // the old match id.
        if (added || !it->second.matchId.empty()) {
            it->second = Entry{t, t, body["measuredRttMs"].get<int>(), {}};
            if (std::find(order.begin(), order.end(), account) == order.end()) order.push_back(account);
        } else {
            it->second.lastHeartbeat = t;
        }
        // Runs after the heartbeat is set, so the caller's own entry counts as fresh and a second
        // player can be matched in this very reply.
        Sweep();
        if (auto match = MatchOf(account)) return Reply("matched", *match);
        return Reply("waiting");
    });
    backend.Route("POST", "/api/v1/queue/heartbeat", [this](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        // Sweeping before the refresh means a heartbeat that comes too late gets 404 instead of
        // reviving the entry.
        Sweep();
        auto it = entries.find(*who.accountId);
        if (it == entries.end()) return HttpAnswer::Problem(404, "queue_entry_not_found");
        it->second.lastHeartbeat = Now();
        return HttpAnswer::Json(200, "{}");
    });
    backend.Route("GET", "/api/v1/queue", [this](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        // Polling does not count as a heartbeat; a client that only polls is dropped in the end.
        Sweep();
        auto it = entries.find(*who.accountId);
        if (it != entries.end())
            return it->second.matchId.empty() ? Reply("waiting") : Reply("matched", it->second.matchId);
        return Reply(expired.count(*who.accountId) ? "expired" : "idle");
    });
    backend.Route("DELETE", "/api/v1/queue", [this](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        entries.erase(*who.accountId);
        std::erase(order, *who.accountId);
        // Clears the mark too, so a player who leaves reads "idle" afterwards. A match already
        // made is not touched.
        expired.erase(*who.accountId);
        return HttpAnswer::Json(200, "{}");
    });
}

}  // namespace velmo::backend
