#pragma once
// The JSON records of the online match's commands and stream messages. Field names are the JSON
// keys, written in this order (see services/wire_json.h).

#include <cstdint>
#include <optional>
#include <vector>

#include "services/meta_records.h"
#include "services/wire_fields.h"

namespace velmo {

// The head of every text message of the match event stream.
struct StreamEnvelope {
    std::int64_t sequence = 0;
    WireText kind{};
    VELMO_WIRE_FIELDS(sequence, kind)
};

// A stream message of kind "reaction".
struct SocialFrame {
    std::optional<SocialReactionPage> payload{};
    VELMO_WIRE_FIELDS(payload)
};

// Body of POST "/matches/{id}/ready".
struct ReadyRequest {
    WireText commandId{};
    WireText commitment{};
    WireText nonce{};
    VELMO_WIRE_FIELDS(commandId, commitment, nonce)
};

// Body of POST "/matches/{id}/resign".
struct ResignRequest {
    WireText commandId{};
    std::int64_t expectedSequence = 0;
    VELMO_WIRE_FIELDS(commandId, expectedSequence)
};

// One step of a turn command; `to` = -1 bears off.
struct StepRequest {
    std::int32_t from = 0;
    std::int32_t to = 0;
    std::int32_t die = 0;
    VELMO_WIRE_FIELDS(from, to, die)
};

// Body of POST "/matches/{id}/turns".
struct TurnRequest {
    WireText commandId{};
    std::int64_t expectedSequence = 0;  // the snapshot the turn was drafted on
    std::optional<std::vector<StepRequest>> steps{};
    VELMO_WIRE_FIELDS(commandId, expectedSequence, steps)
};

// The event log as the motion replay reads it.
struct MotionEventPage {
    std::optional<std::vector<MetaReplayEvent>> events{};
    VELMO_WIRE_FIELDS(events)
};

}  // namespace velmo
