// A sign-in the backend has ended for good (it forgot the session): the player is told what
// happened and may sign in again; the online match that was open is remembered and, after the
// next sign-in, opened again when the backend still has it for that account, or the player is told
// that it could not be restored.
#include "screens/account/session_expiry.h"

#include "common/log.h"
#include "localisation/l.h"
#include "platform/core/guid.h"
#include "platform/ui2d/node.h"
#include "screens/account/email_access_screen.h"
#include "services/api_records.h"
#include "services/velmo_api_client.h"
#include "sessions/online_match_awaited.h"
#include "sessions/online_match_controller.h"
#include "shell/game_panel.h"
#include "shell/match_host.h"
#include "shell/navigator.h"
#include "shell/screen_frame.h"
#include "shell/shell_services.h"

namespace velmo {

using platform::ui2d::Node;

namespace {

// Failures that say nothing about whether the backend still has the match (a reply that could not
// be read included).
bool SaysNothingOfTheMatch(const ApiErrorText& error) {
    const std::string_view key = ApiErrorKey(error);
    return key == "api.offline" || key == "api.invalid_response" || key == "api.too_many_attempts" ||
           key == "api.server_busy" || key == "api.auth_flow_changed" || key == "api.auth_flow_cancelled" ||
           key == "api.session_expired";
}

}  // namespace

void SessionExpiry::ShowSessionEnded() {
    Node& content = gamePanel.OpenGamePanel(L::T("online.session_ended"), UiText(), false, false);
    if (Node* open = gamePanel.Open()) open->SetName("Session ended");
    gamePanel.GamePanelText(content, "Session ended explanation", L::T("api.session_expired"), 0, 60, 17,
                            false);
    float height = 64;
    if (matchHost.ExpiredMatch()) {
        gamePanel.GamePanelText(content, "Session ended match", L::T("online.session_match_kept"), height, 70,
                                15, false);
        height += 74;
    }
    gamePanel.FinishGamePanel(height);
    gamePanel.GamePanelAction(
        "Sign in again", L::T("login.sign_in"), [this] { SignInAfterExpiry(); }, true, 0);
    gamePanel.GamePanelAction(
        "Session ended later", L::T("common.later"), [this] { gamePanel.CloseDialog(); }, false, 0);
}

void SessionExpiry::SignInAfterExpiry() {
    // A sign-in by e-mail, not a linking of a new guest: the player asked to get the profile back.
    auto flow = std::make_shared<EmailAccessFlow>();
    if (VelmoApiClient* client = services.Api().Get(); client && client->Account())
        flow->AccountId = client->Account()->id;
    flow->StartedAsGuest = false;
    flow->LinkCurrent = false;
    flow->SignedIn = [this] {
        if (screenFrame.CurrentScreen() != ScreenId::Game) nav.ShowHomeScreen();
    };
    email.emailAccess = flow;
    email.ShowEmailAddress(flow);
}

platform::Routine SessionExpiry::RestoreExpiredMatch(std::string id, std::string account) {
    VelmoApiClient* client = services.Api().Get();
    if (!client || !platform::Guid::IsCanonicalNonZero(id)) co_return;
    auto stillOwner = [this, account] {
        const VelmoApiClient* c = services.Api().Get();
        return c && c->Account() && c->Account()->id.value_or("") == account;
    };
    auto reply = std::make_shared<Awaited<MatchReply>>();
    client->Send<MatchReply>(
        "GET", "/matches/" + id + "/snapshot", std::nullopt,
        [reply](std::optional<MatchReply> value, ApiErrorText error) {
            reply->Complete(std::move(value), std::move(error));
        },
        true, stillOwner);
    while (!reply->done) co_await platform::NextFrame{};
    if (!stillOwner()) co_return;
    const bool seated =
        reply->value && (reply->value->whiteId == account || reply->value->blackId == account);
    if (seated) {
        // Opened where the player is now only when nothing else holds the screen.
        if (matchHost.TrainingIsActive() && screenFrame.CurrentScreen() == ScreenId::Game) co_return;
        if (gamePanel.IsOpen() && screenFrame.CurrentScreen() != ScreenId::Home) co_return;
        nav.OpenOnlineMatch(id);
        co_return;
    }
    if (!reply->value && SaysNothingOfTheMatch(reply->error)) {
        // Unknown for now: a match kept for this account stays for Continue.
        Log::Info("The match of the ended session could not be checked yet.");
        co_return;
    }
    // The backend no longer has it for this account: forget it here too, with the pins kept to
    // verify it, which nothing can use any more.
    if (matchHost.Online() && matchHost.Online()->HasMatch() && matchHost.Online()->MatchId() == id) {
        matchHost.Online()->ClearSession();
        matchHost.ClearOnline();
    }
    if (IPreferenceStore* store = services.Preferences())
        OnlineMatchController::ForgetMatchKeys(*store, OnlineMatchController::ReferenceKey(*client), id);
    matchNotRestoredNotice = true;
    ShowMatchNotRestoredWhenFree();
}

void SessionExpiry::ShowMatchNotRestoredWhenFree() {
    if (!matchNotRestoredNotice || gamePanel.IsOpen() ||
        (screenFrame.CurrentScreen() != ScreenId::Home && screenFrame.CurrentScreen() != ScreenId::Game))
        return;
    if (screenFrame.CurrentScreen() == ScreenId::Game && matchHost.ActiveMatch()) return;
    matchNotRestoredNotice = false;
    Node& content = gamePanel.OpenGamePanel(L::T("online.session_ended"), UiText(), false, false);
    if (Node* open = gamePanel.Open()) open->SetName("Match not restored");
    gamePanel.GamePanelText(content, "Match not restored explanation", L::T("online.session_match_lost"), 0,
                            70, 17, false);
    gamePanel.FinishGamePanel(74);
    gamePanel.GamePanelAction(
        "Match not restored close", L::T("common.close"), [this] { gamePanel.CloseDialog(); }, true, 0);
}

}  // namespace velmo
