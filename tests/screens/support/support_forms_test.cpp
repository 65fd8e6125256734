// The support forms on the small section context (no app object, no board) against the test backend
// over loopback: the draft is kept on the device through the draft binding (saved after typing stops
// and when the form closes), shown again when the form reopens, resent under the same command id
// after a failure, emptied once the backend accepted it, and discarded without counting as an edit.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "backend/account_data_routes.h"
#include "backend/support_routes.h"
#include "backend/test_backend.h"
#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "screens/account/profile_screen.h"
#include "screens/section_context.h"
#include "screens/support/form_draft_input.h"
#include "screens/support/support_pages.h"
#include "screens/support/support_screen.h"
#include "services/account_rules.h"
#include "services/secure_session_store.h"
#include "services/support_draft_binding.h"
#include "services/velmo_api_client.h"
#include "shell/game_panel.h"
#include "shell/screen_nodes.h"
#include "support/interface_fonts.h"
#include "ui/form_input_field.h"
#include "ui/input_bar.h"
#include "ui/keyboard_form_action.h"
#include "ui/localized_text_label.h"
#include "ui/primary_capsule.h"
#include "ui/shape_graphics.h"
#include "ui/ui_control.h"
#include "ui/ui_theme.h"

namespace velmo::testing {
namespace {

using platform::ui2d::Node;

Node* Deep(Node* root, const std::string& name) {
    return FindNamed(root, name);
}

InputBar* BarUnder(Node* node) {
    return FirstComponentUnder<InputBar>(node);
}

class SupportForms : public ::testing::Test {
protected:
    void SetUp() override {
        accountData = std::make_unique<backend::AccountDataRoutes>(server);
        support = std::make_unique<backend::SupportRoutes>(server);
        server.Start();
        if (auto missing = MissingInterfaceFonts()) GTEST_SKIP() << *missing;
        GameLocale::SetLanguage(UiLanguage::English);
        context = std::make_unique<SectionContext>(R"({"apiBaseUrl":")" + server.Origin() +
                                                   R"(/","fairnessPublicKeyPem":null})");
        pages = std::make_unique<SupportPages>(*context);
        pages->support.ShowSupport();  // signs in as a guest
        ASSERT_TRUE(RunUntil([&] { return server.CountRequests("GET", "/api/v1/support/tickets") >= 1; }));
        for (int i = 0; i < 30; ++i) Frame();
    }
    void TearDown() override {
        pages.reset();
        context.reset();
        server.Stop();
    }

    void Frame() { context->Frame(); }
    bool RunUntil(const std::function<bool()>& done, double realSeconds = 20) {
        return context->RunUntil(done, realSeconds);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }

    VelmoApiClient& Client() { return *context->Client(); }
    std::string Scope() { return SupportDraftStore::Scope(Client().BaseUrl(), *Client().Account()->id); }
    // The draft as a fresh start of the app would read it from the device.
    SupportDraftStore::Draft Stored(const std::string& key) {
        SecureSessionStore device(context->secure);
        SupportDraftStore fresh(device);
        return *fresh.Open(Scope(), key);
    }
    InputBar& Form() {
        InputBar* bar = BarUnder(context->panel->Open());
        EXPECT_NE(bar, nullptr);
        return *bar;
    }
    void Type(const std::string& text) { Form().Field()->SetText(text); }
    void Submit() {
        Form().Action()->Activate();
        Frame();
    }
    // The command ids of every new-ticket request the backend saw, in order.
    std::vector<std::string> TicketCommands() {
        std::vector<std::string> ids;
        for (const auto& request : server.Requests())
            if (request.method == "POST" && request.path == "/api/v1/support/tickets")
                ids.push_back(nlohmann::json::parse(request.body).value("commandId", ""));
        return ids;
    }

    backend::TestBackend server;
    std::unique_ptr<backend::AccountDataRoutes> accountData;
    std::unique_ptr<backend::SupportRoutes> support;
    std::unique_ptr<SectionContext> context;
    std::unique_ptr<SupportPages> pages;
};

TEST_F(SupportForms, TheDraftIsKeptThroughTheBindingAndAResentTextKeepsItsCommandId) {
    const std::string key = account::NewTicketDraftKey("technical", "", "", "");
    const std::size_t hostComponents = context->host.ComponentCount();
    pages->support.NewSupportTicket("technical", "", "", {}, "");
    auto* adapter = Form().Field()->GetNode().GetComponent<FormDraftInput>();
    ASSERT_NE(adapter, nullptr);
    ASSERT_NE(adapter->Binding(), nullptr);
    EXPECT_EQ(context->host.ComponentCount(), hostComponents + 1);

    // Typing is kept a moment after it stops, not at every keystroke.
    Type("The dice froze");
    EXPECT_TRUE(adapter->Binding()->IsDirty());
    EXPECT_EQ(Stored(key).body, "");
    Frames(30);
    EXPECT_FALSE(adapter->Binding()->IsDirty());
    EXPECT_EQ(Stored(key).body, "The dice froze");

    // Closing the form saves the last edit at once and removes the binding.
    Type("The dice froze twice");
    context->panel->CloseDialog();
    Frame();
    EXPECT_EQ(Stored(key).body, "The dice froze twice");
    EXPECT_EQ(context->host.ComponentCount(), hostComponents);

    // The form shows the draft again; a failed submission keeps the text and its command id.
    pages->support.NewSupportTicket("technical", "", "", {}, "");
    EXPECT_EQ(Form().Field()->Text(), "The dice froze twice");
    EXPECT_FALSE(Form().Field()->GetNode().GetComponent<FormDraftInput>()->Binding()->IsDirty());
    server.Script("POST", "/api/v1/support/tickets", backend::ScriptedReply{.status = 503});
    Submit();
    ASSERT_TRUE(RunUntil([&] { return TicketCommands().size() == 1 && Form().Action()->IsInteractable(); }));
    const auto pending = Stored(key);
    ASSERT_TRUE(pending.command);
    EXPECT_EQ(pending.pendingBody, "The dice froze twice");
    EXPECT_EQ(TicketCommands()[0], *pending.command);
    EXPECT_EQ(Form().Field()->Text(), "The dice froze twice");

    // Sent again after the form was closed and opened: the same command id; the accepted draft empties.
    context->panel->CloseDialog();
    Frame();
    pages->support.NewSupportTicket("technical", "", "", {}, "");
    Submit();
    ASSERT_TRUE(RunUntil([&] { return context->frame->CurrentScreen() == ScreenId::SupportThread; }));
    const auto commands = TicketCommands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[1], commands[0]);
    const auto accepted = Stored(key);
    EXPECT_EQ(accepted.body, "");
    EXPECT_FALSE(accepted.command);
    server.Exclusive([&] { EXPECT_EQ(support->tickets.size(), 1u); });

    // A changed text is a new submission with a new command id.
    pages->support.NewSupportTicket("technical", "", "", {}, "");
    EXPECT_EQ(Form().Field()->Text(), "");
    Type("Another question");
    Submit();
    ASSERT_TRUE(RunUntil([&] { return TicketCommands().size() == 3; }));
    EXPECT_NE(TicketCommands()[2], commands[0]);
}

TEST_F(SupportForms, DiscardingEmptiesTheDraftWithoutCountingAsAnEdit) {
    const std::string key = account::NewTicketDraftKey("account", "", "", "");
    pages->support.NewSupportTicket("account", "", "", {}, "");
    Type("Please merge my accounts");
    Frames(30);
    ASSERT_EQ(Stored(key).body, "Please merge my accounts");
    const platform::ui2d::Handle<FormInputField> input(Form().Field());
    auto draft = pages->support.SupportDrafts().Open(Scope(), key);
    // The confirmation replaces the form; the stale field handle is cleared when it still exists.
    pages->support.ConfirmDiscardSupportDraft(Scope(), draft, input);
    ASSERT_NE(context->panel->Open(), nullptr);
    Node* discard = Deep(context->panel->Open(), "Discard support draft");
    ASSERT_NE(discard, nullptr);
    discard->GetComponent<UiControl>()->Activate();
    Frame();
    EXPECT_EQ(Stored(key).body, "");
    EXPECT_EQ(context->panel->Open(), nullptr);

    // Discarding while the form is still there clears its field quietly.
    pages->support.NewSupportTicket("account", "", "", {}, "");
    Type("Second thoughts");
    Frames(30);
    FormInputField* open = Form().Field();
    auto* adapter = open->GetNode().GetComponent<FormDraftInput>();
    int edits = 0;
    adapter->ValueChanged().Subscribe([&edits](const std::string&) { ++edits; });
    adapter->SetTextWithoutNotify("");
    EXPECT_EQ(open->Text(), "");
    EXPECT_EQ(edits, 0);
    EXPECT_FALSE(adapter->Binding()->IsDirty());
    open->SetText("typed");
    EXPECT_EQ(edits, 1);
    EXPECT_TRUE(adapter->Binding()->IsDirty());
}

// The colours of every capsule and label under a node.
std::vector<UiColor> CapsuleColours(Node& node) {
    std::vector<Capsule*> capsules;
    node.GetComponentsInChildren(capsules, true);
    std::vector<UiColor> colours;
    for (auto* capsule : capsules) colours.push_back(capsule->GetColor());
    return colours;
}

TEST_F(SupportForms, DestructiveActionsTakeTheDangerColour) {
    const UiPalette& palette = UiTheme::Palette();
    ASSERT_NE(palette.Danger(), palette.Accent());
    pages->support.NewSupportTicket("technical", "", "", {}, "");
    auto draft =
        pages->support.SupportDrafts().Open(Scope(), account::NewTicketDraftKey("technical", "", "", ""));
    pages->support.ConfirmDiscardSupportDraft(Scope(), draft, {});
    Node* discard = Deep(context->panel->Open(), "Discard support draft");
    ASSERT_NE(discard, nullptr);
    for (const auto& colour : CapsuleColours(*discard)) EXPECT_EQ(colour, palette.Danger());
    ASSERT_FALSE(CapsuleColours(*discard).empty());
    // The other action of the sheet stays as it was.
    Node* keep = Deep(context->panel->Open(), "Keep support draft");
    ASSERT_NE(keep, nullptr);
    for (const auto& colour : CapsuleColours(*keep)) EXPECT_NE(colour, palette.Danger());

    pages->account.profile.ConfirmDeleteAccount();
    InputBar& bar = Form();
    ASSERT_FALSE(CapsuleColours(bar.Action()->GetNode()).empty());
    for (const auto& colour : CapsuleColours(bar.Action()->GetNode())) EXPECT_EQ(colour, palette.Danger());
    EXPECT_EQ(bar.Action()->Label()->GetColor(), palette.OnWall());
    Node* dock = bar.Binding()->Dock();
    ASSERT_NE(dock, nullptr);
    for (const auto& colour : CapsuleColours(*dock)) EXPECT_EQ(colour, palette.Danger());
    std::vector<LocalizedTextLabel*> labels;
    dock->GetComponentsInChildren(labels, true);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->Text(), "Delete");
    EXPECT_EQ(labels[0]->GetColor(), palette.OnWall());
}

// A draft the device cannot keep is said on the form's feedback line, which lies on the sheet's blue
// disc: in the disc's own ink like every other message there, not in the red that would not read on it.
TEST_F(SupportForms, ADraftTheDeviceCannotKeepIsSaidInTheSheetsInk) {
    const UiPalette& palette = UiTheme::Palette();
    ASSERT_NE(palette.Danger(), palette.OnWall());
    pages->support.NewSupportTicket("technical", "", "", {}, "");
    context->secure.SetAvailable(false);
    Type("The dice froze");
    Frames(30);
    LocalizedTextLabel* line = Form().Feedback();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Text(), L::T("section.support.draft_save_failed").Resolve());
    EXPECT_EQ(line->GetColor(), palette.OnWall());
    // A refused submission on the same line reads the same.
    Form().SetFeedback(L::T("section.support.draft_save_failed"), true);
    EXPECT_EQ(line->GetColor(), palette.OnWall());
}

}  // namespace
}  // namespace velmo::testing
