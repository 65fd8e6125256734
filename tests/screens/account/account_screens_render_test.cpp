// The e-mail sign-in sheets and the profile area on the small section context (no app object, no
// board) against the test backend over loopback, drawn through SDL's offscreen driver in both
// languages; the PNGs stay in the build tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backend/account_data_routes.h"
#include "backend/support_routes.h"
#include "backend/test_backend.h"
#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "platform/core/atomic_file.h"
#include "platform/core/guid.h"
#include "platform/offscreen_gl.h"
#include "platform/ui2d/text_label.h"
#include "screens/account/account_pages.h"
#include "screens/account/account_render_fixture.h"
#include "screens/account/email_access_flow.h"
#include "screens/section_render_fixture.h"
#include "services/account_rules.h"
#include "services/velmo_api_client.h"
#include "sessions/online_match_controller.h"
#include "shell/game_panel.h"
#include "shell/screen_nodes.h"
#include "shell/text_fit.h"
#include "ui/form_input_field.h"
#include "ui/input_bar.h"
#include "ui/primary_capsule.h"
#include "ui/ui_control.h"
#include "ui/ui_screen_root.h"

namespace velmo::testing {
namespace {

using platform::ui2d::Node;

class AccountScreensRender : public AccountPagesRenderFixture {
protected:
    void SetUp() override {
        SectionRenderFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        pages = std::make_unique<AccountPages>(*context);
    }
    void TearDown() override {
        pages.reset();
        SectionRenderFixture::TearDown();
    }

    // The first input bar under a node, depth first.
    static InputBar* BarUnder(platform::ui2d::Node* node) { return FirstComponentUnder<InputBar>(node); }
    // The e-mail flow under way; none when its sheets are done.
    std::shared_ptr<EmailAccessFlow>& Flow() { return pages->email.emailAccess; }
    InputBar* FlowBar() {
        if (!Flow()) return nullptr;
        auto* modal = Flow()->Modal.Get();
        return modal ? modal->GetComponent<InputBar>() : nullptr;
    }
    // Types into the sheet's field and presses its action.
    void Submit(InputBar& bar, const std::string& text) {
        bar.Field()->SetText(text);
        bar.Action()->Activate();
        Frame();
    }

    // The texts of the shown labels under node (on an object named name; any with an empty name).
    static std::vector<std::string> LabelTexts(platform::ui2d::Node& node, const std::string& name) {
        std::vector<std::string> texts;
        std::vector<platform::ui2d::TextLabel*> labels;
        node.GetComponentsInChildren(labels, false);
        for (auto* label : labels) {
            const platform::ui2d::Node* at = &label->GetNode();
            bool named = name.empty();
            for (; at && !named; at = at->Parent()) named = at->Name() == name;
            if (named && label->GetNode().ActiveInHierarchy()) texts.push_back(label->Text());
        }
        return texts;
    }

    VelmoApiClient& Client() { return *context->Client(); }
    std::string AccountId() { return Client().Account() ? Client().Account()->id.value_or("") : ""; }

    std::unique_ptr<AccountPages> pages;
};

TEST_P(AccountScreensRender, ProfileAccountDataAndRestrictions) {
    pages->profile.ShowProfile();
    ASSERT_TRUE(
        RunUntil([&] { return server.CountRequests("GET", "/api/v1/me") >= 1 && !AccountId().empty(); }));
    // The profile is drawn once the account's reply has been read (a loaded machine reads it late).
    ASSERT_TRUE(RunUntil(
        [&] { return !LabelTexts(context->frame->CurrentScreenRoot()->Rect(), "Player name").empty(); }));
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(context->frame->CurrentScreen(), ScreenId::Profile);
    // A new guest has no name yet: the profile calls the player what Home does.
    ASSERT_TRUE(Client().Account().has_value());
    EXPECT_TRUE(Client().Account()->displayName.value_or("").find_first_not_of(' ') == std::string::npos);
    EXPECT_EQ(LabelTexts(context->frame->CurrentScreenRoot()->Rect(), "Player name"),
              std::vector<std::string>{L::T("home.guest").Resolve()});
    Draw("profile");

    const std::string id = AccountId();
    pages->profile.ShowAccountData(*Client().Account(), true, {});
    // The whole id, where the add-by-id form sends a friend to read it.
    ASSERT_GT(id.size(), 8u);
    bool whole = false;
    for (const std::string& text : LabelTexts(context->frame->CurrentScreenRoot()->Rect(), ""))
        whole = whole || text == L::T("section.account.short_id", L::Raw(id)).Resolve();
    EXPECT_TRUE(whole);
    Draw("account_data");
    pages->profile.ExportProfile();
    ASSERT_TRUE(RunUntil([&] { return server.CountRequests("GET", "/api/v1/me/export") >= 1; }));
    Draw("export");

    server.Exclusive([&] {
        accountData->restrictions[id] = {SocialRestriction{platform::Guid::NewV4().ToString(),
                                                           std::string("<b>Left</b> three matches"),
                                                           std::string("2027-01-02T03:04:05Z")}};
    });
    pages->profile.ShowRankedRestrictions();
    ASSERT_TRUE(RunUntil([&] { return server.CountRequests("GET", "/api/v1/me/restrictions") >= 1; }));
    Draw("restrictions");

    // A match of the account, as it leaves its keys while it runs.
    const std::string reference = OnlineMatchController::ReferenceKey(Client());
    const std::string match = platform::Guid::NewV4().ToString();
    const std::vector<std::string> matchKeys = {reference, reference + "." + match + ".commitment",
                                                reference + "." + match + ".nonce"};
    context->preferences.SetString(reference, match);
    for (std::size_t i = 1; i < matchKeys.size(); ++i) context->preferences.SetString(matchKeys[i], "pin");
    pages->profile.ConfirmDeleteAccount();
    Draw("delete");
    auto* bar = BarUnder(context->panel->Open());
    ASSERT_NE(bar, nullptr);
    Submit(*bar, "DELETED");
    EXPECT_EQ(server.CountRequests("DELETE", "/api/v1/me"), 0u);
    Submit(*bar, GetParam() == UiLanguage::English ? "Delete" : "УдАлИтЬ");
    ASSERT_TRUE(RunUntil([&] { return context->frame->CurrentScreen() == ScreenId::AccountDeleted; }));
    EXPECT_TRUE(AccountId().empty());
    server.Exclusive([&] { EXPECT_EQ(accountData->deleted, std::vector<std::string>{id}); });
    // Nothing can verify a deleted account's match again: its keys went with it.
    for (const auto& key : matchKeys) EXPECT_FALSE(context->preferences.HasKey(key)) << key;
    Draw("deleted");
}

TEST_P(AccountScreensRender, AGuestLinksAnAddressThroughTheSheets) {
    pages->profile.ShowProfile();
    ASSERT_TRUE(RunUntil([&] { return !AccountId().empty(); }));
    const std::string guest = AccountId();
    pages->email.ShowEmailLogin(EmailAccessScreen::Callback());
    ASSERT_NE(FlowBar(), nullptr);
    Draw("email_address");
    Submit(*FlowBar(), "Ann <ann@example.com>");
    EXPECT_EQ(server.CountRequests("POST", "/api/v1/auth/email/request"), 0u);
    Submit(*FlowBar(), "  ann@example.com ");
    ASSERT_TRUE(RunUntil([&] { return FlowBar() && FlowBar()->GetNode().Parent() && Flow()->Email; }));
    EXPECT_EQ(server.CountRequests("POST", "/api/v1/auth/email/request"), 1u);
    Draw("email_code");
    Submit(*FlowBar(), "12345");
    EXPECT_EQ(server.CountRequests("POST", "/api/v1/auth/email/verify"), 0u);
    Submit(*FlowBar(), server.MailedCode("ann@example.com").value_or(""));
    ASSERT_TRUE(RunUntil([&] { return !Flow() && Client().IsLinked(); }));
    EXPECT_EQ(AccountId(), guest);

    // A second guest who links the same address meets the conflict sheet.
    context->shell.ClearMetaAccount();
    pages->profile.ShowProfile();
    ASSERT_TRUE(RunUntil([&] { return !AccountId().empty(); }));
    pages->email.ShowEmailLogin(EmailAccessScreen::Callback());
    Submit(*FlowBar(), "ann@example.com");
    ASSERT_TRUE(RunUntil([&] { return Flow() && Flow()->Email; }));
    Submit(*FlowBar(), server.MailedCode("ann@example.com").value_or(""));
    ASSERT_TRUE(RunUntil([&] { return Flow() && !FlowBar(); }));
    Draw("email_conflict");
}

// Without a secure store the sign-in lives in memory only. The sign-in sheet says so the first time
// it opens in a run, and only then; a device that keeps the sign-in says nothing of it.
TEST_P(AccountScreensRender, ADeviceThatCannotKeepTheSignInSaysSoOnceWhereThePlayerSignsIn) {
    const std::string notice = L::T("login.not_kept").Resolve();
    ASSERT_FALSE(notice.empty());
    auto feedback = [&]() -> std::string {
        InputBar* bar = FlowBar();
        return bar && bar->Feedback() ? bar->Feedback()->Text() : "(no sheet)";
    };
    pages->profile.ShowProfile();
    ASSERT_TRUE(RunUntil([&] { return !AccountId().empty(); }));
    ASSERT_TRUE(Client().KeepsSignIn());
    pages->email.ShowEmailLogin(EmailAccessScreen::Callback());
    ASSERT_NE(FlowBar(), nullptr);
    EXPECT_NE(feedback(), notice);
    context->panel->CloseDialog();

    // The store goes away: the sign-in that follows is not written anywhere.
    context->secure.SetAvailable(false);
    context->shell.ClearMetaAccount();
    pages->profile.ShowProfile();
    ASSERT_TRUE(RunUntil([&] { return !AccountId().empty(); }));
    EXPECT_FALSE(Client().KeepsSignIn());
    const struct {
        const char* name;
        bool told;
    } opens[] = {{"the first sheet of the run", true}, {"the next sheet", false}, {"one more", false}};
    for (const auto& open : opens) {
        SCOPED_TRACE(open.name);
        pages->email.ShowEmailLogin(EmailAccessScreen::Callback());
        ASSERT_NE(FlowBar(), nullptr);
        EXPECT_EQ(feedback() == notice, open.told) << feedback();
        if (open.told) Draw("email_address_not_kept");
        context->panel->CloseDialog();
        Frame();
    }
    // Nothing of the sign-in went into the files of the data folder instead.
    const std::string token = Client().CurrentIdentity().accessToken;
    ASSERT_FALSE(token.empty());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(context->data.Path())) {
        if (!entry.is_regular_file()) continue;
        const auto text = platform::AtomicFile::Read(entry.path()).value_or("");
        EXPECT_EQ(text.find(token), std::string::npos) << entry.path();
    }
}

TEST_P(AccountScreensRender, AnAnswerAfterTheSheetClosedChangesNothing) {
    pages->profile.ShowProfile();
    ASSERT_TRUE(RunUntil([&] { return !AccountId().empty(); }));
    bool continued = false;
    pages->email.ShowEmailLogin([&continued] { continued = true; });
    server.Script("POST", "/api/v1/auth/email/request",
                  backend::ScriptedReply{.delaySeconds = 0.3, .passThrough = true});
    Submit(*FlowBar(), "late@example.com");
    Submit(*FlowBar(), "late@example.com");  // a second tap while the request runs sends nothing more
    context->panel->CloseDialog();
    ASSERT_TRUE(RunUntil([&] { return server.MailedCode("late@example.com").has_value(); }));
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(server.CountRequests("POST", "/api/v1/auth/email/request"), 1u);
    EXPECT_EQ(context->panel->Open(), nullptr);
    EXPECT_FALSE(Flow()->Email);
    EXPECT_FALSE(continued);
}

// Both account-data actions copy the whole id, and the screen says what the copy did: the id copied,
// or, when the device's clipboard kept nothing, that it could not be copied.
TEST_P(AccountScreensRender, CopyingTheIdSaysWhatTheCopyDid) {
    pages->profile.ShowProfile();
    ASSERT_TRUE(RunUntil([&] { return !AccountId().empty(); }));
    const std::string id = AccountId();
    struct Case {
        const char* action;
        bool broken;
        const char* notice;
    };
    const Case cases[] = {{"section.account.copy_id", false, "profile.id_copied"},
                          {"section.account.short_id", false, "profile.id_copied"},
                          {"section.account.copy_id", true, "profile.json_copy_failed"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + (c.broken ? " broken clipboard" : ""));
        context->device.Clipboard.clear();
        context->device.ClipboardBroken = c.broken;
        pages->profile.ShowAccountData(*Client().Account(), true, {});
        // The screen takes input once it has come in.
        for (int i = 0; i < 40; ++i) Frame();
        Node& screen = context->frame->CurrentScreenRoot()->Rect();
        // Nothing is said before the copy.
        EXPECT_TRUE(LabelTexts(screen, "Copy notice").empty());
        const std::string text = std::string(c.action) == "section.account.short_id"
                                     ? L::T(c.action, L::Raw(id)).Resolve()
                                     : L::T(c.action).Resolve();
        UiControl* control = nullptr;
        std::vector<UiControl*> controls;
        screen.GetComponentsInChildren(controls, false);
        for (UiControl* candidate : controls)
            for (const std::string& shown : LabelTexts(candidate->GetNode(), ""))
                if (shown == text) control = candidate;
        ASSERT_NE(control, nullptr);
        control->Activate();
        for (int i = 0; i < 5; ++i) Frame();
        EXPECT_EQ(context->device.Clipboard, c.broken ? "" : id);
        EXPECT_EQ(LabelTexts(screen, "Copy notice"), std::vector<std::string>{L::T(c.notice).Resolve()});
        if (!c.broken) Draw("id_copied");
    }
    context->device.ClipboardBroken = false;
}

// In a tall window (960 by 1080, drawn at a third) the profile's head still keeps every text to its
// box: the record line is not squeezed beside the account-data action until a word splits.
TEST_P(AccountScreensRender, TheProfileHeadKeepsItsTextsInATallWindow) {
    context->device.Width = 320;
    context->device.Height = 360;
    pages->profile.ShowProfile();
    ASSERT_TRUE(RunUntil(
        [&] { return !LabelTexts(context->frame->CurrentScreenRoot()->Rect(), "Player name").empty(); }));
    for (int i = 0; i < 10; ++i) Frame();
    context->canvas.ForceLayout();
    platform::ui2d::Node* head = nullptr;
    std::vector<platform::ui2d::TextLabel*> labels;
    context->frame->CurrentScreenRoot()->Rect().GetComponentsInChildren(labels, false);
    for (auto* label : labels)
        for (platform::ui2d::Node* at = &label->GetNode(); at && !head; at = at->Parent())
            if (at->Name() == "Player profile") head = at;
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(text_fit::Overflows(*head), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Languages, AccountScreensRender,
                         ::testing::Values(UiLanguage::English, UiLanguage::Russian), [](const auto& info) {
                             return info.param == UiLanguage::English ? "English" : "Russian";
                         });

}  // namespace
}  // namespace velmo::testing
