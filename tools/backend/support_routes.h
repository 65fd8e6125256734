#pragma once
// The test backend's support routes: the own tickets newest first in pages of `pageSize` (GET
// "/support/tickets[?beforeId=]"), a new ticket (POST "/support/tickets"), a thread (GET
// "/support/tickets/{id}") and a reply (POST "/support/tickets/{id}/messages"). A command id seen
// before from the same account answers what its first submission made, so a resent submission
// creates nothing twice. Staff answers and resolutions are made by tests.
//
// State is read and changed under the backend's lock (inside handlers directly, elsewhere through
// TestBackend::Exclusive).

#include <map>
#include <string>
#include <vector>

#include "services/account_records.h"

namespace velmo::backend {

class TestBackend;

class SupportRoutes {
public:
    struct Ticket {
        std::string owner{};
        SupportTicketReply record{};
        std::vector<SupportMessageReply> messages{};
    };

    // Registers the routes on the backend, which must not outlive this object.
    explicit SupportRoutes(TestBackend& backend);

    // A staff message on a ticket (status "answered"), and closing a ticket (status "resolved").
    void StaffAnswer(const std::string& ticketId, const std::string& body);
    void Resolve(const std::string& ticketId);

    std::size_t pageSize = 20;
    std::vector<Ticket> tickets;  // in creation order
    // (owner, command id) -> ticket id of the submission that used it.
    std::map<std::pair<std::string, std::string>, std::string> commands;

private:
    Ticket* Find(const std::string& id);
    std::string Now();

    TestBackend& backend;
    int clock = 0;
};

}  // namespace velmo::backend
