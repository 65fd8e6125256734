// E-mail sign-in and account linking: the address form, the code form and the conflict sheet in
// the game panel. Every handler and every reply first checks that its sheet is still the flow's.
#include "screens/account/email_access_screen.h"

#include <stdexcept>

#include "localisation/l.h"
#include "platform/ui2d/input_field.h"
#include "platform/ui2d/node.h"
#include "services/account_rules.h"
#include "services/velmo_api_client.h"
#include "shell/game_panel.h"
#include "shell/navigator.h"
#include "shell/shell_services.h"
#include "ui/form_input_field.h"
#include "ui/input_bar.h"
#include "ui/localized_text_label.h"
#include "ui/primary_capsule.h"
#include "ui/ui_control.h"

namespace velmo {

using platform::ui2d::Node;

namespace {

// An EmailAccessFlow is carried through a chain of sheets: the address form asks the server for a
// code, the reply's challenge id opens the code form, and a verified code clears the flow and runs
// its follow-up. An address that is already linked leads to the conflict sheet instead, which can
// ask for a code again, this time to sign in. Each sheet records itself in flow->Modal as it
// opens, which retires the sheet before it. The flow is shared by the screen and the pending
// callbacks, so it outlives its sheets, while controls are held by handles that are looked up
// again at each use.
constexpr int EmailContent = static_cast<int>(platform::ui2d::ContentType::EmailAddress);
constexpr int IntegerContent = static_cast<int>(platform::ui2d::ContentType::IntegerNumber);

// Takes a handle because replies arrive later, when the control may be gone; a null control is
// skipped.
void SetInteractable(platform::ui2d::Handle<UiControl> control, bool value) {
    if (auto* c = control.Get()) c->SetInteractable(value);
}

}  // namespace

void EmailAccessScreen::ShowEmailLogin() {
    ShowEmailLogin([this] { nav.StartRanked(); });
}

// Starting again replaces the flow object, so replies that belong to an earlier one no longer
// match emailAccess, even for the same address.
void EmailAccessScreen::ShowEmailLogin(Callback signedIn) {
    auto flow = std::make_shared<EmailAccessFlow>();
    if (VelmoApiClient* client = services.Api().Get()) {
        // With no account yet AccountId stays empty; RequestEmailAccessCode fills it in when the
        // first reply arrives.
        if (client->Account()) flow->AccountId = client->Account()->id;
        // Both flags start equal but part later: StartedAsGuest keeps how the flow began, while
        // LinkCurrent turns false when the player picks the existing profile on the conflict
        // sheet.
        flow->StartedAsGuest = flow->LinkCurrent = !client->IsLinked();
    } else {
        // Without a client the player counts as a guest, the same as with an account that is not
        // linked.
        flow->StartedAsGuest = flow->LinkCurrent = true;
    }
    flow->SignedIn = std::move(signedIn);
    emailAccess = flow;
    ShowEmailAddress(flow);
}

void EmailAccessScreen::LinkProfileEmail(const std::string& account) {
    VelmoApiClient* client = services.Api().Get();
    // The button that leads here holds the id it was drawn with, so a press after a change of
    // account does nothing rather than link the address to the other account.
    if (!client || !client->Account() || client->Account()->id != account) return;
    ShowEmailLogin([this] { nav.ShowProfile(); });
}

// Answers whether a callback may still act: the flow must be the screen's own object, modal its
// present sheet, and that sheet must be active inside the open panel.
bool EmailAccessScreen::EmailAccessCurrent(const std::shared_ptr<EmailAccessFlow>& flow, Node* modal) const {
    if (!flow || flow != emailAccess) return false;
    // Two null pointers pass this comparison, so the null test on the next line is still needed.
    if (flow->Modal.Get() != modal) return false;
    if (!modal || !modal->ActiveInHierarchy() || modal->IsDestroyPending()) return false;
    const Node* panel = gamePanel.Open();
    if (!panel || panel->IsDestroyPending()) return false;
    // A sheet may be the panel node itself or lie anywhere below it; both forms are accepted.
    return modal == panel || modal->IsDescendantOf(*panel);
}

bool EmailAccessScreen::ValidEmail(const std::string& email) {
    return account::ValidEmail(email);
}

void EmailAccessScreen::ShowEmailAddress(std::shared_ptr<EmailAccessFlow> flow) {
    const bool link = flow->LinkCurrent;
    // The submit handler needs the bar, but FormPanel returns the bar only after taking the
    // handler. The shared holder is captured empty and filled once the bar exists.
    auto holder = std::make_shared<platform::ui2d::Handle<InputBar>>();
    InputBar& bar = gamePanel.FormPanel(
        "Email access", L::T(link ? "login.link_title" : "login.title"),
        L::T(link ? "login.link_description" : "login.description"), "Email", L::T("login.email"),
        "Send code", L::T("login.send_code"),
        [this, flow, holder](const std::string& text) {
            InputBar* bar = holder->Get();
            if (!bar || !EmailAccessCurrent(flow, &bar->Rect())) return;
            // A parser failure of any kind refuses the address rather than ending the app.
            std::string email = SupportDraftStore::Trim(text);
            bool valid = false;
            try {
                valid = ValidEmail(email);
            } catch (const std::exception&) {
                valid = false;
            }
            if (!valid) {
                bar->SetFeedback(L::T("login.invalid_email"), true);
                return;
            }
            RequestEmailAccessCode(flow, Rect(&bar->Rect()), email,
                                   platform::ui2d::Handle<UiControl>(bar->Action()), Label(bar->Feedback()));
        },
        EmailContent, 254, false);
    *holder = platform::ui2d::Handle<InputBar>(&bar);
    // Until this is set, EmailAccessCurrent refuses the new form's submissions, since Modal still
    // names the sheet before it.
    flow->Modal = Rect(&bar.Rect());
    // Filled with the address the last code went to; empty on a new flow and after
    // UseAnotherEmail.
    if (auto* field = bar.Field()) field->SetText(flow->Email.value_or(""));
    // A device without a secure store forgets the sign-in when the game closes: said once a run,
    // where the player signs in, and the sign-in is not kept anywhere else instead.
    if (VelmoApiClient* client = services.Api().Get();
        client && !toldSignInNotKept && !client->KeepsSignIn()) {
        toldSignInNotKept = true;
        bar.SetFeedback(L::T("login.not_kept"), false);
    }
    gamePanel.GamePanelAction(
        "Later", L::T("common.later"), [this] { gamePanel.CloseDialog(); }, false, 0);
}

// Shared by the address form and the conflict sheet: each passes its own sheet, button and
// feedback line, so progress and errors appear where the player pressed.
void EmailAccessScreen::RequestEmailAccessCode(std::shared_ptr<EmailAccessFlow> flow, Rect modal,
                                               const std::string& email,
                                               platform::ui2d::Handle<UiControl> send, Label feedback) {
    if (!EmailAccessCurrent(flow, modal.Get())) return;
    UiControl* button = send.Get();
    if (!button || !button->IsInteractable()) return;  // a second tap while a request runs
    VelmoApiClient* client = services.Api().Get();
    if (!client) return;
    // Fixed for this request, so the code form verifies in the same mode in which the code was
    // asked for, even if LinkCurrent changes meanwhile.
    const bool linking = flow->LinkCurrent;
    button->SetInteractable(false);
    if (auto* line = feedback.Get()) L::Set(*line, L::T("login.sending"));
    // The client gets this test along with the request; the reply handler runs the same test
    // itself before it touches the flow.
    auto current = [this, flow, modal] { return EmailAccessCurrent(flow, modal.Get()); };
    const WireText expected = flow->AccountId;
    client->RequestEmail(
        email,
        [this, flow, modal, email, send, feedback, linking](std::optional<EmailChallengeReply> reply,
                                                            ApiErrorText error) {
            if (!EmailAccessCurrent(flow, modal.Get())) return;
            // A flow begun without an account takes the one the client holds now, so that
            // VerifyEmail can name it. An id already recorded is not replaced.
            if (!flow->AccountId)
                if (VelmoApiClient* c = services.Api().Get(); c && c->Account())
                    flow->AccountId = c->Account()->id;
            // A reply without a challenge id counts as a failure, because the code could not be
            // verified without it. The address is stored before the code form opens, since that
            // form shows it.
            if (reply && reply->challengeId) {
                flow->Email = email;
                ShowEmailCode(flow, *reply->challengeId, linking);
                return;
            }
            // The sheet stays open on failure, and the button is freed so the same address can be
            // sent again.
            if (auto* line = feedback.Get()) L::Set(*line, error ? error : L::T("api.request_failed"));
            SetInteractable(send, true);
        },
        linking, expected, current);
}

void EmailAccessScreen::ShowEmailCode(std::shared_ptr<EmailAccessFlow> flow, const std::string& challenge,
                                      bool linking) {
    auto holder = std::make_shared<platform::ui2d::Handle<InputBar>>();
    InputBar& bar = gamePanel.FormPanel(
        "Verify email", L::T("login.check_email"), L::T("login.sent_to", L::Raw(flow->Email.value_or(""))),
        "Code", L::T("login.code"), "Verify", L::T(linking ? "login.link_action" : "login.sign_in"),
        [this, flow, holder, challenge, linking](const std::string& code) {
            InputBar* bar = holder->Get();
            if (!bar || !EmailAccessCurrent(flow, &bar->Rect())) return;
            // An incomplete code is refused before the button is disabled, so the player can
            // correct it at once and no request is spent.
            if (!account::ValidCode(code)) {
                bar->SetFeedback(L::T("login.incomplete_code"), true);
                return;
            }
            VelmoApiClient* client = services.Api().Get();
            if (!client) return;
            if (auto* action = bar->Action()) action->SetInteractable(false);
            bar->SetFeedback(L::T("login.verifying"), false);
            auto current = [this, flow, holder] {
                InputBar* b = holder->Get();
                return b && EmailAccessCurrent(flow, &b->Rect());
            };
            client->VerifyEmail(
                challenge, code,
                [this, flow, holder, linking](bool ok, ApiErrorText error) {
                    InputBar* b = holder->Get();
                    if (!b || !EmailAccessCurrent(flow, &b->Rect())) return;
                    if (ok) {
                        // The order matters: the flow is cleared and the panel closed before the
                        // follow-up runs, so a follow-up that opens a sheet or starts a new flow
                        // does not have it closed or cleared here. The captured pointer keeps
                        // SignedIn alive after the reset.
                        emailAccess.reset();
                        gamePanel.CloseDialog();
                        if (flow->SignedIn)
                            flow->SignedIn();
                        else
                            nav.ShowProfile();
                        return;
                    }
                    // Only a linking attempt can end in the conflict sheet; when signing in, the
                    // same key is shown as plain feedback.
                    if (linking && ApiErrorKey(error) == "api.email_already_linked") {
                        ShowEmailConflict(flow);
                        return;
                    }
                    // The challenge is kept, so another code can be tried on the same form.
                    b->SetFeedback(error ? error : L::T("api.request_failed"), true);
                    if (auto* action = b->Action()) action->SetInteractable(true);
                },
                flow->AccountId, linking, current);
        },
        IntegerContent, 6, false);
    *holder = platform::ui2d::Handle<InputBar>(&bar);
    flow->Modal = Rect(&bar.Rect());
    gamePanel.GamePanelAction(
        "Another address", L::T("login.other_email"),
        [this, flow, holder] {
            InputBar* b = holder->Get();
            if (b && EmailAccessCurrent(flow, &b->Rect())) UseAnotherEmail(flow);
        },
        false, 0);
}

void EmailAccessScreen::UseAnotherEmail(std::shared_ptr<EmailAccessFlow> flow) {
    // Undoes the conflict sheet's choice. A guest who chose the existing profile has LinkCurrent
    // false; with another address the flow links again, because StartedAsGuest is still true.
    flow->LinkCurrent = flow->StartedAsGuest;
    flow->Email.reset();
    ShowEmailAddress(flow);
}

void EmailAccessScreen::ShowEmailConflict(std::shared_ptr<EmailAccessFlow> flow) {
    Node& content = gamePanel.OpenGamePanel(L::T("login.conflict_title"), UiText(), false, true);
    flow->Modal = Rect(&content);
    gamePanel.GamePanelText(content, "Conflict explanation", L::T("login.conflict_description"), 0, 130, 16,
                            false);
    auto& feedback = gamePanel.GamePanelText(content, "Conflict feedback", L::Raw(""), 132, 70, 15, false);
    // The height ends where the feedback line ends: 132 + 70 = 202.
    gamePanel.FinishGamePanel(202);
    const Rect modal(&content);
    const Label line(&feedback);
    // The button's handler passes the button itself on to the request, so its handle is filled in
    // after the button is made.
    auto use = std::make_shared<platform::ui2d::Handle<UiControl>>();
    UiControl& existing = gamePanel.GamePanelAction(
        "Use existing profile", L::T("login.sign_in"),
        [this, flow, modal, line, use] {
            if (!EmailAccessCurrent(flow, modal.Get())) return;
            // Must come before the request, which reads LinkCurrent as it starts; the new code
            // then signs in to the profile that owns the address instead of linking it.
            flow->LinkCurrent = false;
            RequestEmailAccessCode(flow, modal, flow->Email.value_or(""), *use, line);
        },
        true, 0);
    *use = platform::ui2d::Handle<UiControl>(&existing);
    gamePanel.GamePanelAction(
        "Another address", L::T("login.other_email"),
        [this, flow, modal] {
            if (EmailAccessCurrent(flow, modal.Get())) UseAnotherEmail(flow);
        },
        false, 0);
}

}  // namespace velmo
