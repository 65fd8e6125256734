// The "Friends" section: the invitation entry points, incoming friend requests (accept, decline,
// block), the friend list (invite, manage), adding a friend or unblocking by account id, and one
// friend's screen with its remove-or-block sheet. Every change reloads the whole section.
#include "screens/social/friends_screen.h"

#include "localisation/l.h"
#include "platform/ui2d/input_field.h"
#include "platform/ui2d/node.h"
#include "screens/social/blocked_players_screen.h"
#include "screens/social/friend_invites.h"
#include "screens/social/friend_rules.h"
#include "services/velmo_api_client.h"
#include "shell/game_panel.h"
#include "shell/meta_get.h"
#include "shell/navigator.h"
#include "shell/section_page.h"
#include "shell/shell_services.h"
#include "ui/cosmetic_artwork.h"
#include "ui/form_input_field.h"
#include "ui/input_bar.h"
#include "ui/localized_text_label.h"
#include "ui/primary_capsule.h"
#include "ui/ui_control.h"
#include "ui/ui_elements.h"

namespace velmo {

using platform::ui2d::Node;
using ControlHandle = platform::ui2d::Handle<UiControl>;
using Label = platform::ui2d::Handle<LocalizedTextLabel>;

namespace {

constexpr int StandardContent = static_cast<int>(platform::ui2d::ContentType::Standard);
constexpr int LeftMiddle = 3;

// Empty without a client, an account or an account id, so callers can compare the result as plain
// text.
std::string SignedInId(const VelmoApiClient* client) {
    return client && client->Account() ? client->Account()->id.value_or("") : std::string();
}

// A box anchored to the row's top-right corner: `right` and `top` from that corner.
Node& TopRight(const std::string& name, Node& row, float right, float top, float width, float height) {
    // Anchor and pivot both sit in the corner and y grows upwards, hence the negated distances.
    // With right 12 and width 166 the box lies between 178 and 12 from the row's right edge.
    Node& rect = UiElements::Rect(name, row);
    rect.SetAnchors({1, 1}, {1, 1});
    rect.SetPivot({1, 1});
    rect.SetSizeDelta({width, height});
    rect.SetAnchoredPosition({-right, -top});
    return rect;
}

// A box stretched over the row's width less `left` and `right`, from `top` to `bottom` below the
// row's top edge.
Node& TopBand(const std::string& name, Node& row, float left, float right, float top, float bottom) {
    // Both anchors lie on the top edge, so only the width stretches and the offsets alone set the
    // height. Top 7 and bottom 51 give offsets -7 and -51, a band 44 high.
    Node& rect = UiElements::Rect(name, row);
    rect.SetAnchors({0, 1}, {1, 1});
    rect.SetPivot({0.5f, 1});
    rect.SetOffsetMin({left, -bottom});
    rect.SetOffsetMax({-right, -top});
    return rect;
}

// The handles are resolved here, at the moment of the call, and one that no longer yields a
// control is skipped.
void Enable(const std::initializer_list<const ControlHandle*> controls, bool enabled) {
    for (const auto* control : controls)
        if (auto* c = control->Get()) c->SetInteractable(enabled);
}

}  // namespace

FriendsScreen::FriendsScreen(ScreenContext context, FriendInvites& invites, BlockedPlayersScreen& blocked)
    : services(context.Services),
      gamePanel(context.Panel),
      sectionPage(context.Section),
      nav(context.Nav),
      invites(invites),
      blocked(blocked) {}

// Serves as first showing and as refresh: answering a request, removing a friend and blocking come
// back through it. The page goes along with the routine, which is how a slow load notices that it
// is no longer wanted.
void FriendsScreen::ShowFriends() {
    const SectionPage::Page page = sectionPage.BeginMeta(ScreenId::Friends, L::T("friends.title"), {}, true);
    sectionPage.MetaText(L::T("friends.loading"), 64, false);
    services.StartRoutine(LoadFriends(page));
}

// Waits for the session, then fetches friends and requests one after the other and draws the
// section when both have answered. After each wait it checks that the result still belongs on the
// screen. `page` is taken by value because the routine can outlive the call that started it, where
// a reference would dangle.
platform::Routine FriendsScreen::LoadFriends(SectionPage::Page page) {
    bool ready = false;
    co_await sectionPage.MetaSession(page, [&ready](bool ok) { ready = ok; });
    if (!ready || !page.Alive()) co_return;
    // Without a linked account nothing is fetched; the login screen is handed ShowFriends as its
    // follow-up, so the load starts again from the top.
    if (!services.Api() || !services.Api()->IsLinked()) {
        sectionPage.MetaClear();
        sectionPage.MetaText(L::T("friends.sign_in_hint"), 88, false);
        sectionPage.MetaButton(
            L::T("friends.sign_in"), [this] { nav.ShowEmailLogin([this] { ShowFriends(); }); }, true);
        co_return;
    }
    const std::string owner = SignedInId(services.Api().Get());
    // During a wait the page can be left, or another account can sign in while it stays open. The
    // second test keeps one account's friends from being drawn for another. Both values are
    // copied, so each call compares with the state at the start of the load.
    const auto current = [this, page, owner] {
        return page.Alive() && SignedInId(services.Api().Get()) == owner;
    };
    std::optional<MetaFriends> friendList;
    UiText friendsError;
    // The callback writes into this routine's locals by reference, which holds because its frame
    // keeps them while it is suspended here. A failure does not end the load: it is kept in
    // `friendsError` and shown in the friends part only, so the requests still appear.
    co_await sectionPage.MetaGet<MetaFriends>(
        "/friends",
        [&friendList, &friendsError](std::optional<MetaFriends> value, UiText failure) {
            friendList = std::move(value);
            friendsError = std::move(failure);
        },
        true);
    if (!current()) co_return;
    std::optional<MetaFriendRequests> requests;
    UiText requestsError;
    co_await sectionPage.MetaGet<MetaFriendRequests>(
        "/friends/requests",
        [&requests, &requestsError](std::optional<MetaFriendRequests> value, UiText failure) {
            requests = std::move(value);
            requestsError = std::move(failure);
        },
        true);
    if (!current()) co_return;

    // Clearing waits for both replies, so the loading text stays up until then. Nothing suspends
    // from here on, so the whole section is built under the check just made.
    sectionPage.MetaClear();
    sectionPage.MetaActions(
        L::T("friends.create_invite"), [this] { invites.CreateInvite(std::nullopt); },
        L::T("friends.enter_code"), [this] { invites.JoinInviteDialog(); }, true);
    sectionPage.MetaText(L::T("friends.unranked_hint"), 48, false);
    // The held invitation is offered only to the account it was made for. The button captures the
    // receipt itself, so it opens that one even if `metaInvite` is replaced meanwhile.
    if (invites.metaInvite && invites.metaInviteOwner == owner)
        sectionPage.MetaButton(
            L::T("friends.last_invite"), [this, invite = invites.metaInvite] { invites.ShowInvite(invite); },
            false);
    sectionPage.MetaText(L::T("friends.requests"), 46, true);
    const float h = gamePanel.PrecisionButtonHeight();
    if (!requests) {
        sectionPage.MetaFailure(requestsError, [this] { ShowFriends(); });
    } else if (auto listed = friends::ListedRequests(requests->items); listed.empty()) {
        sectionPage.MetaText(L::T("friends.no_requests"), 36, false);
    } else {
        for (const auto& request : listed) {
            const std::string id = request.id.value_or("");
            const std::string senderId = request.senderId.value_or("");
            const std::string senderName = request.senderName.value_or("");
            // The row holds the name, the two answers at 66 and the block button 8 below them,
            // with 16 left at the bottom. For h = 50 the row is 190 high, the answers end at 116
            // and the block button runs from 124 to 174.
            Node& row = sectionPage.MetaRow("Request " + id, 2 * h + 90);
            sectionPage.MetaDivider(row);
            Node& senderRect = TopBand("Sender", row, 16, 16, 7, 51);
            const Label sender(&sectionPage.SectionLabel(sectionPage.MetaPlayerName(senderName), senderRect,
                                                         19, UiRole::Ink, false, LeftMiddle));
            // Each answer needs the handles of all three controls, which are created one at a
            // time. The lambdas share these holders, still empty when captured, and read them when
            // pressed, by which time all are filled.
            auto yes = std::make_shared<ControlHandle>();
            auto no = std::make_shared<ControlHandle>();
            auto block = std::make_shared<ControlHandle>();
            Node& accept = UiElements::Rect("Accept", row);
            UiElements::Box(accept, 16, 66, 190, h);
            *yes = ControlHandle(&sectionPage.SectionAction(
                L::T("friends.accept"), accept,
                [this, id, yes, no, block, sender] { SocialAnswer(id, true, *yes, *no, *block, sender); },
                false, UiRole::Accent));
            Node& decline = UiElements::Rect("Decline", row);
            UiElements::Box(decline, 218, 66, 190, h);
            *no = ControlHandle(&sectionPage.SectionAction(
                L::T("friends.decline"), decline,
                [this, id, yes, no, block, sender] { SocialAnswer(id, false, *yes, *no, *block, sender); },
                false, UiRole::Accent));
            Node& blockRect = UiElements::Rect("Block request " + id, row);
            UiElements::Box(blockRect, 16, h + 74, 260, h);
            UiControl& blockAction = sectionPage.SectionAction(
                L::T("friends.block"), blockRect,
                [this, senderId, senderName] {
                    blocked.ConfirmBlockContact(senderId, senderName, [this] { ShowFriends(); });
                },
                false, UiRole::Accent);
            // A sender whose id is no account id cannot be blocked.
            blockAction.SetInteractable(!senderId.empty());
            *block = ControlHandle(&blockAction);
        }
    }
    sectionPage.MetaText(L::T("friends.your_friends"), 46, true);
    if (!friendList) {
        sectionPage.MetaFailure(friendsError, [this] { ShowFriends(); });
    } else if (auto listed = friends::ListedFriends(friendList->items); listed.empty()) {
        sectionPage.MetaText(L::T("friends.empty"), 84, false);
    } else {
        for (const auto& entry : listed) {
            const std::string id = entry.id.value_or("");
            Node& row = sectionPage.MetaRow("Friend " + id, h + 24);
            sectionPage.MetaDivider(row);
            const std::string avatar =
                entry.appearance ? entry.appearance->avatarId.value_or("") : std::string();
            auto& picture = CosmeticArtwork::Place(row, "Friend avatar", CosmeticArtwork::Avatar(avatar));
            UiElements::Box(picture.GetNode(), 0, 24, 36, 36);
            // Manage lies between 12 and 178 from the right edge and Invite between 190 and 346;
            // the name, inset by 362, stops 16 short of Invite. Widening a button means adjusting
            // its neighbours too.
            Node& name = SectionPage::SectionInset("Friend name", row, 48, 362, 10, 10);
            sectionPage.SectionLabel(sectionPage.MetaPlayerName(entry.displayName.value_or("")), name, 19,
                                     UiRole::Ink, false, LeftMiddle);
            Node& invite = TopRight("Invite friend", row, 190, 12, 156, h);
            sectionPage.SectionAction(
                L::T("friends.play"), invite, [this, id] { invites.CreateInvite(id); }, false,
                UiRole::Accent);
            Node& manage = TopRight("Manage friend", row, 12, 12, 166, h);
            // The entry is copied into the action because `listed` is gone once the section is
            // built.
            sectionPage.SectionAction(
                L::T("friends.manage"), manage, [this, entry] { ManageFriend(entry); }, false,
                UiRole::Accent);
        }
    }
    sectionPage.MetaButton(
        L::T("friends.add_by_id"), [this] { FriendIdDialog(false); }, false);
    UiControl& blockedList = sectionPage.MetaButton(
        L::T("friends.blocked_title"), [this] { blocked.ShowBlockedPlayers(); }, false);
    blockedList.GetNode().SetName("Blocked players");
    if (Node* row = blockedList.GetNode().Parent()) row->SetName("Blocked players");
}

// Sends the answer for one request and locks its three actions meanwhile. Success reloads the
// section and with it the row, so only a failure has to unlock them.
void FriendsScreen::SocialAnswer(const std::string& id, bool accept, ControlHandle yes, ControlHandle no,
                                 ControlHandle block, Label feedback) {
    // Checked before the lock: an id that gives no path would otherwise leave the row disabled
    // with no reply to free it.
    auto path = friends::RequestPath(id);
    if (!path || !services.Api()) return;
    // Read before the lock, since afterwards the block action is disabled in any case. It may have
    // been disabled from the start for want of a sender id, and a failed answer must not switch it
    // on.
    const bool blockable = block.Get() && block.Get()->IsInteractable();
    Enable({&yes, &no, &block}, false);
    // The page is noted at sending, so a reply that arrives after the player has moved on neither
    // reloads the section nor writes to the label.
    const SectionPage::Page page = sectionPage.CurrentPage();
    services.Api()->Send<EmptyReply>("POST", *path, ToJson(MetaFriendAnswer{accept}),
                                     [this, page, yes, no, block, feedback, blockable](
                                         std::optional<EmptyReply> reply, ApiErrorText error) {
                                         if (!page.Alive()) return;
                                         auto* label = feedback.Get();
                                         if (!label) return;
                                         if (reply) return ShowFriends();
                                         L::Set(*label, error);
                                         Enable({&yes, &no}, true);
                                         if (blockable) Enable({&block}, true);
                                     });
}

// One form serves both directions: the flag picks the texts and the request, while the id check
// and the handling of the reply are shared.
void FriendsScreen::FriendIdDialog(bool unblock) {
    // FormPanel returns the bar only after taking the submit callback that needs it, so the
    // callback gets this holder, filled below. The handle is asked again at each use, and both
    // callbacks stop when the form is gone.
    auto holder = std::make_shared<platform::ui2d::Handle<InputBar>>();
    InputBar& bar = gamePanel.FormPanel(
        "Friend ID form", L::T(unblock ? "friends.unblock_title" : "friends.add_title"),
        L::T("friends.id_hint"), "Friend ID", L::T("friends.id_placeholder"), "Send friend request",
        L::T(unblock ? "friends.unblock" : "friends.send_request"),
        [this, holder, unblock](const std::string& text) {
            InputBar* form = holder->Get();
            if (!form || !services.Api()) return;
            PrimaryCapsule* action = form->Action();
            // A request that went through keeps the form closed to a second one.
            if (action && !action->IsInteractable()) return;
            // Refuses malformed and all-zero ids and the player's own before anything is sent. The
            // unblock branch dereferences BlockPath without a test and relies on the canonical id
            // from here.
            auto id = friends::OtherAccountId(text, SignedInId(services.Api().Get()));
            if (!id) return form->SetFeedback(L::T("friends.invalid_id"), true);
            form->SetFeedback(UiText(), false);
            // The disabled state is what the test above reads, so a second submit is ignored until
            // a failure enables the action again.
            if (action) action->SetInteractable(false);
            auto answered = [holder, unblock](std::optional<EmptyReply> reply, ApiErrorText error) {
                InputBar* open = holder->Get();
                if (!open) return;
                if (!reply) {
                    open->SetFeedback(error, true);
                    if (auto* button = open->Action()) button->SetInteractable(true);
                    return;
                }
                open->SetFeedback(L::T(unblock ? "friends.unblocked" : "friends.request_sent"), false);
            };
            if (unblock)
                services.Api()->Send<EmptyReply>("DELETE", *friends::BlockPath(*id), std::nullopt, answered);
            else
                services.Api()->Send<EmptyReply>("POST", "/friends/requests", ToJson(MetaFriendTarget{*id}),
                                                 answered);
        },
        StandardContent, friends::AccountIdLimit, false);
    *holder = platform::ui2d::Handle<InputBar>(&bar);
    if (auto* feedback = bar.Feedback()) feedback->GetNode().SetName("Friend feedback");
    gamePanel.GamePanelAction(
        "Close", L::T("common.close"), [this] { gamePanel.CloseDialog(); }, false, 0);
}

// Builds the screen from the entry the list already had, without a request. The callbacks hold
// copies of it, so returning from the support ticket shows the same details, while going back to
// the list fetches anew.
void FriendsScreen::ManageFriend(const MetaFriend& entry) {
    sectionPage.BeginMeta(
        ScreenId::FriendActions, L::T("friends.profile"), [this] { ShowFriends(); }, false);
    const std::string id = entry.id.value_or("");
    sectionPage.MetaText(sectionPage.MetaPlayerName(entry.displayName.value_or("")), 70, true);
    sectionPage.MetaButton(
        L::T("friends.report_profile"),
        [this, entry, id] {
            nav.NewSupportTicket(
                "profile", "", id, [this, entry] { ManageFriend(entry); }, "");
        },
        false);
    sectionPage.MetaButton(
        L::T("friends.remove_or_block"), [this, entry] { ManageFriendDialog(entry); }, false);
    sectionPage.MetaButton(
        L::T("friends.back"), [this] { ShowFriends(); }, false);
}

void FriendsScreen::ManageFriendDialog(const MetaFriend& entry) {
    const std::string id = entry.id.value_or("");
    // Both paths are made before the sheet opens, so an id that gives none opens no sheet.
    auto remove = friends::FriendPath(id);
    auto block = friends::BlockPath(id);
    if (!remove || !block) return;
    Node& content =
        gamePanel.OpenGamePanel(L::T("friends.manage_title"),
                                sectionPage.MetaPlayerName(entry.displayName.value_or("")), false, true);
    // Starts as the warning and later takes the error of a failed request; its presence also tells
    // the reply that the sheet is still there.
    const Label warning(&gamePanel.GamePanelText(content, "Friend warning", L::T("friends.block_warning"), 0,
                                                 110, 16, false));
    gamePanel.FinishGamePanel(118);
    auto removeButton = std::make_shared<ControlHandle>();
    auto blockButton = std::make_shared<ControlHandle>();
    // Both buttons use this one sender: removing is a DELETE without a body, blocking a POST with
    // an empty JSON object. Each action holds a copy, but the copies share the two holders, so
    // either press locks both buttons.
    const auto send = [this, warning, removeButton, blockButton](std::string method, std::string path,
                                                                 std::optional<std::string> body) {
        if (!services.Api()) return;
        Enable({removeButton.get(), blockButton.get()}, false);
        const SectionPage::Page page = sectionPage.CurrentPage();
        services.Api()->Send<EmptyReply>(std::move(method), std::move(path), std::move(body),
                                         [this, page, warning, removeButton, blockButton](
                                             std::optional<EmptyReply> reply, ApiErrorText error) {
                                             // The label is tested first and the page only for the
                                             // reload. An error thus still reaches an open sheet
                                             // when the page under it has changed, and a success
                                             // then leaves the new page alone.
                                             auto* text = warning.Get();
                                             if (!text) return;
                                             if (reply) {
                                                 if (page.Alive()) ShowFriends();
                                                 return;
                                             }
                                             L::Set(*text, error);
                                             Enable({removeButton.get(), blockButton.get()}, true);
                                         });
    };
    *removeButton = ControlHandle(&gamePanel.GamePanelAction(
        "Remove friend", L::T("friends.remove"),
        [send, path = *remove] { send("DELETE", path, std::nullopt); }, true, 0));
    *blockButton = ControlHandle(&gamePanel.GamePanelAction(
        "Block friend", L::T("friends.block"),
        [send, path = *block] { send("POST", path, std::string("{}")); }, false, 0));
    gamePanel.GamePanelAction(
        "Close", L::T("common.cancel"), [this] { gamePanel.CloseDialog(); }, false, 1);
}

}  // namespace velmo
