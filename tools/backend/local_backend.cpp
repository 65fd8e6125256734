/*
 * Wires the route modules to one server and one match store, then adds the house opponent and the
 * event socket. Match and reaction messages take the same path: a sink appends them to the outbox
 * under outboxGate, and the sender thread hands them to the hub.
 */
#include "backend/local_backend.h"

#include "backend/house_opponent.h"
#include "backend/match_routes.h"
#include "backend/replay_routes.h"
#include "backend/standings_routes.h"

namespace velmo::backend {

LocalBackend::LocalBackend(LocalBackendSettings settings) {
    RegisterMatchRoutes(server, store);
    RegisterReplayRoutes(server, store);
    RegisterStandingsRoutes(server, store);
    RegisterSeasonRoutes(server, seasons);
    queue.Settings().HouseAfterSeconds = settings.houseAfterSeconds;
    queue.RegisterRoutes();
    rematches.RegisterRoutes();
    server.Exclusive([&] {
        house = HouseOpponent::Attach(server, store, settings.houseDifficulty, settings.houseName);
        queue.SetHouseOpponent(house);
        rematches.AcceptOffersFor(house);
        // Only a friend may be invited by id.
        invites.MayInvite = [this](const std::string& owner, const std::string& target) {
            return friends.AreFriends(owner, target);
        };
    });
    server.AttachEventSocket(&hub);
    store.SetEventSink([this](const std::string& matchId, const std::string& message) {
        {
            std::lock_guard hold(outboxGate);
            outbox.emplace_back(matchId, message);
        }
        outboxReady.notify_one();
    });
    reactions.SetMessageSink([this](const std::string& matchId, const std::string& message) {
        {
            std::lock_guard hold(outboxGate);
            outbox.emplace_back(matchId, message);
        }
        outboxReady.notify_one();
    });
}

LocalBackend::~LocalBackend() {
    Stop();
}

void LocalBackend::Start(std::uint16_t port) {
    {
        // Cleared before the thread starts, or a sender begun after an earlier Stop would return
        // at once.
        std::lock_guard hold(outboxGate);
        stopping = false;
    }
    server.Start(port);
    // Assigning over a joinable thread ends the program, so a repeated Start keeps the running
    // sender.
    if (!sender.joinable()) sender = std::thread([this] { SendEvents(); });
}

void LocalBackend::Stop() {
    {
        // Changed under the mutex so the sender cannot miss the wake-up between testing its
        // condition and going to sleep.
        std::lock_guard hold(outboxGate);
        stopping = true;
    }
    outboxReady.notify_all();
    if (sender.joinable()) sender.join();
    server.Stop();  // before the store that its routes use goes away
    hub.Stop();
}

std::optional<std::string> LocalBackend::SocketAccount(std::string_view token) {
    std::optional<std::string> account;
    server.Exclusive([&] {
        // Wraps the token in a made-up call, so sockets pass the same authentication as HTTP
        // requests.
        HttpCall call;
        call.headers.emplace_back("Authorization", "Bearer " + std::string(token));
        account = server.Auth().Authenticate(call).accountId;
    });
    return account;
}

void LocalBackend::SendEvents() {
    std::unique_lock hold(outboxGate);
    for (;;) {
        outboxReady.wait(hold, [this] { return stopping || !outbox.empty(); });
        // Stopping wins over pending messages, which stay unsent in the outbox.
        if (stopping) return;
        auto sending = std::move(outbox);
        // A moved-from deque has unspecified contents, so it is emptied explicitly.
        outbox.clear();
        // Released while pushing, so the sinks can keep queueing without waiting for the hub.
        hold.unlock();
        for (auto& [matchId, message] : sending) hub.Push(matchId, SocketFrame::Text(std::move(message)));
        hold.lock();
    }
}

}  // namespace velmo::backend
