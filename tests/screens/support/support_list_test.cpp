// The support list's paging: the older-tickets button shows only for a cursor that can fetch them.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "backend/test_backend.h"
#include "screens/section_context.h"
#include "screens/support/support_screen.h"
#include "services/account_records.h"
#include "services/wire_json.h"
#include "support/interface_fonts.h"

namespace velmo::testing {
namespace {

// A GET route stands in for the support backend and puts the case's cursor into nextBeforeId of a
// one-ticket page. The server starts first because the context's configuration needs its origin;
// the context then drives the screen frame by frame until the list is up, and the test looks for
// the support.more node. Teardown goes the other way: screen, context, server.
struct CursorCase {
    WireText cursor;
    bool more;  // whether the older-tickets button shows
};

// GoogleTest calls this when it describes a failing case. The quotes tell a cursor's text apart
// from the words for an absent one.
void PrintTo(const CursorCase& c, std::ostream* out) {
    *out << (c.cursor ? "\"" + *c.cursor + "\"" : std::string("no cursor"));
}

class SupportList : public ::testing::Test, public ::testing::WithParamInterface<CursorCase> {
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
            page.nextBeforeId = GetParam().cursor;
            return backend::HttpAnswer::Json(200, ToJson(page));
        });
        server.Start();
        // The skip returns from SetUp with context and support still null. TearDown runs all the
        // same, so its resets must accept null pointers.
        if (auto missing = MissingInterfaceFonts()) GTEST_SKIP() << *missing;
        context = std::make_unique<SectionContext>(R"({"apiBaseUrl":")" + server.Origin() + R"(/"})");
        support = std::make_unique<SupportScreen>(context->Context());
        context->Frame();
    }
    void TearDown() override {
        support.reset();
        context.reset();
        server.Stop();
    }

    backend::TestBackend server;
    std::unique_ptr<SectionContext> context;
    std::unique_ptr<SupportScreen> support;
};

TEST_P(SupportList, OlderTicketsAreOfferedOnlyForACursorThePathAccepts) {
    support->ShowSupport();
    ASSERT_TRUE(context->RunUntil([&] { return context->Named("support.new_ticket") != nullptr; }));
    // An absent button would pass at once on a page still being built, so five more frames give it
    // the chance to appear.
    for (int i = 0; i < 5; ++i) context->Frame();
    EXPECT_EQ(context->Named("support.more") != nullptr, GetParam().more);
    // Leaving the page would hide the button too, so the refused cases also need the screen to be
    // unchanged.
    EXPECT_EQ(context->frame->CurrentScreen(), ScreenId::Support);
}

// The accepted cursor is a plain hyphenated GUID. The same value fails in braces and capitals, and
// so does a last group of 11 digits instead of 12. Tests are named by index, Cursor0 to Cursor7,
// because GoogleTest names can't hold braces, dots or slashes.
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
