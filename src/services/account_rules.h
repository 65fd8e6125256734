#pragma once
// The rules of the account and support screens that do not need a screen: e-mail addresses and
// one-time codes, display names, the deletion word, support draft keys, command ids, request
// bodies and paths, the About links and the licence notice blocks.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/support_draft_store.h"

namespace velmo::account {

// --- Sign-in ---
// Reads an address in either the bare form "local@domain" or the display-name form
// "Name <local@domain>" and answers the bare address. Throws std::invalid_argument for text that
// is not an address (the caller decides what that means).
std::string ParseMailAddress(std::string_view text);
// An address the sign-in sheet accepts: it parses and its bare address is the whole text.
bool ValidEmail(std::string_view email);
// Exactly six ASCII digits.
bool ValidCode(std::string_view code);

// --- Profile ---
inline constexpr std::size_t NameMinimum = 3;
inline constexpr std::size_t NameMaximum = 24;
// The trimmed name, when it is 3 to 24 characters long and holds no control character and none of
// < > @ \ /. None otherwise.
std::optional<std::string> ValidDisplayName(std::string_view name);
// Whether the trimmed text is "DELETE" or "УДАЛИТЬ" in any mix of cases.
bool IsDeletionWord(std::string_view text);
// The first 8 characters of an account id (the whole id when it is no longer).
std::string ShortAccountId(std::string_view id);
// Sign-out answers: whether the device forgets the sign-in after this outcome. A backend that
// cannot be reached, or a sign-in it no longer knows, still leaves the device signed out.
bool SignOutClearsDevice(bool ok, std::string_view errorKey);

// --- Support ---
inline constexpr std::size_t SupportMinimum = 3;
inline constexpr std::size_t SupportLimit = 2000;
// The canonical (lower-case, hyphenated) form of any GUID text; none when it is not one.
std::optional<std::string> CanonicalGuid(std::string_view text);
// Draft keys: "new:" + category + ":" + match + ":" + target (+ ":sanction:" + sanction), and
// "reply:" + ticket id.
std::string NewTicketDraftKey(std::string_view category, std::string_view matchId, std::string_view targetId,
                              std::string_view sanctionId);
std::string ReplyDraftKey(std::string_view ticketId);
// The command id for sending `text` (already trimmed) from this draft: the draft's own while it is
// still pending for the same text, else a new one that becomes the draft's pending command. The
// caller saves the scope before sending.
std::string SupportCommand(SupportDraftStore::Draft& draft, const std::string& text);
// Request bodies. Optional ids are added only when they parse as GUIDs, in canonical form.
std::string NewTicketBody(std::string_view commandId, std::string_view category, std::string_view body,
                          std::string_view matchId, std::string_view targetId, std::string_view sanctionId);
std::string ReplyBody(std::string_view commandId, std::string_view body);
// Paths (under "/api/v1"). A ticket id must be a canonical GUID; none for anything else.
std::string TicketsPath();
std::optional<std::string> OlderTicketsPath(std::string_view cursor);
std::optional<std::string> TicketPath(std::string_view ticketId);
std::optional<std::string> TicketMessagesPath(std::string_view ticketId);
// Catalogue keys of a category's title and a status.
std::string SupportTopicKey(std::string_view category);
std::string SupportStatusKey(std::string_view status);

// --- About ---
// Whether an outside link may be offered: an absolute URI whose scheme is written "https".
bool IsHttpsLink(std::string_view url);
// The notices cut into blocks of `size` characters (code points), the last one shorter.
std::vector<std::string> NoticeBlocks(std::string_view text, std::size_t size = 1000);

// --- Text helpers ---
std::size_t CodePointCount(std::string_view text);

}  // namespace velmo::account
