// Rematch: the coordinator's start-up and wiring, the rematch dialog, and the binding that relabels
// the result card's rematch button once the opponent has invited.
#include "game_screen/rematch_dialog.h"

#include <memory>
#include <optional>
#include <string>

#include "game/rematch_coordinator.h"
#include "game/rematch_view_poller.h"
#include "localisation/l.h"
#include "platform/core/component_host.h"
#include "platform/ui2d/node.h"
#include "services/velmo_api_client.h"
#include "sessions/online_match_controller.h"
#include "shell/game_panel.h"
#include "shell/match_host.h"
#include "shell/navigator.h"
#include "shell/screen_frame.h"
#include "shell/shell_services.h"
#include "ui/demand_rendering.h"
#include "ui/localized_text_label.h"
#include "ui/primary_capsule.h"
#include "ui/text_action.h"
#include "ui/ui_control.h"

namespace velmo {

using platform::ui2d::Node;
using Rect = platform::ui2d::Handle<Node>;
using Label = platform::ui2d::Handle<LocalizedTextLabel>;

namespace {

// What one open rematch dialog knows; shared by its buttons, its poller and the command replies.
struct OpenRematch {
    // The id of the match the rematch follows; every command and poll of this dialog refers to it.
    std::string source;
    std::string account;
    Rect root;
    // Empty until the first successful answer. Until then the action buttons do nothing.
    std::optional<SocialRematchState> state;
    Label status;
    Label feedback;
    platform::ui2d::Handle<UiControl> primary;
    platform::ui2d::Handle<UiControl> secondary;
};

// An empty string stands for "not signed in", whether the client, the account or its id is absent,
// so callers need only one test.
std::string AccountOf(const VelmoApiClient* client) {
    if (!client || !client->Account() || !client->Account()->id) return {};
    return *client->Account()->id;
}

LocalizedTextLabel* ControlLabel(UiControl* control) {
    // A dynamic_cast of a null pointer gives null, so a control that no longer exists simply
    // yields no label. BindResultRematch relies on this.
    if (auto* capsule = dynamic_cast<PrimaryCapsule*>(control)) return capsule->Label();
    if (auto* action = dynamic_cast<TextAction*>(control)) return action->Label();
    return nullptr;
}

// Longer texts ("Accept rematch") wrap inside the capsule rather than run past its ends.
void WrapInCapsule(UiControl& control) {
    LocalizedTextLabel* label = ControlLabel(&control);
    if (!label) return;
    label->SetWrap(true);
    label->GetNode().SetOffsetMin({8, 4});
    label->GetNode().SetOffsetMax({-8, -4});
}

// An offer that names no requester belongs to nobody, so the dialog treats it as coming from the
// opponent.
bool OfferedBy(const SocialRematchState& state, const std::string& account) {
    return state.requestedBy && *state.requestedBy == account;
}

UiText StatusLine(const SocialRematchState& state, const std::string& account) {
    // An absent status becomes an empty string, matches none of the cases and ends at the
    // "expired" text, as does any status not listed here.
    const std::string status = state.status.value_or("");
    // No offer yet: the panel's subtitle already says what a rematch is; saying it again below
    // only repeats the sentence.
    if (status == "none") return L::Raw("");
    if (status == "offered")
        return L::T(OfferedBy(state, account) ? "social.rematch_waiting_detail" : "social.rematch_incoming");
    if (status == "accepted") return L::T("social.rematch_accepted");
    if (status == "declined") return L::T("social.rematch_declined");
    if (status == "cancelled") return L::T("social.rematch_cancelled");
    return L::T("social.rematch_expired");
}

}  // namespace

RematchDialog::RematchDialog(ScreenContext context)
    : services(context.Services),
      screenFrame(context.Frame),
      matchHost(context.Match),
      gamePanel(context.Panel),
      nav(context.Nav) {}

void RematchDialog::InitializeRematchCoordinator() {
    // Starts the coordinator once, and only when the client, preferences and clock are all there.
    // Otherwise nothing is created and a later call tries again.
    if (rematches || !services.Api() || !services.Preferences() || !services.Clock()) return;
    rematches = services.Host()->AddComponent<RematchCoordinator>(*services.Preferences(), *services.Clock());
    // Invitations from others only on an idle Home: no panel, no unfinished online match.
    rematches->Initialize(*services.Api(), [this] {
        const OnlineMatchController* session = matchHost.Online().Get();
        const bool idle = !session || !session->HasMatch() || session->IsFinished();
        return screenFrame.CurrentScreen() == ScreenId::Home && !gamePanel.IsOpen() && idle;
    });
    rematches->Accepted.Subscribe([this](const std::string& match) { nav.OpenOnlineMatch(match); });
    rematches->Incoming.Subscribe([this](const SocialRematchState& invitation) {
        // An invitation without a source match cannot be answered, so no dialog opens for it.
        if (invitation.sourceMatchId) ShowRematch(*invitation.sourceMatchId);
    });
}

// The poller and the command replies both deliver a state to apply, which stores it and has
// refresh set the buttons from it. The buttons only start commands and never write a new state
// themselves, so what the dialog shows comes from the backend's answers.
void RematchDialog::ShowRematch(const std::string& source) {
    // 1. A source and a signed-in account.
    VelmoApiClient* client = services.Api().Get();
    const std::string account = AccountOf(client);
    if (source.empty() || account.empty()) return;
    auto d = std::make_shared<OpenRematch>();
    d->source = source;
    d->account = account;
    // 2. The panel.
    Node& content =
        gamePanel.OpenGamePanel(L::T("social.rematch"), L::T("social.rematch_detail"), false, false);
    Node* root = gamePanel.Open();
    if (!root) return;
    root->SetName("Rematch");
    d->root = Rect(root);
    // The buttons and replies hold the state weakly; only the poller's callback holds it strongly.
    // When the poller goes with the panel, lock() returns null and any remaining callback does
    // nothing.
    const std::weak_ptr<OpenRematch> weak = d;
    auto current = [this, weak] {
        auto view = weak.lock();
        // Fails once another panel has taken this one's place or a different account has signed
        // in, so a late reply cannot alter a dialog it was not meant for.
        return view && view->root && view->root.Get() == gamePanel.Open() &&
               AccountOf(services.Api().Get()) == view->account;
    };
    // 3. Content.
    d->status = Label(&gamePanel.GamePanelText(content, "Rematch status", L::T("social.rematch_loading"), 0,
                                               100, 18, false));
    d->feedback =
        Label(&gamePanel.GamePanelText(content, "Rematch feedback", L::Raw(""), 108, 95, 16, false));
    gamePanel.FinishGamePanel(208);

    // Sets both buttons from the stored state and the coordinator's busy flag. It leaves the
    // status and feedback texts alone, so it can run after every command without wiping a message.
    auto refresh = [this, weak] {
        auto view = weak.lock();
        if (!view || !view->state) return;
        const bool busy = rematches && rematches->IsBusy();
        const std::string status = view->state->status.value_or("");
        const bool mine = OfferedBy(*view->state, view->account);
        // These defaults serve declined, cancelled, expired and unknown states: a plain "rematch"
        // caption that cannot be pressed, and no second button.
        UiText text = L::T("social.rematch");
        bool usable = false;
        std::optional<UiText> second;
        if (status == "none") {
            text = L::T("social.rematch_offer");
            usable = !busy;
        } else if (status == "offered" && !mine) {
            text = L::T("social.rematch_accept");
            usable = !busy;
            // The second button has two meanings: it declines the opponent's offer here and
            // cancels the player's own in the next case. Its handler makes the same distinction
            // with OfferedBy.
            second = L::T("social.rematch_decline");
        } else if (status == "offered") {
            // The player's own offer leaves the primary button unusable, as only the opponent can
            // accept it.
            text = L::T("social.rematch_waiting");
            second = L::T("social.rematch_cancel");
        } else if (status == "accepted") {
            text = L::T("common.continue");
            usable = !busy;
        }
        if (UiControl* primary = view->primary.Get()) {
            if (LocalizedTextLabel* label = ControlLabel(primary)) L::Set(*label, text);
            primary->SetInteractable(usable);
        }
        if (UiControl* secondary = view->secondary.Get()) {
            // The second button is shown or hidden on every pass, so it disappears when an offer
            // turns into, say, "accepted".
            secondary->GetNode().SetActive(second.has_value());
            if (second) {
                if (LocalizedTextLabel* label = ControlLabel(secondary)) L::Set(*label, *second);
                secondary->SetInteractable(!busy);
            }
        }
    };
    auto apply = [weak, current, refresh](const SocialRematchState& state) {
        auto view = weak.lock();
        if (!view || !current()) return;
        // The comparison must come before the new state is stored. A poll that repeats the same
        // status, match and requester then neither rewrites the status line nor asks for frames.
        // The buttons are refreshed regardless, because the busy flag can change while the state
        // does not.
        const bool changed = !view->state || view->state->status != state.status ||
                             view->state->matchId != state.matchId ||
                             view->state->requestedBy != state.requestedBy;
        view->state = state;
        if (LocalizedTextLabel* feedback = view->feedback.Get()) L::Set(*feedback, L::Raw(""));
        refresh();
        if (changed) {
            if (LocalizedTextLabel* status = view->status.Get())
                L::Set(*status, StatusLine(state, view->account));
            DemandRendering::RequestFullRate(0.35f);
        }
    };
    // Receives the result of Offer, Answer and Cancel. If a state comes along with an error, the
    // state wins, because apply clears the feedback line. Without a state the error stays visible,
    // and refresh still runs so that the buttons follow the busy flag again.
    auto completed = [weak, current, apply, refresh](std::optional<SocialRematchState> state, UiText error) {
        auto view = weak.lock();
        if (!view || !current()) return;
        if (LocalizedTextLabel* feedback = view->feedback.Get())
            L::Set(*feedback, error ? error : L::Raw(""));
        if (state)
            apply(*state);
        else
            refresh();
    };

    // 4. Actions.
    UiControl& primary = gamePanel.GamePanelAction(
        "Rematch action", L::T("social.rematch_offer"),
        [this, weak, current, refresh, completed] {
            auto view = weak.lock();
            // Everything is checked again at the press, since the state, the account or the busy
            // flag may have changed since the button was last drawn.
            if (!view || !current() || !view->state || !rematches || rematches->IsBusy()) return;
            const std::string status = view->state->status.value_or("");
            if (status == "none") {
                rematches->Offer(view->source, completed);
            } else if (status == "offered" && !OfferedBy(*view->state, view->account)) {
                // The flag is the answer: true accepts here, while the second button passes false
                // to decline.
                rematches->Answer(view->source, true, completed);
            } else if (status == "accepted" && view->state->matchId && !view->state->matchId->empty()) {
                // Reached only with a match id. An accepted state without one goes on to refresh
                // and opens nothing.
                nav.OpenOnlineMatch(*view->state->matchId);
                return;  // the dialog is gone
            }
            // Runs straight after the command has been started, so the buttons reflect the busy
            // flag without waiting for the reply.
            refresh();
        },
        true, 0);
    WrapInCapsule(primary);
    // Stays disabled until the first state arrives and refresh decides whether it can be used.
    primary.SetInteractable(false);
    d->primary = platform::ui2d::Handle<UiControl>(&primary);
    UiControl& secondary = gamePanel.GamePanelAction(
        "Rematch decline", L::T("social.rematch_decline"),
        [this, weak, current, refresh, completed] {
            auto view = weak.lock();
            if (!view || !current() || !view->state || !rematches || rematches->IsBusy()) return;
            // An unset status also differs from "offered", so this returns for it as well.
            if (view->state->status != "offered") return;
            if (OfferedBy(*view->state, view->account))
                rematches->Cancel(view->source, completed);
            else
                rematches->Answer(view->source, false, completed);
            refresh();
        },
        false, 0);
    // Hidden from the start, because only an offered state has a second action.
    secondary.GetNode().SetActive(false);
    d->secondary = platform::ui2d::Handle<UiControl>(&secondary);
    gamePanel.GamePanelAction(
        "Rematch home", L::T("onboarding.home"), [this] { nav.ShowHomeScreen(); }, false, 1);

    // 5. The poller keeps the dialog in step with the backend; it owns the dialog's state.
    if (!client) return;
    root->AddComponent<RematchViewPoller>().Initialize(
        *client, source, current, [d, current, apply](const std::optional<SocialRematchState>& state) {
            // An empty state means the poll failed. The last known state and the buttons are kept,
            // and only the feedback line reports it; the next successful poll clears the message
            // through apply.
            if (!current()) return;
            if (state) {
                apply(*state);
            } else if (LocalizedTextLabel* feedback = d->feedback.Get()) {
                L::Set(*feedback, L::T("social.rematch_failed"));
            }
        });
}

// Changes only the caption of a button that already exists; what a press does is set elsewhere.
// Without a client, a signed-in account or an open card, the button keeps its caption.
void RematchDialog::BindResultRematch(UiControl& control, const std::string& source) {
    VelmoApiClient* client = services.Api().Get();
    const std::string account = AccountOf(client);
    Node* root = gamePanel.Open();
    if (!client || account.empty() || !root) return;
    // The control's type decides its ordinary caption: a capsule reads "social.rematch", any other
    // control "social.rematch_unranked".
    const bool primary = dynamic_cast<PrimaryCapsule*>(&control) != nullptr;
    if (primary) WrapInCapsule(control);
    const Rect card(root);
    const platform::ui2d::Handle<UiControl> target(&control);
    auto current = [this, card, account] {
        return card.Get() && card.Get() == gamePanel.Open() && AccountOf(services.Api().Get()) == account;
    };
    // Each bound control has its own poller on the card; both stop with it.
    root->AddComponent<RematchViewPoller>().Initialize(
        *client, source, current,
        [current, target, account, primary](const std::optional<SocialRematchState>& state) {
            // A failed poll leaves the caption as it was.
            if (!current() || !state) return;
            UiControl* button = target.Get();
            LocalizedTextLabel* label = ControlLabel(button);
            if (!label) return;
            // Only an offer from the other side changes the caption. When that offer is withdrawn
            // or lapses, the next poll brings the ordinary one back.
            const bool received = state->status == "offered" && !OfferedBy(*state, account);
            L::Set(*label, L::T(received  ? "social.rematch_received"
                                : primary ? "social.rematch"
                                          : "social.rematch_unranked"));
        });
}

}  // namespace velmo
