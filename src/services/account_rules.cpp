/*
 * Holds the stateless rules behind the account and support screens: what input is accepted, which
 * keys, ids, bodies and paths a request gets, and how long text is cut. Text arrives as UTF-8
 * bytes. Checks that depend on characters go through Decode, while cuts that must return the
 * original bytes step over them with SequenceLength. Ids reach a path only through IdSegment and a
 * ticket body only through CanonicalGuid. Nothing is kept between calls; SupportCommand and
 * MergeSupportPage are the two that write into an object of the caller.
 */
#include "services/account_rules.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include <algorithm>

#include "platform/core/guid.h"
#include "services/account_records.h"
#include "services/api_uri.h"

namespace velmo::account {

namespace {

// Decodes UTF-8 into code points; a malformed byte becomes U+FFFD.
std::u32string Decode(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the sequence length; 0 marks a byte that cannot
        // start one. 0xD0 >> 5 is 6, so 0xD0 opens a two-byte sequence.
        int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A sequence cut off by the end of the text is refused here, which keeps the inner loop
        // from reading past the end.
        if (length == 0 || i + length > text.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask strips the length bits from the lead byte. For 0xD0 0x90 it leaves 0x10, and
        // the next byte adds its low six bits: 0x10 << 6 | 0x10 is U+0410.
        char32_t point = length == 1 ? c : c & (0x7F >> length);
        bool good = true;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) good = false;
            point = (point << 6) | (next & 0x3F);
        }
        if (!good) {
            out.push_back(0xFFFD);
            // Only the lead byte is skipped, so a valid character right after a broken sequence is
            // still decoded.
            ++i;
            continue;
        }
        out.push_back(point);
        i += length;
    }
    return out;
}

// The length in bytes of the UTF-8 sequence that starts with this byte (1 for a stray byte).
std::size_t SequenceLength(unsigned char c) {
    // Looks at the lead byte alone, so the result may reach past the end of a truncated text;
    // callers clamp it. It is never 0, which keeps their loops moving.
    return c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
}

// Covers basic Latin and Cyrillic only, enough for the two deletion words; other code points come
// back unchanged.
char32_t Upper(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 32;
    if (c >= 0x0430 && c <= 0x044F) return c - 0x20;  // а..я
    if (c >= 0x0450 && c <= 0x045F) return c - 0x50;  // ѐ..џ
    return c;
}

bool IsAtext(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
}

// Accepts non-empty runs of permitted characters separated by single dots. A domain takes only
// letters, digits and hyphens, and one without a dot passes as a single label.
bool IsDotAtom(std::string_view text, bool domain) {
    if (text.empty() || text.front() == '.' || text.back() == '.') return false;
    char previous = 0;
    for (char c : text) {
        if (c == '.') {
            if (previous == '.') return false;
        } else if (domain) {
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
            if (!ok) return false;
        } else if (!IsAtext(c)) {
            return false;
        }
        previous = c;
    }
    if (domain) {
        // No label begins or ends with a hyphen.
        std::size_t start = 0;
        while (start <= text.size()) {
            auto end = text.find('.', start);
            if (end == std::string_view::npos) end = text.size();
            const auto label = text.substr(start, end - start);
            if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
            // After the last label, end equals the text size, so start becomes size + 1 and the
            // loop ends.
            start = end + 1;
        }
    }
    return true;
}

std::string BareAddress(std::string_view text) {
    // Splitting at the last "@" leaves an earlier one in the local part, where IsAtext refuses it:
    // "a@b@c" is malformed.
    const auto at = text.rfind('@');
    if (at == std::string_view::npos) throw std::invalid_argument("no at sign");
    const auto local = text.substr(0, at);
    const auto domain = text.substr(at + 1);
    // Both limits count bytes: 64 for the part before the "@", 254 for the whole address.
    if (local.size() > 64 || text.size() > 254) throw std::invalid_argument("too long");
    if (!IsDotAtom(local, false) || !IsDotAtom(domain, true)) throw std::invalid_argument("malformed");
    return std::string(text);
}

}  // namespace

std::size_t CodePointCount(std::string_view text) {
    return Decode(text).size();
}

std::string ParseMailAddress(std::string_view text) {
    if (text.empty()) throw std::invalid_argument("empty");
    if (text.back() == '>') {
        const auto open = text.rfind('<');
        if (open == std::string_view::npos) throw std::invalid_argument("unbalanced");
        return BareAddress(text.substr(open + 1, text.size() - open - 2));
    }
    return BareAddress(text);
}

bool ValidEmail(std::string_view email) {
    try {
        // The comparison turns away the display-name form, which parses but yields a shorter text
        // than was typed.
        return ParseMailAddress(email) == email;
    } catch (const std::invalid_argument&) {
        return false;
    }
}

bool ValidCode(std::string_view code) {
    if (code.size() != 6) return false;
    for (char c : code)
        if (c < '0' || c > '9') return false;
    return true;
}

std::optional<std::string> ValidDisplayName(std::string_view name) {
    auto trimmed = SupportDraftStore::Trim(name);
    const auto points = Decode(trimmed);
    // Length is measured in code points, so 24 Cyrillic letters pass although they take 48 bytes.
    if (points.size() < NameMinimum || points.size() > NameMaximum) return std::nullopt;
    for (char32_t c : points) {
        // U+FFFD is what Decode gives for malformed bytes, so this test also keeps broken UTF-8
        // out of names.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFD) return std::nullopt;
        if (c == U'<' || c == U'>' || c == U'@' || c == U'\\' || c == U'/') return std::nullopt;
    }
    return trimmed;
}

bool IsDeletionWord(std::string_view text) {
    auto points = Decode(SupportDraftStore::Trim(text));
    for (auto& c : points) c = Upper(c);
    return points == U"DELETE" || points == U"УДАЛИТЬ";
}

std::string ShortAccountId(std::string_view id) {
    std::size_t bytes = 0;
    // Counts whole sequences rather than bytes, so the cut does not split a valid character.
    for (int count = 0; bytes < id.size() && count < 8; ++count)
        bytes += SequenceLength(static_cast<unsigned char>(id[bytes]));
    return std::string(id.substr(0, std::min(bytes, id.size())));
}

bool SignOutClearsDevice(bool ok, std::string_view errorKey) {
    // Any other failure keeps the sign-in on the device.
    return ok || errorKey == "api.offline" || errorKey == "api.session_expired";
}

std::optional<std::string> CanonicalGuid(std::string_view text) {
    auto guid = platform::Guid::TryParse(text);
    if (!guid) return std::nullopt;
    return guid->ToString();
}

std::string NewTicketDraftKey(std::string_view category, std::string_view matchId, std::string_view targetId,
                              std::string_view sanctionId) {
    // Empty ids keep their colons, so a technical request without a match or target has the key
    // "new:technical::". The sanction part is added only when there is one.
    std::string key = "new:";
    key.append(category).append(":").append(matchId).append(":").append(targetId);
    if (!sanctionId.empty()) key.append(":sanction:").append(sanctionId);
    return key;
}

std::string ReplyDraftKey(std::string_view ticketId) {
    return "reply:" + std::string(ticketId);
}

std::string SupportCommand(SupportDraftStore::Draft& draft, const std::string& text) {
    // Sending the same text again reuses the stored id, so a retry carries the same command as the
    // first attempt. Any change of text, or an absent or empty id, starts a new command; id and
    // text are replaced together so they stay a pair.
    if (draft.pendingBody != text || !draft.command || draft.command->empty()) {
        draft.command = platform::Guid::NewV4().ToString();
        draft.pendingBody = text;
    }
    return *draft.command;
}

std::string NewTicketBody(std::string_view commandId, std::string_view category, std::string_view body,
                          std::string_view matchId, std::string_view targetId, std::string_view sanctionId) {
    // The ordered type writes keys in the order they are added; the plain json type would sort
    // them.
    nlohmann::ordered_json json;
    json["commandId"] = std::string(commandId);
    json["category"] = std::string(category);
    json["body"] = std::string(body);
    if (auto id = CanonicalGuid(matchId)) json["matchId"] = *id;
    if (auto id = CanonicalGuid(targetId)) json["reportedAccountId"] = *id;
    if (auto id = CanonicalGuid(sanctionId)) json["sanctionId"] = *id;
    // With the replace handler, malformed UTF-8 in the body is written as U+FFFD; the default
    // handler would throw. The indent of -1 gives compact output.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string ReplyBody(std::string_view commandId, std::string_view body) {
    nlohmann::ordered_json json;
    json["commandId"] = std::string(commandId);
    json["body"] = std::string(body);
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string TicketsPath() {
    return "/support/tickets";
}

std::optional<std::string> OlderTicketsPath(std::string_view cursor) {
    // The cursor is the nextBeforeId of the page before; an empty one is no canonical GUID, so
    // there is no path to ask for.
    auto segment = IdSegment(cursor);
    if (!segment) return std::nullopt;
    return "/support/tickets?beforeId=" + *segment;
}

std::optional<std::string> TicketPath(std::string_view ticketId) {
    auto segment = IdSegment(ticketId);
    if (!segment) return std::nullopt;
    return "/support/tickets/" + *segment;
}

std::optional<std::string> TicketMessagesPath(std::string_view ticketId) {
    auto path = TicketPath(ticketId);
    if (!path) return std::nullopt;
    return *path + "/messages";
}

std::string SupportTopicKey(std::string_view category) {
    if (category == "technical") return "support.topic_technical";
    if (category == "account") return "support.topic_account";
    if (category == "match") return "support.topic_match";
    if (category == "profile") return "support.topic_profile";
    if (category == "appeal") return "support.topic_appeal";
    // A category without its own title still gets a displayable key.
    return "section.support.topic_unknown";
}

std::string SupportStatusKey(std::string_view status) {
    // The wire status "open" is shown with the pending text; the two names differ on purpose of
    // the mapping, so match on the wire word.
    if (status == "open") return "support.status_pending";
    if (status == "answered") return "support.status_answered";
    if (status == "resolved") return "support.status_resolved";
    return "section.support.status_unknown";
}

bool IsHttpsLink(std::string_view url) {
    if (url.substr(0, 8) != "https://") return false;
    auto uri = ParseAbsoluteUri(url);
    return uri && uri->scheme == "https" && !uri->host.empty();
}

// Joined together, the blocks give back the whole text: 2500 characters at size 1000 make blocks
// of 1000, 1000 and 500. Empty text gives no blocks. The size must be at least 1, because the loop
// advances by the characters it takes.
std::vector<std::string> NoticeBlocks(std::string_view text, std::size_t size) {
    std::vector<std::string> blocks;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        for (std::size_t count = 0; end < text.size() && count < size; ++count)
            end += SequenceLength(static_cast<unsigned char>(text[end]));
        end = std::min(end, text.size());
        blocks.emplace_back(text.substr(start, end - start));
        start = end;
    }
    return blocks;
}

}  // namespace velmo::account

namespace velmo {

std::size_t MergeSupportPage(std::vector<SupportTicketReply>& tickets, const SupportPageReply& page) {
    std::size_t added = 0;
    if (!page.tickets) return 0;
    for (const auto& ticket : *page.tickets) {
        // The search covers tickets added earlier in this loop, so an id repeated within one page
        // is added once. A ticket already listed keeps its existing copy, and one without an id is
        // skipped.
        const bool known = std::any_of(tickets.begin(), tickets.end(),
                                       [&](const SupportTicketReply& t) { return t.id == ticket.id; });
        if (known || !ticket.id) continue;
        tickets.push_back(ticket);
        ++added;
    }
    return added;
}

}  // namespace velmo
