#pragma once
// Wire records of the support, restriction and About screens (JSON keys are the field names).

#include <optional>
#include <vector>

#include "services/wire_fields.h"

namespace velmo {

struct SupportTicketReply {
    WireText id{};
    WireText category{};
    WireText matchId{};
    WireText reportedAccountId{};
    WireText status{};
    WireText createdAt{};
    WireText updatedAt{};
    WireText sanctionId{};
    VELMO_WIRE_FIELDS(id, category, matchId, reportedAccountId, status, createdAt, updatedAt, sanctionId)
};

struct SupportPageReply {
    std::optional<std::vector<SupportTicketReply>> tickets{};
    WireText nextBeforeId{};  // cursor of the next older page; empty or absent when there is none
    VELMO_WIRE_FIELDS(tickets, nextBeforeId)
};

struct SupportMessageReply {
    WireText body{};
    WireText createdAt{};
    bool fromStaff = false;
    VELMO_WIRE_FIELDS(body, createdAt, fromStaff)
};

struct SupportThreadReply {
    std::optional<SupportTicketReply> ticket{};
    std::optional<std::vector<SupportMessageReply>> messages{};
    VELMO_WIRE_FIELDS(ticket, messages)
};

// What POST "/support/tickets" carries; the optional ids are present only when they are GUIDs.
struct NewSupportRequest {
    WireText commandId{};
    WireText category{};
    WireText body{};
    WireText matchId{};
    WireText reportedAccountId{};
    WireText sanctionId{};
    VELMO_WIRE_FIELDS(commandId, category, body, matchId, reportedAccountId, sanctionId)
};

struct SupportReplyRequest {
    WireText commandId{};
    WireText body{};
    VELMO_WIRE_FIELDS(commandId, body)
};

struct SocialRestriction {
    WireText decisionId{};
    WireText reason{};
    WireText expiresAt{};
    VELMO_WIRE_FIELDS(decisionId, reason, expiresAt)
};

struct SocialRestrictions {
    std::optional<std::vector<SocialRestriction>> restrictions{};
    VELMO_WIRE_FIELDS(restrictions)
};

struct DeletionRequest {
    bool confirmPermanentDeletion = false;
    VELMO_WIRE_FIELDS(confirmPermanentDeletion)
};

// The packaged "ReleaseMetadata" resource.
struct PublicReleaseInformation {
    WireText publisherName{};
    WireText privacyPolicyUrl{};
    WireText termsUrl{};
    WireText supportUrl{};
    WireText rulesDocumentUrl{};  // the official sports rules (PDF) the rules reference cites
    VELMO_WIRE_FIELDS(publisherName, privacyPolicyUrl, termsUrl, supportUrl, rulesDocumentUrl)
};

// Appends the tickets of a page that are not listed yet, in order; answers how many were added.
std::size_t MergeSupportPage(std::vector<SupportTicketReply>& tickets, const SupportPageReply& page);

}  // namespace velmo
