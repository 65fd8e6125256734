#pragma once
// The rules of friend invitations that do not need a screen: the one-time codes a player types,
// the friend ids an invitation is addressed to, the request bodies and paths, and what a poll's
// answer means.

#include <optional>
#include <string>
#include <string_view>

#include "services/meta_records.h"

namespace velmo::invite {

// Digits 2 to 9 and the capital letters without I and O.
inline constexpr std::string_view CodeAlphabet = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
inline constexpr std::size_t CodeLength = 6;

// Exactly six characters of the alphabet.
bool IsCode(std::string_view code);
// The typed code trimmed and upper-cased, when it is a code; none otherwise.
std::optional<std::string> NormalizeCode(std::string_view typed);
// A friend's account id in its canonical form, when it reads as a non-zero GUID; none otherwise.
std::optional<std::string> TargetId(std::string_view id);

// POST "/invites": "{}" for an open invitation, else the addressed friend.
std::string CreateBody(const std::optional<std::string>& target);
// POST "/invites/join".
std::string JoinBody(const std::string& code);
// "/invites/{id}"; the id must already be canonical.
std::string InvitePath(const std::string& id);
// A receipt the app can follow: a canonical non-zero id and a code.
bool UsableReceipt(const MetaInviteReceipt& receipt);

// What one poll's answer means.
enum class PollOutcome {
    Waiting,    // ask again after the short wait
    Failed,     // no answer: ask again after the long wait
    Joined,     // someone joined: the match opens
    Expired,    // the code ran out
    Cancelled,  // cancelled, here or elsewhere
};
PollOutcome ReadPoll(const std::optional<MetaInviteStatus>& status);

}  // namespace velmo::invite
