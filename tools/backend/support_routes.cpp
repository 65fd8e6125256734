/*
 * Keeps support tickets in memory and serves them to their owners. Handlers authenticate, check
 * the request, then change `tickets` and record the command id in `commands`, which is how a
 * repeated submission is recognised. Tests play the staff through StaffAnswer and Resolve, and the
 * status they set decides whether a later reply is accepted. Tickets are looked up by a linear
 * search on their id, and all stamps come from one counter.
 */
#include "backend/support_routes.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "backend/test_backend.h"
#include "platform/core/guid.h"
#include "services/account_rules.h"
#include "services/support_draft_store.h"
#include "services/wire_json.h"

namespace velmo::backend {

namespace {

bool KnownCategory(const std::string& category) {
    return category == "technical" || category == "account" || category == "match" || category == "profile" ||
           category == "appeal";
}

// A trimmed body of 3 to 2000 characters, or none.
std::optional<std::string> MessageBody(const WireText& body) {
    if (!body) return std::nullopt;
    auto text = SupportDraftStore::Trim(*body);
    // The limits count code points of the trimmed text, not bytes, so an accented letter in UTF-8
    // does not count twice.
    const auto length = account::CodePointCount(text);
    if (length < account::SupportMinimum || length > account::SupportLimit) return std::nullopt;
    return text;
}

}  // namespace

// The handlers capture `this` and read `pageSize` at each request, so a test may change it after
// construction.
SupportRoutes::SupportRoutes(TestBackend& owner) : backend(owner) {
    backend.Route("GET", "/api/v1/support/tickets", [this](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        std::vector<const Ticket*> own;
        // Tickets are stored oldest first, so walking backwards gives the newest first.
        for (auto it = tickets.rbegin(); it != tickets.rend(); ++it)
            if (it->owner == *who.accountId) own.push_back(&*it);
        std::size_t start = 0;
        if (auto before = call.Query("beforeId"); before && !before->empty()) {
            // The search covers the caller's own tickets alone, so another account's ticket id
            // gets the same 404 as an unknown one.
            auto at = std::find_if(own.begin(), own.end(), [&](const Ticket* t) { return t->record.id == *before; });
            if (at == own.end()) return HttpAnswer::Problem(404, "ticket_not_found");
            // The page starts just after the named ticket, which was the last one of the page
            // before.
            start = static_cast<std::size_t>(at - own.begin()) + 1;
        }
        SupportPageReply page;
        page.tickets.emplace();
        for (std::size_t i = start; i < own.size() && page.tickets->size() < pageSize; ++i)
            page.tickets->push_back(own[i]->record);
        // Set only while older tickets remain. With 45 tickets and pages of 20 the third page
        // starts at 40 and holds 5, which reaches 45, so it names no next page. `pageSize` must be
        // at least 1, since the id is read from the page's last ticket.
        if (start + page.tickets->size() < own.size()) page.nextBeforeId = page.tickets->back().id;
        return HttpAnswer::Json(200, ToJson(page));
    });

    backend.Route("POST", "/api/v1/support/tickets", [this](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        auto request = ParseRecord<NewSupportRequest>(call.body);
        if (!request || !request->commandId || !platform::Guid::IsCanonicalNonZero(*request->commandId) ||
            !request->category || !KnownCategory(*request->category))
            return HttpAnswer::Problem(400, "invalid_support_message");
        const auto key = std::make_pair(*who.accountId, *request->commandId);
        // Looked up before the message and the context ids are checked: a repeat gets the ticket's
        // thread as it stands now, whatever its new body says. A ticket must stay in the list
        // while a command names it, as the pointer is used directly.
        if (auto seen = commands.find(key); seen != commands.end()) {
            const auto* ticket = Find(seen->second);
            return HttpAnswer::Json(200, ToJson(SupportThreadReply{ticket->record, ticket->messages}));
        }
        auto body = MessageBody(request->body);
        if (!body) return HttpAnswer::Problem(400, "invalid_support_message");
        // Absent ids are fine in any category, but one that is given must be a canonical nonzero
        // GUID.
        for (const auto* id : {&request->matchId, &request->reportedAccountId, &request->sanctionId})
            if (*id && !platform::Guid::IsCanonicalNonZero(**id)) return HttpAnswer::Problem(400, "invalid_appeal_context");
        Ticket ticket;
        ticket.owner = *who.accountId;
        const auto now = Now();
        ticket.record = SupportTicketReply{.id = backend.Auth().NewId(),
                                           .category = request->category,
                                           .matchId = request->matchId,
                                           .reportedAccountId = request->reportedAccountId,
                                           .status = std::string("open"),
                                           .createdAt = now,
                                           .updatedAt = now,
                                           .sanctionId = request->sanctionId};
        ticket.messages.push_back(SupportMessageReply{*body, now, false});
        // Recorded after the last check, so a refused submission uses up no command id and can be
        // corrected and sent again under the same one.
        commands[key] = *ticket.record.id;
        tickets.push_back(ticket);
        return HttpAnswer::Json(200, ToJson(SupportThreadReply{ticket.record, ticket.messages}));
    });

    backend.Route("GET", "/api/v1/support/tickets/{id}", [this](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        const auto* ticket = Find(call.Param("id"));
        // Another account's ticket is answered like a missing one, so the reply does not reveal
        // that it exists.
        if (!ticket || ticket->owner != *who.accountId) return HttpAnswer::Problem(404, "ticket_not_found");
        return HttpAnswer::Json(200, ToJson(SupportThreadReply{ticket->record, ticket->messages}));
    });

    backend.Route("POST", "/api/v1/support/tickets/{id}/messages", [this](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        auto* ticket = Find(call.Param("id"));
        if (!ticket || ticket->owner != *who.accountId) return HttpAnswer::Problem(404, "ticket_not_found");
        auto request = ParseRecord<SupportReplyRequest>(call.body);
        if (!request || !request->commandId || !platform::Guid::IsCanonicalNonZero(*request->commandId))
            return HttpAnswer::Problem(400, "invalid_support_message");
        const auto key = std::make_pair(*who.accountId, *request->commandId);
        // Comes before the "resolved" check: a reply that was accepted and is then resent after
        // the ticket was closed still gets the thread, not a 409.
        if (commands.contains(key))
            return HttpAnswer::Json(200, ToJson(SupportThreadReply{ticket->record, ticket->messages}));
        if (ticket->record.status == "resolved") return HttpAnswer::Problem(409, "ticket_resolved");
        auto body = MessageBody(request->body);
        if (!body) return HttpAnswer::Problem(400, "invalid_support_message");
        const auto now = Now();
        ticket->messages.push_back(SupportMessageReply{*body, now, false});
        // A reply to an "answered" ticket puts it back to "open".
        ticket->record.status = std::string("open");
        ticket->record.updatedAt = now;
        commands[key] = *ticket->record.id;
        return HttpAnswer::Json(200, ToJson(SupportThreadReply{ticket->record, ticket->messages}));
    });
}

// An unknown id does nothing. The status is set whatever it was before, so an answer on a resolved
// ticket makes it accept replies again.
void SupportRoutes::StaffAnswer(const std::string& ticketId, const std::string& body) {
    if (auto* ticket = Find(ticketId)) {
        const auto now = Now();
        ticket->messages.push_back(SupportMessageReply{body, now, true});
        ticket->record.status = std::string("answered");
        ticket->record.updatedAt = now;
    }
}

// From here on new replies get a 409, until a staff answer changes the status. An unknown id does
// nothing.
void SupportRoutes::Resolve(const std::string& ticketId) {
    if (auto* ticket = Find(ticketId)) {
        ticket->record.status = std::string("resolved");
        ticket->record.updatedAt = Now();
    }
}

// The pointer holds until `tickets` next grows, because a push may move the elements. Null when
// there is no such ticket.
SupportRoutes::Ticket* SupportRoutes::Find(const std::string& id) {
    auto it = std::find_if(tickets.begin(), tickets.end(), [&](const Ticket& t) { return t.record.id == id; });
    return it == tickets.end() ? nullptr : &*it;
}

// Each call advances the clock, so a handler takes one stamp and uses it for the message and the
// ticket alike. The first call gives 2026-01-01T00:00:00Z, the second 00:01:00Z.
std::string SupportRoutes::Now() {
    // A steady made-up clock: one minute a stamp from the start of 2026.
    const std::time_t at = 1767225600 + 60 * static_cast<std::time_t>(clock++);
    std::tm parts{};
    gmtime_r(&at, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

}  // namespace velmo::backend
