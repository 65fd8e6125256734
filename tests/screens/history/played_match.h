#pragma once
// A whole match really played by the test backend: two bot seats play it through the rules engine
// and the backend's signed dice, and its snapshot and full event log are read back as a replay
// download would receive them.

#include <optional>
#include <string>
#include <vector>

#include "backend/house_opponent.h"
#include "backend/match_store.h"
#include "backend/test_backend.h"
#include "rules/bot_difficulty.h"
#include "screens/history/replay_builder.h"

namespace velmo::testing {

struct PlayedMatch {
    PlayedMatch() {
        white = backend::HouseOpponent::Attach(server, store, BotDifficulty::Beginner, "White");
        black = backend::HouseOpponent::Attach(server, store, BotDifficulty::Beginner, "Black");
        id = store.Create(white, black);
        Read();
    }

    // Reads the snapshot and every event again.
    void Read() {
        final = store.Snapshot(id);
        events.clear();
        for (;;) {
            auto page = store.EventsAfter(id, events.empty() ? 0 : events.back().sequence);
            if (page.empty()) break;
            events.insert(events.end(), page.begin(), page.end());
        }
    }

    ReplayBuilder::KeyLookup Keys() const {
        return [pem = server.SigningKeyPem(),
                keyId = final->signingKeyId](const WireText& wanted) -> std::optional<std::string> {
            if (wanted != keyId) return std::nullopt;
            return pem;
        };
    }

    // The index of the n-th event (from 0) of a kind; -1 when there is none.
    int Find(std::string_view kind, int nth = 0) const {
        for (std::size_t i = 0; i < events.size(); ++i)
            if (events[i].kind == kind && nth-- == 0) return static_cast<int>(i);
        return -1;
    }

    backend::TestBackend server;
    backend::MatchStore store{server.SigningKey()};
    std::string white;
    std::string black;
    std::string id;
    std::optional<MatchReply> final;
    std::vector<MetaReplayEvent> events;
};

}  // namespace velmo::testing
