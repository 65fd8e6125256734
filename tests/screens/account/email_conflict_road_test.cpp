// The e-mail conflict road through the account's sheets on the small section context (no app
// object, no board) against the test backend over loopback: a guest who links an address that
// another account owns meets the conflict sheet; "Use existing profile" mails a new code whose form
// signs in to the owner and runs the continuation; "Another address" goes back to the address form
// of a linking flow.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "backend/account_data_routes.h"
#include "backend/test_backend.h"
#include "localisation/game_locale.h"
#include "localisation/localized_label.h"
#include "screens/account/account_pages.h"
#include "screens/account/email_access_flow.h"
#include "screens/account/email_access_screen.h"
#include "screens/account/profile_screen.h"
#include "screens/section_context.h"
#include "services/velmo_api_client.h"
#include "shell/game_panel.h"
#include "shell/screen_nodes.h"
#include "support/interface_fonts.h"
#include "ui/form_input_field.h"
#include "ui/input_bar.h"
#include "ui/localized_text_label.h"
#include "ui/primary_capsule.h"
#include "ui/ui_control.h"

namespace velmo::testing {
namespace {

using platform::ui2d::Node;

Node* Deep(Node* root, const std::string& name) {
    return FindNamed(root, name);
}

class EmailConflictRoad : public ::testing::Test {
protected:
    void SetUp() override {
        accountData = std::make_unique<backend::AccountDataRoutes>(server);
        server.Start();
        if (auto missing = MissingInterfaceFonts()) GTEST_SKIP() << *missing;
        GameLocale::SetLanguage(UiLanguage::English);
        context = std::make_unique<SectionContext>(R"({"apiBaseUrl":")" + server.Origin() +
                                                   R"(/","fairnessPublicKeyPem":null})");
        pages = std::make_unique<AccountPages>(*context);
        // The owner of the address: a guest who linked it through the sheets.
        owner = SignInGuest();
        pages->email.ShowEmailLogin(EmailAccessScreen::Callback());
        Submit("ann@example.com");
        ASSERT_TRUE(RunUntil([&] { return CodeForm(); }));
        Submit(server.MailedCode("ann@example.com").value_or(""));
        ASSERT_TRUE(RunUntil([&] { return !Flow() && Client().IsLinked(); }));
        ASSERT_EQ(AccountId(), owner);
        // This device forgets it and starts again as a new guest.
        context->shell.ClearMetaAccount();
        guest = SignInGuest();
        ASSERT_NE(guest, owner);
    }
    void TearDown() override {
        pages.reset();
        context.reset();
        server.Stop();
    }

    std::string SignInGuest() {
        pages->profile.ShowProfile();
        EXPECT_TRUE(RunUntil([&] { return !AccountId().empty(); }));
        return AccountId();
    }
    // The e-mail flow under way; none when its sheets are done.
    std::shared_ptr<EmailAccessFlow>& Flow() { return pages->email.emailAccess; }
    VelmoApiClient& Client() { return *context->Client(); }
    std::string AccountId() { return Client().Account() ? Client().Account()->id.value_or("") : ""; }
    InputBar* FlowBar() {
        if (!Flow()) return nullptr;
        auto* modal = Flow()->Modal.Get();
        return modal ? modal->GetComponent<InputBar>() : nullptr;
    }
    bool CodeForm() {
        return context->panel->Open() && context->panel->Open()->Name() == "Verify email" && FlowBar();
    }
    bool ConflictSheet() {
        return context->panel->Open() && Deep(context->panel->Open(), "Use existing profile") && !FlowBar();
    }
    void Submit(const std::string& text) {
        InputBar* bar = FlowBar();
        ASSERT_NE(bar, nullptr);
        bar->Field()->SetText(text);
        bar->Action()->Activate();
        Frame();
    }
    void Press(const std::string& name) {
        Node* node = Deep(context->panel->Open(), name);
        ASSERT_NE(node, nullptr) << name;
        node->GetComponent<UiControl>()->Activate();
        Frame();
    }
    std::string PanelTitleKey() {
        Node* title = Deep(context->panel->Open(), "Game panel title");
        auto* label = title ? title->GetComponent<LocalizedTextLabel>() : nullptr;
        return label && label->Localized() ? std::string(label->Localized()->Key()) : std::string();
    }
    // A guest links the owner's address and verifies the code: the conflict sheet.
    void ReachTheConflict(EmailAccessScreen::Callback signedIn) {
        pages->email.ShowEmailLogin(std::move(signedIn));
        Submit("ann@example.com");
        ASSERT_TRUE(RunUntil([&] { return CodeForm(); }));
        Submit(server.MailedCode("ann@example.com").value_or(""));
        ASSERT_TRUE(RunUntil([&] { return ConflictSheet(); }));
        EXPECT_EQ(PanelTitleKey(), "login.conflict_title");
        EXPECT_EQ(AccountId(), guest);  // nothing changed yet
    }

    void Frame() { context->Frame(); }
    bool RunUntil(const std::function<bool()>& done, double realSeconds = 20) {
        return context->RunUntil(done, realSeconds);
    }

    backend::TestBackend server;
    std::unique_ptr<backend::AccountDataRoutes> accountData;
    std::unique_ptr<SectionContext> context;
    std::unique_ptr<AccountPages> pages;
    std::string owner, guest;
};

TEST_F(EmailConflictRoad, UsingTheExistingProfileSignsInToItsOwnerWithANewCode) {
    bool continued = false;
    ReachTheConflict([&continued] { continued = true; });
    const std::size_t requests = server.CountRequests("POST", "/api/v1/auth/email/request");
    Press("Use existing profile");
    ASSERT_TRUE(RunUntil([&] { return CodeForm(); }));
    EXPECT_EQ(server.CountRequests("POST", "/api/v1/auth/email/request"), requests + 1);
    EXPECT_FALSE(Flow()->LinkCurrent);
    // The code form of a plain sign-in.
    auto* action = FlowBar()->Action();
    ASSERT_TRUE(action && action->Label() && action->Label()->Localized());
    EXPECT_EQ(action->Label()->Localized()->Key(), "login.sign_in");
    const auto signInCode = server.MailedCode("ann@example.com");
    ASSERT_TRUE(signInCode);
    Submit(*signInCode);
    ASSERT_TRUE(RunUntil([&] { return !Flow(); }));
    EXPECT_TRUE(continued);
    EXPECT_EQ(AccountId(), owner);
    EXPECT_TRUE(Client().IsLinked());
    EXPECT_EQ(context->panel->Open(), nullptr);
}

TEST_F(EmailConflictRoad, AnotherAddressLinksAgainForAFlowThatBeganAsAGuest) {
    ReachTheConflict({});
    Press("Another address");
    ASSERT_TRUE(RunUntil([&] {
        return context->panel->Open() && context->panel->Open()->Name() == "Email access" && FlowBar();
    }));
    EXPECT_TRUE(Flow()->LinkCurrent);
    EXPECT_FALSE(Flow()->Email);
    EXPECT_EQ(PanelTitleKey(), "login.link_title");
    EXPECT_EQ(FlowBar()->Field()->Text(), "");
    // A fresh address links to the guest, which keeps its id.
    Submit("bo@example.com");
    ASSERT_TRUE(RunUntil([&] { return CodeForm(); }));
    Submit(server.MailedCode("bo@example.com").value_or(""));
    ASSERT_TRUE(RunUntil([&] { return !Flow(); }));
    EXPECT_EQ(AccountId(), guest);
    EXPECT_TRUE(Client().IsLinked());
    // No continuation: the profile opens (the navigator is asked for it).
    EXPECT_EQ(context->nav.LastOpened(), "ShowProfile");
}

TEST_F(EmailConflictRoad, ClosingTheConflictSheetSilencesItsRequest) {
    ReachTheConflict({});
    server.Script("POST", "/api/v1/auth/email/request",
                  backend::ScriptedReply{.delaySeconds = 0.3, .passThrough = true});
    const std::size_t requests = server.CountRequests("POST", "/api/v1/auth/email/request");
    Press("Use existing profile");
    context->panel->CloseDialog();
    ASSERT_TRUE(
        RunUntil([&] { return server.CountRequests("POST", "/api/v1/auth/email/request") > requests; }));
    for (int i = 0; i < 60; ++i) Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(context->panel->Open(), nullptr);
    EXPECT_EQ(AccountId(), guest);
}

}  // namespace
}  // namespace velmo::testing
