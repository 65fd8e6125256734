// Support's tickets, a thread, the new-ticket form, About and its licences on the small section
// context (no app object, no board) against the test backend over loopback, drawn through SDL's
// offscreen driver in both languages; the PNGs stay in the build tree. The player signs in on the
// profile first, as on the account's pages.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backend/account_data_routes.h"
#include "backend/support_routes.h"
#include "backend/test_backend.h"
#include "localisation/game_locale.h"
#include "platform/offscreen_gl.h"
#include "screens/account/account_render_fixture.h"
#include "screens/section_render_fixture.h"
#include "screens/support/information_screen.h"
#include "screens/support/support_pages.h"
#include "screens/support/support_screen.h"
#include "services/velmo_api_client.h"
#include "shell/game_panel.h"
#include "shell/screen_nodes.h"
#include "ui/form_input_field.h"
#include "ui/input_bar.h"
#include "ui/primary_capsule.h"

namespace velmo::testing {
namespace {

class AccountScreensRender : public AccountPagesRenderFixture {
protected:
    void SetUp() override {
        SectionRenderFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        pages = std::make_unique<SupportPages>(*context);
        information = std::make_unique<InformationScreen>(context->Context(), pages->account.looks);
    }
    void TearDown() override {
        information.reset();
        pages.reset();
        SectionRenderFixture::TearDown();
    }

    // The first input bar under a node, depth first.
    static InputBar* BarUnder(platform::ui2d::Node* node) { return FirstComponentUnder<InputBar>(node); }

    VelmoApiClient& Client() { return *context->Client(); }
    std::string AccountId() { return Client().Account() ? Client().Account()->id.value_or("") : ""; }

    std::unique_ptr<SupportPages> pages;
    std::unique_ptr<InformationScreen> information;
};

TEST_P(AccountScreensRender, SupportTicketsThreadsAndAbout) {
    pages->account.profile.ShowProfile();
    ASSERT_TRUE(RunUntil([&] { return !AccountId().empty(); }));
    pages->support.ShowSupport();
    ASSERT_TRUE(RunUntil([&] { return server.CountRequests("GET", "/api/v1/support/tickets") >= 1; }));
    Draw("support_empty");
    pages->support.ShowSupportTopics();
    Draw("support_topics");
    pages->support.NewSupportTicket("technical", "", "", {}, "");
    auto* bar = BarUnder(context->panel->Open());
    ASSERT_NE(bar, nullptr);
    bar->Field()->SetText("The dice <b>froze</b>");
    Draw("support_new");
    bar->Action()->Activate();
    ASSERT_TRUE(RunUntil([&] { return context->frame->CurrentScreen() == ScreenId::SupportThread; }));
    std::string ticket;
    server.Exclusive([&] {
        ASSERT_EQ(support->tickets.size(), 1u);
        ticket = *support->tickets[0].record.id;
        support->StaffAnswer(ticket, "We are on it");
    });
    pages->support.OpenSupportThread(ticket);
    ASSERT_TRUE(
        RunUntil([&] { return server.CountRequests("GET", "/api/v1/support/tickets/" + ticket) >= 2; }));
    Draw("support_thread");
    pages->support.ShowSupport();
    ASSERT_TRUE(RunUntil([&] { return pages->support.supportTickets.size() == 1; }));
    Draw("support_list");

    information->ShowInformation();
    Draw("about");
    information->ShowComponentLicenses();
    Draw("licenses");
}

INSTANTIATE_TEST_SUITE_P(Languages, AccountScreensRender,
                         ::testing::Values(UiLanguage::English, UiLanguage::Russian), [](const auto& info) {
                             return info.param == UiLanguage::English ? "English" : "Russian";
                         });

}  // namespace
}  // namespace velmo::testing
