// The backend's problem codes and the catalogue texts the client shows for them.

#include <string_view>
#include <utility>

#include "services/velmo_api_client.h"

namespace velmo {

namespace {

// One row of the lookup table: the code as the backend sends it and the catalogue key shown for
// it. Both are views of string literals, which live as long as the program, so nothing is copied
// or freed.
struct CodeText {
    std::string_view code;
    std::string_view key;
};

// Rows are ordered by catalogue key, which puts codes sharing a text side by side:
// "invite_expired", "invite_not_found" and "rematch_not_found" all show "api.invite_unavailable".
// A code should appear once, since the lookup stops at its first row.
constexpr CodeText ProblemCodes[] = {
    {"active_match_exists", "api.active_match"},
    {"already_friends", "api.already_friends"},
    {"link_session_required", "api.auth_flow_changed"},
    {"identity_conflict", "api.email_already_linked"},
    {"invalid_code", "api.invalid_code"},
    {"invalid_email", "api.invalid_email"},
    {"invalid_invite_code", "api.invalid_invite"},
    {"invalid_display_name", "api.invalid_name"},
    {"invalid_appeal_context", "api.invalid_report"},
    {"invalid_report_target", "api.invalid_report"},
    {"invite_already_joined", "api.invite_joined"},
    {"invite_expired", "api.invite_unavailable"},
    {"invite_not_found", "api.invite_unavailable"},
    {"rematch_not_found", "api.invite_unavailable"},
    {"account_link_required", "api.link_required"},
    {"maintenance_active", "api.maintenance"},
    {"match_not_found", "api.match_unavailable"},
    {"player_busy", "api.player_busy"},
    {"profile_not_found", "api.player_unavailable"},
    {"invalid_opponent", "api.player_unavailable"},
    {"player_unavailable", "api.player_unavailable"},
    {"queue_cooldown", "api.queue_cooldown"},
    {"replay_not_ready", "api.replay_pending"},
    {"request_already_answered", "api.request_unavailable"},
    {"request_not_found", "api.request_unavailable"},
    {"restriction_not_found", "api.request_unavailable"},
    {"season_not_closed", "api.season_pending"},
    {"authentication_busy", "api.server_busy"},
    {"rematch_limit", "api.server_busy"},
    {"latency_too_high", "api.slow_connection"},
    {"state_conflict", "api.state_changed"},
    {"not_your_turn", "api.state_changed"},
    {"match_not_active", "api.state_changed"},
    {"rematch_requires_result", "api.state_changed"},
    {"invalid_support_message", "api.support_invalid"},
    {"support_limit", "api.support_limit"},
    {"ticket_resolved", "api.ticket_closed"},
    {"ticket_full", "api.ticket_full"},
    {"ticket_not_found", "api.ticket_unavailable"},
    {"protocol_update_required", "api.update_required"},
    {"reaction_limit", "social.reaction_limit"},
    {"reactions_unavailable", "social.reactions_unavailable"},
    {"invalid_reaction", "social.reactions_unavailable"},
    {"rematch_pending", "social.rematch_busy"},
    {"rematch_expired", "social.rematch_expired"},
    {"ranked_restricted", "social.restricted"},
};

}  // namespace

// Looks the code up by a linear scan and an exact, case-sensitive comparison. An absent code or
// one without a row gives the caller's fallback, so a new backend code still yields a text. Codes
// that share a key cannot be told apart afterwards: "state_conflict" and "not_your_turn" both
// become "api.state_changed", so a caller that must distinguish them has to look at the code
// itself.
ApiErrorText VelmoApiClient::FailureForCode(const WireText& code, ApiErrorText fallback) {
    if (!code) return fallback;
    for (const auto& entry : ProblemCodes)
        if (entry.code == *code) return ApiError(entry.key);
    return fallback;
}

}  // namespace velmo
