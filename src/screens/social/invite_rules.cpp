/*
 * Decides which invitation codes, ids and receipts are usable and turns a poll's reply into the
 * next step. NormalizeCode and TargetId prepare input for JoinBody and CreateBody, which check
 * nothing themselves, just as InvitePath does not. Each function works on its arguments alone.
 */
#include "screens/social/invite_rules.h"

#include <nlohmann/json.hpp>

#include "platform/core/guid.h"
#include "services/support_draft_store.h"

namespace velmo::invite {

bool IsCode(std::string_view code) {
    if (code.size() != CodeLength) return false;
    for (char c : code)
        if (CodeAlphabet.find(c) == std::string_view::npos) return false;
    return true;
}

// Typed " k7m2pq " becomes "K7M2PQ"; "K7M2P0" is refused because 0 is not in the alphabet.
std::optional<std::string> NormalizeCode(std::string_view typed) {
    std::string code = SupportDraftStore::Trim(typed);
    // Only ASCII letters can become code letters; anything else stays and is refused below.
    for (char& c : code)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!IsCode(code)) return std::nullopt;
    return code;
}

std::optional<std::string> TargetId(std::string_view id) {
    auto guid = platform::Guid::TryParse(id);
    if (!guid || guid->IsZero()) return std::nullopt;
    return guid->ToString();
}

std::string CreateBody(const std::optional<std::string>& target) {
    if (!target) return "{}";
    nlohmann::json body{{"targetAccountId", *target}};
    return body.dump();
}

std::string JoinBody(const std::string& code) {
    nlohmann::json body{{"code", code}};
    return body.dump();
}

std::string InvitePath(const std::string& id) {
    return "/invites/" + id;
}

bool UsableReceipt(const MetaInviteReceipt& receipt) {
    return receipt.id && platform::Guid::IsCanonicalNonZero(*receipt.id) && receipt.code &&
           !receipt.code->empty();
}

PollOutcome ReadPoll(const std::optional<MetaInviteStatus>& status) {
    if (!status) return PollOutcome::Failed;
    // A match id wins over the status text, so a joined match opens whatever status comes with it.
    if (status->matchId && !status->matchId->empty()) return PollOutcome::Joined;
    if (status->status == "expired") return PollOutcome::Expired;
    if (status->status == "cancelled") return PollOutcome::Cancelled;
    // A missing or unfamiliar status also counts as waiting, so polling goes on.
    return PollOutcome::Waiting;
}

}  // namespace velmo::invite
