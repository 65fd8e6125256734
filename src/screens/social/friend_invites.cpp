// Friend invitations: creating (or showing again) the one invitation the device
// holds, its sheet with share, copy and cancel, the poll that follows it, the announcement that opens
// the match when a friend joins, and the join-by-code form.
#include "screens/social/friend_invites.h"

#include <algorithm>
#include <exception>

#include "common/log.h"
#include "localisation/l.h"
#include "platform/core/clock.h"
#include "platform/core/guid.h"
#include "platform/device/device.h"
#include "platform/ui2d/input_field.h"
#include "platform/ui2d/node.h"
#include "screens/social/invitation_share.h"
#include "screens/social/invite_rules.h"
#include "services/velmo_api_client.h"
#include "sessions/online_match_controller.h"
#include "shell/game_panel.h"
#include "shell/match_host.h"
#include "shell/meta_get.h"
#include "shell/navigator.h"
#include "shell/screen_frame.h"
#include "shell/section_page.h"
#include "shell/shell_operations.h"
#include "shell/shell_services.h"
#include "ui/board_caption.h"
#include "ui/demand_rendering.h"
#include "ui/input_bar.h"
#include "ui/localized_text_label.h"
#include "ui/primary_capsule.h"
#include "ui/ui_control.h"

namespace velmo {

using platform::ui2d::Node;

namespace {

using Rect = platform::ui2d::Handle<Node>;
using Label = platform::ui2d::Handle<LocalizedTextLabel>;

// The field takes letters and digits only.
constexpr int AlphanumericContent = static_cast<int>(platform::ui2d::ContentType::Alphanumeric);

std::string CurrentId(const VelmoApiClient* client) {
    return client && client->Account() ? client->Account()->id.value_or("") : std::string();
}

// Whether the panel is still the open one and shown.
bool PanelShown(const Rect& panel, const Rect& dialog) {
    const Node* node = panel.Get();
    return node && node == dialog.Get() && node->ActiveInHierarchy() && !node->IsDestroyPending();
}

}  // namespace

FriendInvites::FriendInvites(ScreenContext context)
    : services(context.Services),
      screenFrame(context.Frame),
      matchHost(context.Match),
      gamePanel(context.Panel),
      sectionPage(context.Section),
      shell(context.Shell),
      nav(context.Nav) {}

void FriendInvites::AccountCleared() {
    metaInvite.reset();
    metaInviteOwner.clear();
}

void FriendInvites::CreateInvite(std::optional<std::string> friendId) {
    // 1. An invitation belongs to an account: without one the player signs in first.
    const std::string owner = CurrentId(services.Api().Get());
    if (owner.empty()) {
        nav.ShowEmailLogin([this, friendId] { CreateInvite(friendId); });
        return;
    }
    std::optional<std::string> target;
    if (friendId) {
        target = invite::TargetId(*friendId);
        if (!target) {
            Log::Warning("An invitation to an unusable account id was not created.");
            return;
        }
    }
    // 2. The open invitation already held is shown again; an addressed one is always new.
    const bool held = metaInvite && metaInviteOwner == owner;
    if (!target && held) {
        ShowInvite(metaInvite);
        return;
    }
    // 3. The creation sheet.
    Node& content = gamePanel.OpenGamePanel(L::T("friends.invite_title"), UiText{}, false, true);
    if (Node* open = gamePanel.Open()) open->SetName("Create invitation");
    auto& state =
        gamePanel.GamePanelText(content, "Invite creation", L::T("friends.creating"), 0, 100, 17, false);
    gamePanel.FinishGamePanel(100);
    const Rect panel = gamePanel.Open();
    const Label line(&state);
    VelmoApiClient* client = services.Api().Get();
    if (!client) return;

    // A failure, shown only while the sheet that asked is still up, with retry and close. While the
    // player's own online game on this device goes on, a retry could only fail the same way: the
    // sheet offers the way back to that game instead.
    auto fail = [this, panel, line, friendId](const UiText& error) {
        LocalizedTextLabel* text = line.Get();
        if (!text || !PanelShown(panel, gamePanel.Open())) return;
        L::Set(*text, error);
        if (ApiErrorKey(error) == "api.active_match" && OnlineGameGoesOn())
            gamePanel.GamePanelAction(
                "Return to game", L::T("ranking.resume"), [this] { ReturnToOnlineGame(); }, true, 0);
        else
            gamePanel.GamePanelAction(
                "Retry invitation", L::T("common.retry"), [this, friendId] { CreateInvite(friendId); }, true,
                0);
        gamePanel.GamePanelAction(
            "Close invitation error", L::T("common.close"), [this] { gamePanel.CloseDialog(); }, false, 0);
    };
    // A friend could never join while this player's own online game goes on (the backend refuses
    // the join): say so at creation instead of waiting for a friend who cannot come.
    if (OnlineGameGoesOn()) {
        fail(L::T("api.active_match"));
        return;
    }
    // 4-5. The request and its answer.
    auto create = [this, client, owner, target, panel, fail] {
        client->Send<MetaInviteReceipt>(
            "POST", "/invites", invite::CreateBody(target),
            [this, owner, panel, fail](std::optional<MetaInviteReceipt> receipt, ApiErrorText error) {
                if (CurrentId(services.Api().Get()) != owner) return;
                if (!receipt || !invite::UsableReceipt(*receipt))
                    return fail(receipt ? L::T("api.invalid_response") : error);
                auto held = std::make_shared<const MetaInviteReceipt>(std::move(*receipt));
                metaInvite = held;
                metaInviteOwner = owner;
                if (PanelShown(panel, gamePanel.Open())) ShowInvite(held);
                services.StartRoutine(PollInvite(held, owner));
            });
    };
    if (!target || !held) return create();

    // An addressed invitation replaces the one held: that one is cancelled on the backend first, so
    // that nobody can still join a game this device no longer waits for.
    const auto replaced = metaInvite;
    client->Send<EmptyReply>(
        "DELETE", invite::InvitePath(*replaced->id), std::nullopt,
        [this, owner, replaced, create, fail](std::optional<EmptyReply> reply, ApiErrorText error) {
            if (CurrentId(services.Api().Get()) != owner) return;
            // One that has already ended elsewhere no longer stands in the way.
            if (!reply && ApiErrorKey(error) != "api.invite_unavailable") return fail(error);
            if (metaInvite == replaced) metaInvite.reset();
            create();
        });
}

bool FriendInvites::OnlineGameGoesOn() const {
    const OnlineMatchController* session = matchHost.Online().Get();
    return session && session->HasMatch() && !session->IsFinished();
}

void FriendInvites::ReturnToOnlineGame() {
    gamePanel.CloseDialog();
    // A game that ended meanwhile opens on its result; one the session let go of is gone.
    OnlineMatchController* session = matchHost.Online().Get();
    if (!session || !session->HasMatch()) return;
    matchHost.Bind(session);
    nav.ShowGame();
}

void FriendInvites::ShowInvite(std::shared_ptr<const MetaInviteReceipt> invite) {
    if (!invite) return;
    const std::string code = invite->code.value_or("");
    // 1. The sheet.
    Node& content = gamePanel.OpenGamePanel(
        L::T("friends.your_invite"), L::T("friends.invite_expires", L::Date(invite->expiresAt.value_or(""))),
        false, true);
    if (Node* open = gamePanel.Open()) open->SetName("Invitation");
    // 2. The code and the state line.
    gamePanel.GamePanelText(content, "Invite code", L::Raw(code), 0, 65, 34, true);
    auto& state =
        gamePanel.GamePanelText(content, "Invite state", L::T("friends.waiting"), 74, 78, 15, false);
    inviteFeedback = Label(&state);
    gamePanel.FinishGamePanel(152);
    // 3. Share, copy and cancel.
    gamePanel.GamePanelAction(
        "Share invite", L::T("section.invite.share"),
        [this, code] {
            try {
                ShareInvite(code);
            } catch (const std::exception& failure) {
                Log::Warning(std::string("The invitation could not be shared: ") + failure.what());
            } catch (...) {
                Log::Warning("The invitation could not be shared.");
            }
        },
        true, 0);
    gamePanel.GamePanelAction(
        "Copy invite", L::T("friends.copy_code"),
        [this, code] {
            if (services.Device()) services.Device()->SetClipboardText(code);
            if (auto* line = inviteFeedback.Get()) L::Set(*line, L::T("friends.code_copied"));
        },
        false, 0);
    UiControl& cancel = gamePanel.GamePanelAction(
        "Cancel invite", L::T("friends.cancel_invite"),
        [this, invite] {
            // 4. Cancel.
            if (auto* button = inviteCancel.Get()) button->SetInteractable(false);
            if (!services.Api()) return;
            services.Api()->Send<EmptyReply>(
                "DELETE", invite::InvitePath(*invite->id), std::nullopt,
                [this, invite](std::optional<EmptyReply> reply, ApiErrorText error) {
                    // Joined, ended or replaced meanwhile: the poll or the new
                    // invitation has it.
                    if (metaInvite != invite) return;
                    if (reply) {
                        metaInvite.reset();
                        if (Node* open = gamePanel.Open(); open && open->Name() == "Invitation")
                            gamePanel.CloseDialog();
                        return;
                    }
                    if (auto* line = inviteFeedback.Get()) L::Set(*line, error);
                    if (auto* button = inviteCancel.Get()) button->SetInteractable(true);
                });
        },
        false, 1);
    inviteCancel = platform::ui2d::Handle<UiControl>(&cancel);
}

void FriendInvites::WithdrawHeldInvite() {
    if (!metaInvite) return;
    // Forgotten at once, so its poll ends and no sheet offers it again, whatever the backend answers.
    const auto held = std::move(metaInvite);
    metaInvite.reset();
    if (auto* line = inviteFeedback.Get()) L::Set(*line, L::T("friends.cancelled"));
    if (auto* button = inviteCancel.Get()) button->SetInteractable(false);
    VelmoApiClient* client = services.Api().Get();
    // Only its own account may cancel it; one made by an account signed out since is not this one's.
    if (!client || CurrentId(client) != metaInviteOwner || !held->id) return;
    client->Send<EmptyReply>(
        "DELETE", invite::InvitePath(*held->id), std::nullopt,
        [](std::optional<EmptyReply> reply, ApiErrorText error) {
            // Already joined or ended elsewhere: nothing stands open.
            if (reply || ApiErrorKey(error) == "api.invite_unavailable" ||
                ApiErrorKey(error) == "api.invite_joined")
                return;
            Log::Warning("An invitation left behind for another game could not be cancelled.");
        });
}

void FriendInvites::ShareInvite(const std::string& code) {
    InvitationShare::Share(services.Device(), code);
}

platform::Routine FriendInvites::PollInvite(std::shared_ptr<const MetaInviteReceipt> invite,
                                            std::string owner) {
    while (true) {
        // 1. Only the invitation held, for the account that made it.
        if (metaInvite != invite || CurrentId(services.Api().Get()) != owner) co_return;
        // 2. Its state.
        std::optional<MetaInviteStatus> status;
        {
            platform::Routine read = sectionPage.MetaGet<MetaInviteStatus>(
                invite::InvitePath(*invite->id),
                [&status](std::optional<MetaInviteStatus> value, UiText) { status = std::move(value); },
                false);
            co_await std::move(read);
        }
        // 3. Replaced, forgotten or signed out meanwhile.
        if (metaInvite != invite || CurrentId(services.Api().Get()) != owner) co_return;
        const auto outcome = invite::ReadPoll(status);
        // 4. Someone joined.
        if (outcome == invite::PollOutcome::Joined) {
            metaInvite.reset();
            platform::Routine announce = AnnounceFriendMatch(*status->matchId, owner);
            co_await std::move(announce);
            co_return;
        }
        // 5. Ended.
        if (outcome == invite::PollOutcome::Expired || outcome == invite::PollOutcome::Cancelled) {
            metaInvite.reset();
            if (auto* line = inviteFeedback.Get())
                L::Set(*line, L::T(outcome == invite::PollOutcome::Expired ? "friends.code_expired"
                                                                           : "friends.cancelled"));
            if (auto* button = inviteCancel.Get()) button->SetInteractable(false);
            co_return;
        }
        // 6. Again, sooner when the backend answered.
        platform::WaitRealSeconds wait{outcome == invite::PollOutcome::Failed ? 4.0 : 1.5};
        co_await wait;
    }
}

platform::Routine FriendInvites::AnnounceFriendMatch(std::string matchId, std::string account) {
    // 1. The caption on the notice layer, at the top centre.
    Node* layer = screenFrame.SafeRoot().Get();
    Rect caption;
    if (layer) {
        BoardCaption& made = BoardCaption::Create(*layer, L::T("section.invite.joined"), UiRole::Wall, 17);
        Node& rect = made.Rect();
        rect.SetName("Friend joined");
        rect.SetAnchors({0.5f, 1}, {0.5f, 1});
        rect.SetPivot({0.5f, 1});
        float preferred = 0;
        if (auto* label = made.Label()) preferred = label->PreferredWidth();
        const float width = std::min(layer->LocalRect().Width - 24, preferred + 36);
        rect.SetSizeDelta({std::max(0.0f, width), 46});
        rect.SetAnchoredPosition({0, -9});
        caption = Rect(&rect);
    }
    DemandRendering::RequestFullRate(0.2f);
    // 2. Shown for 2.5 s of time the player could see it.
    float visible = 0;
    while (visible < 2.5f && CurrentId(services.Api().Get()) == account) {
        if (Node* notices = screenFrame.SafeRoot().Get()) notices->SetAsLastSibling();
        if (!shell.ApplicationPaused() && shell.ApplicationFocused() && services.Clock())
            visible += static_cast<float>(std::min(services.Clock()->UnscaledDeltaTime(), 0.25));
        co_await platform::NextFrame{};
    }
    // 3. The caption goes; the match opens only for the account that was invited to it.
    if (Node* shown = caption.Get()) shown->Destroy();
    if (CurrentId(services.Api().Get()) == account) nav.OpenOnlineMatch(matchId);
}

void FriendInvites::JoinInviteDialog() {
    auto holder = std::make_shared<platform::ui2d::Handle<InputBar>>();
    InputBar& bar = gamePanel.FormPanel(
        "Join invitation", L::T("friends.join_title"), L::T("friends.join_hint"), "Join code",
        L::T("friends.code_placeholder"), "Join", L::T("friends.join"),
        [this, holder](const std::string& typed) {
            InputBar* form = holder->Get();
            if (!form) return;
            const auto code = invite::NormalizeCode(typed);
            if (!code) {
                form->SetFeedback(L::T("friends.invalid_code"), true);
                return;
            }
            if (auto* action = form->Action()) action->SetInteractable(false);
            const std::string owner = CurrentId(services.Api().Get());
            if (!services.Api()) return;
            services.Api()->Send<MatchReply>(
                "POST", "/invites/join", invite::JoinBody(*code),
                [this, holder, owner](std::optional<MatchReply> reply, ApiErrorText error) {
                    if (CurrentId(services.Api().Get()) != owner) return;
                    if (reply && reply->id && platform::Guid::IsCanonicalNonZero(*reply->id))
                        return nav.OpenOnlineMatch(*reply->id);
                    InputBar* shown = holder->Get();
                    if (!shown) return;
                    shown->SetFeedback(reply ? L::T("api.invalid_response") : error, true);
                    if (auto* action = shown->Action()) action->SetInteractable(true);
                });
        },
        AlphanumericContent, static_cast<int>(invite::CodeLength), false);
    *holder = platform::ui2d::Handle<InputBar>(&bar);
    gamePanel.GamePanelAction(
        "Cancel", L::T("common.cancel"), [this] { gamePanel.CloseDialog(); }, false, 0);
}

}  // namespace velmo
