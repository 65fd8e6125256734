// The "BlockedPlayers" section: the accounts the player has blocked, page by page, each with an
// unblock action, and the sheet that blocks a player (opened from the game menu, the history rows
// and the friend requests).
#include "screens/social/blocked_players_screen.h"

#include "localisation/l.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/scroll_view.h"
#include "screens/social/friend_rules.h"
#include "services/velmo_api_client.h"
#include "shell/game_panel.h"
#include "shell/meta_get.h"
#include "shell/navigator.h"
#include "shell/screen_frame.h"
#include "shell/section_page.h"
#include "shell/shell_services.h"
#include "ui/localized_text_label.h"
#include "ui/ui_control.h"
#include "ui/ui_elements.h"

namespace velmo {

using platform::ui2d::Node;
using Label = platform::ui2d::Handle<LocalizedTextLabel>;

namespace {

// A missing client, a missing account and an account without an id all give an empty string, which
// the callers treat as nobody signed in.
std::string SignedInId(const VelmoApiClient* client) {
    return client && client->Account() ? client->Account()->id.value_or("") : std::string();
}

constexpr int LeftMiddle = 3;

}  // namespace

BlockedPlayersScreen::BlockedPlayersScreen(ScreenContext context)
    : services(context.Services),
      screenFrame(context.Frame),
      gamePanel(context.Panel),
      sectionPage(context.Section),
      nav(context.Nav) {}

// Each call starts over from the first page. It is also where the sign-in button leads back to, so
// that the list is loaded for the account just signed in.
void BlockedPlayersScreen::ShowBlockedPlayers() {
    const SectionPage::Page page = sectionPage.BeginMeta(
        ScreenId::BlockedPlayers, L::T("friends.blocked_title"), [this] { nav.ShowFriends(); }, false);
    blockedPlayers.clear();
    blockedPlayersOwner.clear();
    blockedPlayersCursor.clear();
    // A load whose page was replaced leaves the flag set, and LoadBlockedPlayers returns at once
    // while it is set, so it has to be cleared here before the new load starts.
    blockedPlayersBusy = false;
    sectionPage.MetaText(L::T("friends.blocked_loading"), 64, false);
    services.StartRoutine(LoadBlockedPlayers(page, false));
}

// Checked again after each wait, since the page, the screen or the account may have changed
// meanwhile. An empty owner never counts as current; otherwise the cleared owner would match a
// signed-out player.
bool BlockedPlayersScreen::BlockedPlayersCurrent(SectionPage::Page page, const std::string& owner) const {
    return page.Alive() && screenFrame.CurrentScreen() == ScreenId::BlockedPlayers && !owner.empty() &&
           owner == blockedPlayersOwner && owner == SignedInId(services.Api().Get());
}

// With more false it waits for the session, settles the owner and fetches the first page; with
// more true it goes on from the stored owner and cursor. If page one answers with nextAfterId
// "b7", the cursor becomes "b7" and the more button appears; if the page after "b7" carries no
// nextAfterId, the cursor becomes empty and the button goes.
platform::Routine BlockedPlayersScreen::LoadBlockedPlayers(SectionPage::Page page, bool more) {
    if (!page.Alive() || screenFrame.CurrentScreen() != ScreenId::BlockedPlayers || blockedPlayersBusy)
        co_return;
    blockedPlayersBusy = true;
    // The busy flag belongs to this screen: a routine of a screen that is gone leaves it alone.
    const auto release = [this, page] {
        if (page.Alive()) blockedPlayersBusy = false;
    };
    if (!more) {
        bool ready = false;
        co_await sectionPage.MetaSession(page, [&ready](bool ok) { ready = ok; });
        if (!ready || !page.Alive()) {
            release();
            co_return;
        }
        if (!services.Api() || !services.Api()->IsLinked()) {
            release();
            sectionPage.MetaClear();
            sectionPage.MetaText(L::T("friends.sign_in_hint"), 88, false);
            sectionPage.MetaButton(
                L::T("friends.sign_in"), [this] { nav.ShowEmailLogin([this] { ShowBlockedPlayers(); }); },
                true);
            co_return;
        }
        // Taken only after the session wait, because the rest of the load is checked against this
        // account.
        blockedPlayersOwner = SignedInId(services.Api().Get());
    }
    // Copies, because ShowBlockedPlayers can clear both members while this routine is suspended.
    const std::string owner = blockedPlayersOwner;
    const std::string previous = blockedPlayersCursor;
    if (!BlockedPlayersCurrent(page, owner)) {
        release();
        co_return;
    }
    // The more button and the unblock actions show as disabled while the page loads.
    if (more) RenderBlockedPlayers(page, UiText(), false);
    std::optional<MetaBlockedContactsPage> loaded;
    UiText error;
    co_await sectionPage.MetaGet<MetaBlockedContactsPage>(
        friends::BlockedPagePath(more, previous),
        [&loaded, &error](std::optional<MetaBlockedContactsPage> value, UiText failure) {
            loaded = std::move(value);
            error = std::move(failure);
        },
        false);
    // A late answer is dropped without touching the busy flag, which may by now belong to a newer
    // load.
    if (!BlockedPlayersCurrent(page, owner)) co_return;
    blockedPlayersBusy = false;
    if (!friends::BlockedPageAccepted(loaded, previous)) {
        // A page that arrived but was refused, or no page and no error, reads as invalid data;
        // otherwise the request's own error is shown.
        RenderBlockedPlayers(page, loaded || error.IsNone() ? L::T("meta.invalid_data") : error, true);
        co_return;
    }
    // Cleared only once a page is accepted, so a failed load keeps the rows already listed.
    if (!more) blockedPlayers.clear();
    friends::AppendBlocked(blockedPlayers, *loaded);
    blockedPlayersCursor = loaded->nextAfterId.value_or("");
    RenderBlockedPlayers(page, UiText(), false);
}

// Rebuilds the whole section from the members, so whoever changes the list, the cursor or the busy
// flag does so first and then calls this. loadFailed swaps the more button for a failure with a
// retry, while feedback without it is only a notice.
void BlockedPlayersScreen::RenderBlockedPlayers(SectionPage::Page page, const UiText& feedback,
                                                bool loadFailed) {
    if (!BlockedPlayersCurrent(page, blockedPlayersOwner)) return;
    platform::ui2d::ScrollView* scroll = sectionPage.MetaScroll();
    // Read before the rows are cleared and put back at the end, so that a redraw does not throw
    // the player back to the top.
    const float position = scroll ? scroll->Position() : 0;
    if (scroll) scroll->StopMovement();
    sectionPage.MetaClear();
    // A list without rows but with a cursor still has a page to fetch, so it gets the more button
    // and not the empty text.
    if (blockedPlayers.empty() && blockedPlayersCursor.empty() && !loadFailed)
        sectionPage.MetaText(L::T("friends.blocked_empty"), 64, false);
    const float target = gamePanel.PrecisionButtonHeight();
    for (const auto& contact : blockedPlayers) {
        const std::string id = contact.id.value_or("");
        // The extra 26 is the button's margin, 13 above and 13 below: with a target of 44 the row
        // is 70 high and the button spans 13 to 57 from its top.
        Node& row = sectionPage.MetaRow("Blocked player " + id, target + 26);
        sectionPage.MetaDivider(row);
        Node& name = SectionPage::SectionInset("Blocked player name", row, 16, 230, 10, 10);
        sectionPage.SectionLabel(contact.unavailable
                                     ? L::T("friends.deleted_player")
                                     : sectionPage.MetaPlayerName(contact.displayName.value_or("")),
                                 name, 19, UiRole::Ink, false, LeftMiddle);
        Node& action = UiElements::Rect("Unblock player " + id, row);
        action.SetAnchors({1, 1}, {1, 1});
        action.SetPivot({1, 1});
        action.SetSizeDelta({194, target});
        action.SetAnchoredPosition({-12, -13});
        // The contact is captured by copy, because the list it comes from can change while the
        // button stands.
        UiControl& unblock = sectionPage.SectionAction(
            L::T("friends.unblock"), action, [this, page, contact] { UnblockPlayer(page, contact); }, false,
            UiRole::Accent);
        unblock.SetInteractable(!blockedPlayersBusy);
    }
    if (loadFailed) {
        sectionPage.MetaFailure(feedback, [this, page] {
            // A failed further page is asked for again; a failed first page reloads from the start.
            services.StartRoutine(LoadBlockedPlayers(page, !blockedPlayersCursor.empty()));
        });
    } else {
        if (!feedback.IsNone()) sectionPage.MetaNotice(feedback);
        if (!blockedPlayersCursor.empty()) {
            UiControl& more = sectionPage.MetaButton(
                L::T("friends.blocked_more"),
                [this, page] { services.StartRoutine(LoadBlockedPlayers(page, true)); }, false);
            more.GetNode().SetName("More blocked players");
            if (Node* row = more.GetNode().Parent()) row->SetName("More blocked players");
            more.SetInteractable(!blockedPlayersBusy);
        }
    }
    if (scroll) scroll->SetPosition(position);
}

// Shares the busy flag with the page load, so neither an unblock nor a load starts while the other
// is running.
void BlockedPlayersScreen::UnblockPlayer(SectionPage::Page page, const MetaBlockedContact& contact) {
    if (blockedPlayersBusy || !BlockedPlayersCurrent(page, blockedPlayersOwner) || !services.Api()) return;
    const std::string owner = blockedPlayersOwner;
    // Copied before the redraw below, which clears the row whose button holds the contact.
    const std::string id = contact.id.value_or("");
    auto path = friends::BlockPath(id);
    // Left before the busy flag is set, so an id that gives no path has nothing to undo.
    if (!path) return;
    blockedPlayersBusy = true;
    // Drawn with the flag set, which shows the unblock and more buttons as disabled until the
    // reply.
    RenderBlockedPlayers(page, UiText(), false);
    services.Api()->Send<EmptyReply>(
        "DELETE", *path, std::nullopt,
        [this, page, owner, id](std::optional<EmptyReply> reply, ApiErrorText error) {
            if (!BlockedPlayersCurrent(page, owner)) return;
            blockedPlayersBusy = false;
            // Not a load failure: the rows and the more button stay, and the error appears as a
            // notice.
            if (!reply) return RenderBlockedPlayers(page, error, false);
            // Only the local row goes; the cursor stays, so further pages continue from where they
            // were.
            friends::RemoveBlocked(blockedPlayers, id);
            RenderBlockedPlayers(page, L::T("friends.unblocked"), false);
        },
        true, [this, page, owner] { return BlockedPlayersCurrent(page, owner); });
}

// Opens the sheet only for a signed-in player and a target that OtherAccountId accepts; otherwise
// nothing happens. The request goes out when the player confirms, and its reply counts only while
// the origin still stands.
void BlockedPlayersScreen::ConfirmBlockContact(const std::string& accountId, const std::string& displayName,
                                               Callback returnToOrigin) {
    const std::string own = SignedInId(services.Api().Get());
    if (own.empty()) return;
    auto target = friends::OtherAccountId(accountId, own);
    if (!target) return;
    // The origin: the screen the sheet was opened on, its section load and the account.
    const platform::ui2d::Handle<platform::ui2d::Node> origin = screenFrame.ScreenRoot();
    const SectionPage::Page originPage = sectionPage.CurrentPage();
    // The handle yields null once the root is destroyed, so a rebuilt screen is not taken for the
    // origin. A replaced section load or a change of account ends it too.
    auto originCurrent = [this, origin, originPage, own] {
        const Node* root = origin.Get();
        return root && root == screenFrame.ScreenRoot().Get() && !originPage.Replaced() &&
               SignedInId(services.Api().Get()) == own;
    };
    Node& content = gamePanel.OpenGamePanel(L::T("friends.block_title"),
                                            sectionPage.MetaPlayerName(displayName), false, true);
    Node* panel = gamePanel.Open();
    if (panel) panel->SetName("Block player confirmation");
    // Lets the reply tell this sheet from another panel opened in the meantime.
    const platform::ui2d::Handle<platform::ui2d::Node> sheet(panel);
    auto& warning = gamePanel.GamePanelText(content, "Block player warning", L::T("friends.block_warning"), 0,
                                            150, 16, false);
    gamePanel.FinishGamePanel(150);
    const Label warningLabel(&warning);
    // The confirm action needs its own button, which exists only after GamePanelAction returns;
    // the shared holder is filled right after that.
    auto confirmHolder = std::make_shared<platform::ui2d::Handle<UiControl>>();
    UiControl& confirm = gamePanel.GamePanelAction(
        "Confirm block player", L::T("friends.block"),
        [this, originCurrent, confirmHolder, sheet, warningLabel, path = *friends::BlockPath(*target),
         returnToOrigin] {
            if (!originCurrent() || !services.Api()) return;
            // Disabled until the reply, so a second press cannot send the request again.
            if (auto* button = confirmHolder->Get()) button->SetInteractable(false);
            services.Api()->Send<EmptyReply>(
                "POST", path, std::string("{}"),
                [this, originCurrent, confirmHolder, sheet, warningLabel, returnToOrigin](
                    std::optional<EmptyReply> reply, ApiErrorText error) {
                    if (!originCurrent()) return;
                    Node* open = gamePanel.Open();
                    if (!reply) {
                        auto* text = warningLabel.Get();
                        // The error replaces the warning only while this same sheet is open, and
                        // the button comes back for another try.
                        if (open && open == sheet.Get() && text) {
                            L::Set(*text, error);
                            if (auto* button = confirmHolder->Get()) button->SetInteractable(true);
                        }
                        return;
                    }
                    // The block has gone through, but a different panel is open now: it is left
                    // alone and returnToOrigin does not run. With no panel open, as after a cancel
                    // during the request, returnToOrigin still runs.
                    if (open && open != sheet.Get()) return;
                    if (open) gamePanel.CloseDialog();
                    if (returnToOrigin) returnToOrigin();
                },
                true, originCurrent);
        },
        true, 0);
    *confirmHolder = platform::ui2d::Handle<UiControl>(&confirm);
    // Over the whole width at the top of the footer.
    UiElements::Box(confirm.GetNode(), 0, 0, gamePanel.GamePanelWidth(),
                    gamePanel.PrecisionButtonHeight() - 12);
    // Cancel only closes the sheet; a request already sent runs on and its reply is still handled.
    gamePanel.GamePanelAction(
        "Cancel block player", L::T("common.cancel"), [this] { gamePanel.CloseDialog(); }, false, 1);
}

}  // namespace velmo
