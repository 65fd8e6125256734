#pragma once
// The whole local backend in one object: the auth and account routes, online matches with their
// event socket, the ranked queue with the house opponent, replays, standings, seasons, account data,
// support, friends and preferences. It is what the hand-run server (and so scripts/run.sh) serves;
// tests that need one module compose their own backend instead.
//
// Match events go out on the event socket from a thread of their own, outside the backend's lock.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "backend/account_data_routes.h"
#include "backend/event_socket.h"
#include "backend/friend_routes.h"
#include "backend/http_types.h"
#include "backend/invite_routes.h"
#include "backend/match_queue.h"
#include "backend/match_store.h"
#include "backend/preference_routes.h"
#include "backend/reaction_routes.h"
#include "backend/rematch_routes.h"
#include "backend/season_routes.h"
#include "backend/support_routes.h"
#include "backend/test_backend.h"
#include "rules/bot_difficulty.h"

namespace velmo::backend {

struct LocalBackendSettings {
    // A player left alone in the ranked queue this long plays the house opponent.
    double houseAfterSeconds = 10;
    BotDifficulty houseDifficulty = BotDifficulty::Intermediate;
    std::string houseName = "House";
};

class LocalBackend {
public:
    explicit LocalBackend(LocalBackendSettings settings = {});
    ~LocalBackend();
    LocalBackend(const LocalBackend&) = delete;
    LocalBackend& operator=(const LocalBackend&) = delete;

    // Binds 127.0.0.1 on the port (0: an ephemeral one). Throws when the port is taken.
    void Start(std::uint16_t port = 0);
    // Stops serving; the event thread ends. Called by the destructor.
    void Stop();

    std::string Origin() const { return server.Origin(); }
    TestBackend& Server() { return server; }
    MatchStore& Store() { return store; }
    EventSocketHub& Hub() { return hub; }
    // The account the house opponent plays.
    const std::string& HouseAccount() const { return house; }

private:
    std::optional<std::string> SocketAccount(std::string_view token);
    void SendEvents();

    TestBackend server;
    MatchStore store{server.SigningKey()};
    MatchQueue queue{server, store};
    RematchBook rematches{server, store};
    EventSocketHub hub{[this](std::string_view token) { return SocketAccount(token); }};
    SeasonBook seasons;
    PreferenceRoutes preferences{server};
    AccountDataRoutes accountData{server};
    SupportRoutes support{server};
    FriendRoutes friends{server};
    InviteRoutes invites{server, store};
    ReactionRoutes reactions{server, store};
    std::string house;

    std::mutex outboxGate;
    std::condition_variable outboxReady;
    std::deque<std::pair<std::string, std::string>> outbox;
    bool stopping = false;
    std::thread sender;
};

}  // namespace velmo::backend
