// The support list's paging: the older-tickets button shows only for a cursor that can fetch them.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>

#include "app/velmo_screens.h"
#include "backend/test_backend.h"
#include "screens/support/support_screen.h"
#include "services/account_records.h"
#include "services/wire_json.h"
#include "shell/app_fixture.h"

namespace velmo::testing {
namespace {

using platform::ui2d::Node;

// The same cursor cases run here through the whole app: the fixture serves a one-ticket page,
// points the app's configuration at that server, creates the app and opens Support through
// VelmoScreens. The test then pumps frames and searches the canvas tree by name. The search is
// depth first and takes a node only while it is active in the hierarchy, so a hidden button counts
// as absent, and a later active node of the same name can still be found.
Node* FindNamed(Node& root, const std::string& name) {
    if (root.Name() == name && root.ActiveInHierarchy()) return &root;
    for (int i = 0; i < root.ChildCount(); ++i)
        if (Node* found = FindNamed(root.Child(i), name)) return found;
    return nullptr;
}

struct CursorCase {
    WireText cursor;
    bool more;  // whether the older-tickets button shows
};

void PrintTo(const CursorCase& c, std::ostream* out) {
    *out << (c.cursor ? "\"" + *c.cursor + "\"" : std::string("no cursor"));
}

class SupportList : public AppFixture, public ::testing::WithParamInterface<CursorCase> {
protected:
    void SetUp() override {
        server.Route("GET", "/api/v1/support/tickets", [this](const backend::HttpCall& call) {
            auto who = server.Auth().Authenticate(call);
            if (!who.accountId) return who.failure;
            SupportPageReply page;
            SupportTicketReply ticket;
            ticket.id = "5f0c3c8e-2f55-4d1e-9a53-8f1f7a2c9b10";
            ticket.category = "technical";
            ticket.status = "open";
            ticket.updatedAt = "2026-12-01T10:00:00Z";
            page.tickets = std::vector<SupportTicketReply>{ticket};
            // Read when the request arrives, so the page carries the cursor of the case now
            // running.
            page.nextBeforeId = GetParam().cursor;
            return backend::HttpAnswer::Json(200, ToJson(page));
        });
        server.Start();
        // Set after Start, which the origin depends on, and before the app is created with it. For
        // an origin O the pieces join to {"apiBaseUrl":"O/"}.
        appConfig = R"({"apiBaseUrl":")" + server.Origin() + R"(/"})";
        AppFixture::SetUp();
        // A skip in the base SetUp returns from that function alone, so without this check the app
        // would still be created.
        if (IsSkipped()) return;
        Create();
        Frame();
        Frame();
    }
    void TearDown() override {
        // The app's fixture is torn down while the server still runs, so its client doesn't lose
        // the backend first.
        AppFixture::TearDown();
        server.Stop();
    }
    // The limit is in real seconds because the reply comes over a socket, not by game time. The
    // condition is tested before the clock, so one that already holds returns true without drawing
    // a frame; a timeout returns false for the caller to assert on.
    bool RunUntil(const std::function<bool()>& done, double realSeconds = 20) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            Frame();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return true;
    }
    Node* Named(const std::string& name) { return FindNamed(canvas.Root(), name); }

    backend::TestBackend server;
};

TEST_P(SupportList, OlderTicketsAreOfferedOnlyForACursorThePathAccepts) {
    VelmoScreens::Of(*app).Support().ShowSupport();
    ASSERT_TRUE(RunUntil([&] { return Named("support.new_ticket") != nullptr; }));
    // The new-ticket node ends the wait, not the button under test, which in the refused cases
    // never comes.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(Named("support.more") != nullptr, GetParam().more);
}

INSTANTIATE_TEST_SUITE_P(
    Cursors, SupportList,
    ::testing::Values(CursorCase{std::string("0f8fad5b-d9cb-469f-a165-70867728950e"), true},
                      CursorCase{std::string("{0F8FAD5B-D9CB-469F-A165-70867728950E}"), false},
                      CursorCase{std::string("00000000-0000-0000-0000-000000000000"), false},
                      CursorCase{std::string("older"), false},
                      CursorCase{std::string("../tickets?beforeId=1"), false},
                      CursorCase{std::string("0f8fad5b-d9cb-469f-a165-70867728950"), false},
                      CursorCase{std::string(""), false}, CursorCase{std::nullopt, false}),
    [](const ::testing::TestParamInfo<CursorCase>& info) { return "Cursor" + std::to_string(info.index); });

}  // namespace
}  // namespace velmo::testing
