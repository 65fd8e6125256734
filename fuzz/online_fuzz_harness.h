#pragma once
// One online session against the local backend over loopback, for the fuzz targets of the online
// readers and for the seed maker. The session's live event stream is a feed that hands out the
// messages the target queues; snapshots and event pages come from the backend, or from the input
// through scripted replies.
//
// Seeds hold the placeholders "@MATCH@", "@ME@" and "@HOUSE@" for the ids of a run, and are signed
// again with this run's backend key when the input asks for it (the key is new in every process).

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "backend/house_opponent.h"
#include "backend/match_routes.h"
#include "backend/match_store.h"
#include "backend/test_backend.h"
#include "common/log.h"
#include "common/preference_store.h"
#include "fuzz_check.h"
#include "localisation/game_locale.h"
#include "platform/core/component_host.h"
#include "platform/core/fake_clock.h"
#include "platform/secure_storage/memory_secure_storage.h"
#include "rules/fair_dice.h"
#include "rules/rules_engine.h"
#include "services/velmo_api_client.h"
#include "sessions/online_event_feed.h"
#include "sessions/online_match_controller.h"

namespace velmo::fuzzing {

inline void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) return;
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

class OnlineFuzz {
public:
    // The live stream: always connected, delivering what `messages` holds.
    class Feed final : public OnlineEventFeed {
    public:
        explicit Feed(OnlineFuzz& owner) : owner(owner) {}
        bool Connected() const override { return true; }
        double SilenceSeconds() const override { return 0; }
        bool TryRead(std::string& message) override {
            if (owner.messages.empty()) return false;
            message = std::move(owner.messages.front());
            owner.messages.pop_front();
            return true;
        }
        bool TakeResyncRequired() override { return false; }
        void Reconnect() override {}
        void AcknowledgeSnapshot(std::int64_t) override {}
        void Dispose() override {}

    private:
        OnlineFuzz& owner;
    };

    OnlineFuzz() {
        GameLocale::Initialize(UiLanguage::English, {}, true);
        Log::SetSink([](LogLevel, std::string_view) {});
        backend::RegisterMatchRoutes(server, store);
        store.SetEventSink([this](const std::string&, const std::string& message) {
            std::lock_guard hold(loggedGate);
            logged.push_back(message);
        });
        server.Start();
        server.Exclusive(
            [&] { house = backend::HouseOpponent::Attach(server, store, BotDifficulty::Beginner); });
        ApiTimeouts timeouts;
        timeouts.requestSeconds = 600;
        timeouts.historyTimeoutSeconds = timeouts.historyAbortSeconds = 300;
        timeouts.eventsTimeoutSeconds = timeouts.eventsAbortSeconds = 300;
        timeouts.socialTimeoutSeconds = timeouts.socialAbortSeconds = 300;
        const std::string config = nlohmann::json{
            {"apiBaseUrl", server.Origin()},
            {"fairnessPublicKeyPem",
             server.SigningKeyPem()}}.dump();
        client = std::make_unique<VelmoApiClient>(VelmoApiClientSetup{
            .appConfig = config, .clock = &clock, .secureStorage = &storage, .timeouts = timeouts});
        bool done = false;
        client->EnsureGuest([&](bool, ApiErrorText) { done = true; });
        RunUntil([&] { return done; });
        me = client->Account() && client->Account()->id ? *client->Account()->id : std::string();
        host = std::make_unique<platform::ComponentHost>(clock);
        session = host->AddComponent(std::make_unique<OnlineMatchController>(OnlineMatchController::Services{
            .Clock = &clock,
            .Preferences = &preferences,
            .Reachability = [] { return platform::NetworkReachability::ReachableViaLocalNetwork; },
            .OpenEvents = [this](const std::string&, std::int64_t) -> std::unique_ptr<OnlineEventFeed> {
                return std::make_unique<Feed>(*this);
            }}));
        session->OnEnable();
    }

    ~OnlineFuzz() {
        host.reset();
        server.Stop();
    }

    OnlineMatchController& Session() { return *session; }

    void Frame() {
        client->Update();
        if (host) host->Step();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }

    bool RunUntil(const std::function<bool()>& done, double realSeconds = 5) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            Frame();
        }
        return true;
    }

    void RunFrames(int frames) {
        for (int i = 0; i < frames; ++i) Frame();
    }

    // A new match against the house with the device user as White, run until it is active and
    // connected (false when it did not get there).
    bool NewMatch() {
        session->ClearSession();
        server.ClearScripts();
        messages.clear();
        {
            std::lock_guard hold(loggedGate);
            logged.clear();
        }
        server.Exclusive([&] { matchId = store.Create(me, house); });
        session->Begin(*client, matchId);
        return RunUntil([&] {
            const auto& document = session->Document();
            return session->IsConnected() && document && document->status == "active" && session->State();
        });
    }

    std::string Path(std::string_view tail) const { return "/api/v1/matches/" + matchId + std::string(tail); }

    // A seed's text with this run's ids in place of the placeholders.
    std::string Fill(std::string text) const {
        ReplaceAll(text, "@MATCH@", matchId);
        ReplaceAll(text, "@ME@", me);
        ReplaceAll(text, "@HOUSE@", house);
        return text;
    }
    // A text of this run with placeholders in place of its ids.
    std::string Template(std::string text) const {
        ReplaceAll(text, matchId, "@MATCH@");
        ReplaceAll(text, me, "@ME@");
        ReplaceAll(text, house, "@HOUSE@");
        return text;
    }

    // The snapshot signed again with this run's key, as the backend would sign it; the text as it is
    // when it is not a snapshot.
    std::string Signed(const std::string& body) const {
        auto reply = ParseRecord<MatchReply>(body);
        if (!reply) return body;
        const RandomProof proof = OnlineMatchController::Proof(*reply);
        const auto& key = server.SigningKey();
        if (reply->commitmentSignature)
            reply->commitmentSignature = key.SignBase64(FairDice::CommitmentPayload(proof));
        if (reply->startSignature) reply->startSignature = key.SignBase64(FairDice::StartPayload(proof));
        if (reply->finalSignature) reply->finalSignature = key.SignBase64(FairDice::FinalPayload(proof));
        return ToJson(*reply);
    }

    // Whether a clock text is what a player can read: minutes, ":", two digits of seconds.
    static bool ReadableClock(const std::string& text) {
        const auto colon = text.find(':');
        if (colon == std::string::npos || colon == 0 || colon > 2 || text.size() != colon + 3) return false;
        for (std::size_t i = 0; i < text.size(); ++i)
            if (i != colon && (text[i] < '0' || text[i] > '9')) return false;
        return text[colon + 1] <= '5';
    }

    // The properties every state of the session keeps, whatever the backend said.
    void CheckSession() {
        auto& s = *session;
        FUZZ_CHECK(ReadableClock(s.OwnClock()) && ReadableClock(s.OpponentClock()));
        if (const auto left = s.ActiveTurnSecondsRemaining()) FUZZ_CHECK(*left >= 0);
        if (s.State()) FUZZ_CHECK(s.Snapshot() != nullptr);
        for (int die : s.RemainingDice()) FUZZ_CHECK(die >= 1 && die <= 6);
        (void)s.TurnLabel();
        (void)s.ConnectionLabel();
        (void)s.AttentionText();
        (void)s.ResultSummary();
    }

    // Drafts the first legal turn and confirms it, when the session lets the device user play.
    bool PlayFirstLegalTurn() {
        auto snapshot = session->Snapshot();
        if (!snapshot || !snapshot->InputEnabled || !session->State()) return false;
        auto turns = RulesEngine::GetLegalTurns(session->State(), session->Dice());
        if (turns->empty() || (*turns)[0].IsPass()) return false;
        for (const auto& step : (*turns)[0].Steps()) {
            session->MoveFromTo(step.From(), step.To());
            for (const auto& choice : session->PendingMoveChoices())
                if (choice.Steps().size() == 1 && choice.Steps()[0] == step) {
                    const std::string id = choice.Id();
                    session->ChooseMoveChoice(id);
                    break;
                }
        }
        if (!session->CanConfirm()) return false;
        session->Confirm();
        return true;
    }

    backend::TestBackend server;
    backend::MatchStore store{server.SigningKey()};
    std::string house;
    std::string me;
    std::string matchId;
    std::deque<std::string> messages;  // for the session's live stream
    std::mutex loggedGate;
    std::vector<std::string> logged;  // what the backend sent to the stream, under loggedGate
    platform::FakeClock clock{0.1};
    platform::MemorySecureStorage storage;
    MemoryPreferenceStore preferences;
    std::unique_ptr<VelmoApiClient> client;
    std::unique_ptr<platform::ComponentHost> host;
    platform::WeakHandle<OnlineMatchController> session;
};

}  // namespace velmo::fuzzing
