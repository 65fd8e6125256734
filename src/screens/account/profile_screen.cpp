// The profile area: the own profile, renaming, the account-data screen (id, export, sign-out,
// deletion) and the ranked restrictions with their appeal.
#include "screens/account/profile_screen.h"

#include <cmath>
#include <memory>

#include "home/rules/game_start_rules.h"
#include "localisation/l.h"
#include "platform/ui2d/component.h"
#include "platform/ui2d/handle.h"
#include "platform/ui2d/input_field.h"
#include "platform/ui2d/node.h"
#include "screens/account/email_access_screen.h"
#include "screens/danger_style.h"
#include "services/account_preference_sync.h"
#include "services/account_records.h"
#include "services/account_rules.h"
#include "services/api_call.h"
#include "services/personal_data_clipboard.h"
#include "services/velmo_api_client.h"
#include "sessions/online_match_controller.h"
#include "shell/game_panel.h"
#include "shell/look_keeper.h"
#include "shell/look_operations.h"
#include "shell/match_host.h"
#include "shell/meta_get.h"
#include "shell/navigator.h"
#include "shell/section_flow.h"
#include "shell/section_page.h"
#include "shell/shell_operations.h"
#include "shell/shell_services.h"
#include "shell/support_operations.h"
#include "ui/cosmetic_artwork.h"
#include "ui/form_input_field.h"
#include "ui/input_bar.h"
#include "ui/list_row.h"
#include "ui/localized_text_label.h"
#include "ui/primary_capsule.h"
#include "ui/ui_control.h"
#include "ui/ui_elements.h"

namespace velmo {

using platform::ui2d::Node;

namespace {

// Account pages are drawn from the account the client holds and then again from the server's
// answer. A fresh flag travels with the drawn account: it is true only after a successful load,
// and renaming, export, sign-out and deletion stay disabled without it. Slow work notes the
// account id at its start and compares it with CurrentId before changing account state, so an
// answer for one account is not applied to another. Loads run as routines that also watch their
// page, while forms and confirmations run in the game panel and reach their controls through
// handles.
constexpr int StandardContent = static_cast<int>(platform::ui2d::ContentType::Standard);

// Gives an empty string when the client, the account or its id is missing, so callers can compare
// the results before and after a wait without null checks.
std::string CurrentId(const VelmoApiClient* client) {
    return client && client->Account() ? client->Account()->id.value_or("") : std::string();
}

// The profile's head: the name and the record beside the avatar, the account-data action at the
// top right. Narrower than the three side by side (a tall window), the name and the record take the
// whole width beside the avatar and the action goes under the record. Lays out again late in a frame
// when the head's width changed.
class ProfileHeadLayout final : public platform::ui2d::Component {
public:
    // The column kept for the avatar, in units from the head's left edge; the name and the record
    // start after it.
    static constexpr float Left = 94;
    static constexpr float ActionWidth = 164;
    // The narrowest head that holds the name beside the action: the action and its gap, the avatar's
    // column, and room for a name of a dozen letters.
    static constexpr float NarrowWidth = Left + ActionWidth + 24 + 200;

    // Lays out at once, so the boxes are in place before the first late update.
    void Initialize(Node& nameBox, Node& recordBox, Node& actionBox) {
        name = platform::ui2d::Handle<Node>(&nameBox);
        record = platform::ui2d::Handle<Node>(&recordBox);
        action = platform::ui2d::Handle<Node>(&actionBox);
        Layout();
    }
    void OnLateUpdate(float) override {
        // The tolerance of 0.1 keeps tiny rounding differences from causing a new layout in every
        // frame.
        if (std::abs(GetNode().LocalRect().Width - width) >= 0.1f) Layout();
    }

private:
    void Layout() {
        width = GetNode().LocalRect().Width;
        // NarrowWidth is 94 + 164 + 24 + 200 = 482, so a head of 400 is narrow and one of 482 is
        // wide. A width of 0, before the head has a size, counts as wide.
        const bool narrow = width > 0 && width < NarrowWidth;
        // Offsets are measured from the edges of the 126-unit head. Wide, the name runs from 2 to
        // 69 units under the top and stops 164 + 24 = 188 units short of the right edge; at a
        // width of 482 that leaves 482 - 94 - 188 = 200 units for it.
        if (Node* n = name.Get()) {
            // Narrow: the top 50 units of the head.
            n->SetOffsetMin({Left, narrow ? 126 - 50.0f : 126 - 69.0f});
            n->SetOffsetMax({narrow ? 0.0f : -(ActionWidth + 24), -2});
        }
        // Wide, the record begins 72 units under the top, 3 below the name's end, and stops 6
        // above the bottom.
        if (Node* r = record.Get()) {
            // Narrow: from 50 to 82 units under the head's top, over the action.
            r->SetOffsetMin({Left, narrow ? 126 - 82.0f : 6.0f});
            r->SetOffsetMax({narrow ? 0.0f : -(ActionWidth + 24), narrow ? -50.0f : -72.0f});
        }
        // Anchors and pivot change together, so the position counts from the matching corner.
        // Narrow, the action starts at the bottom left, 2 units up and 40 high, and ends at 42,
        // just under the record's lower edge at 126 - 82 = 44. Wide, it hangs from the top right,
        // 12 units down.
        if (Node* a = action.Get()) {
            a->SetAnchors(narrow ? platform::ui2d::Vec2{0, 0} : platform::ui2d::Vec2{1, 1},
                          narrow ? platform::ui2d::Vec2{0, 0} : platform::ui2d::Vec2{1, 1});
            a->SetPivot(narrow ? platform::ui2d::Vec2{0, 0} : platform::ui2d::Vec2{1, 1});
            a->SetSizeDelta({ActionWidth, narrow ? 40.0f : 72.0f});
            a->SetAnchoredPosition(narrow ? platform::ui2d::Vec2{Left, 2} : platform::ui2d::Vec2{0, -12});
        }
    }

    platform::ui2d::Handle<Node> name;
    platform::ui2d::Handle<Node> record;
    platform::ui2d::Handle<Node> action;
    // No real width is negative, so the value before the first layout cannot pass for a measured
    // one.
    float width = -1;
};

}  // namespace

// Draws what is already known first, as not fresh, so the page is not empty during the load;
// LoadProfile then replaces it.
void ProfileScreen::ShowProfile() {
    const SectionPage::Page page = sectionPage.BeginMeta(ScreenId::Profile, L::T("profile.title"), {}, true);
    VelmoApiClient* client = services.Api().Get();
    if (client && client->Account())
        RenderProfile(*client->Account(), false, UiText());
    else
        sectionPage.MetaText(L::T("profile.loading"), 64, false);
    // The routine gets this page's own token, by which it can tell that the player has moved on.
    services.StartRoutine(LoadProfile(page));
}

platform::Routine ProfileScreen::LoadProfile(SectionPage::Page page) {
    // A session is asked for only when there is no account yet; otherwise the load goes straight
    // to the request.
    if (!services.Api() || !services.Api()->Account()) {
        bool ready = false;
        co_await sectionPage.MetaSession(page, [&ready](bool ok) { ready = ok; });
        if (!ready || !page.Alive()) co_return;
    }
    // Read after the session step, since that step may be what provides the account.
    const std::string owner = CurrentId(services.Api().Get());
    std::optional<ApiAccount> reply;
    UiText error;
    co_await sectionPage.MetaGet<ApiAccount>(
        "/me",
        [&reply, &error](std::optional<ApiAccount> value, UiText failure) {
            reply = std::move(value);
            error = std::move(failure);
        },
        false);
    // Both can change during the wait. The test comes before MetaClear, so a late answer does not
    // wipe a page that is no longer its own.
    if (!page.Alive() || CurrentId(services.Api().Get()) != owner) co_return;
    sectionPage.MetaClear();
    if (reply) {
        // The client's copy is updated before drawing, so the next ShowProfile starts from these
        // values.
        SyncAccount(*reply);
        RenderProfile(*reply, true, UiText());
    } else if (services.Api() && services.Api()->Account()) {
        // RenderProfile shows its cached note and retry button only for a non-empty failure text,
        // so a missing error is replaced by a general one.
        RenderProfile(*services.Api()->Account(), false, error ? error : L::T("section.load_failed"));
    } else {
        // With neither a reply nor an account there is nothing to draw, so only the failure with
        // its retry is shown.
        sectionPage.MetaFailure(error, [this] { ShowProfile(); });
    }
}

// Copies a server answer into the client's account in place. It does nothing when no account is
// held or the answer belongs to another id.
void ProfileScreen::SyncAccount(const ApiAccount& account) {
    ApiAccount* current = services.Api() ? services.Api()->MutableAccount() : nullptr;
    if (!current || current->id != account.id) return;
    // The held id is put back after the whole record is overwritten, so a sync replaces the
    // account's data but not its id.
    const WireText id = current->id;
    *current = account;
    current->id = id;
}

// Draws the page top down into the current section page. The failure text is only tested for being
// present; the player sees the general cached note, not the text itself.
void ProfileScreen::RenderProfile(const ApiAccount& account, bool fresh, const UiText& failure) {
    // The height of 126 is also written into the offsets of ProfileHeadLayout; change both
    // together.
    Node& row = sectionPage.MetaRow("Player profile", 126);
    // The saved look's avatar wins over the account's.
    const std::string avatar =
        lookKeeper.SavedLook() ? lookKeeper.SavedLook()->Avatar() : account.avatarId.value_or("");
    auto& picture = CosmeticArtwork::Place(row, "Profile avatar", CosmeticArtwork::Avatar(avatar));
    UiElements::Box(picture.GetNode(), 0, 12, 72, 72);
    // The badge is optional. Its 36-unit box at 44, 62 overlaps a corner of the 72-unit avatar at
    // 0, 12: they share 44 to 72 on one axis and 62 to 84 on the other.
    if (CosmeticPicture badge = look.OwnBadgeArtwork(account)) {
        auto& emblem = CosmeticArtwork::Place(row, "Equipped season badge", std::move(badge));
        UiElements::Box(emblem.GetNode(), 44, 62, 36, 36);
    }
    // These insets equal the wide layout: 94 from the left, 188 from the right, 2 from the top and
    // 126 - 69 = 57 from the bottom. ProfileHeadLayout takes over from here.
    Node& name = SectionPage::SectionInset("Player name", row, 94, 188, 2, 126 - 69);
    auto& nameLabel = sectionPage.SectionLabel(
        game_start::OwnPlayerName(true, account.displayName.value_or("")), name, 24, UiRole::Ink, true, 3);
    // The player chooses this name, so any markup in it must appear as plain characters.
    nameLabel.SetRichText(false);
    Node& record = SectionPage::SectionInset("Player record", row, 94, 188, 72, 6);
    // The rating is shown from ten rated games on: with 9 the line gives only the calibration
    // count, with 10 it gives rating, wins and games.
    const UiText recordText = account.ratedGames >= 10
                                  ? L::T("profile.record", account.rating, account.wins, account.ratedGames)
                                  : L::T("profile.calibration", account.ratedGames);
    sectionPage.SectionLabel(recordText, record, 17, UiRole::Muted, false, 3);
    Node& data = UiElements::Rect("Account data", row);
    // The three boxes must exist before this call. The action's box was made without a place of
    // its own and gets one here.
    row.AddComponent<ProfileHeadLayout>().Initialize(name, record, data);
    // The handler keeps its own copy of the account, because the reference passed in may point at
    // a local of LoadProfile that is gone by the time of the press.
    sectionPage.SectionAction(
        L::T("section.account.data"), data,
        [this, account, fresh] { ShowAccountData(account, fresh, Callback()); }, false, UiRole::Accent);
    sectionPage.MetaDivider(row);

    if (failure) {
        sectionPage.MetaText(L::T("section.profile.cached"), 64, false);
        sectionPage.MetaButton(
            L::T("common.retry"), [this] { ShowProfile(); }, false);
    }
    if (!account.linked) {
        // Only the id is kept; LinkProfileEmail compares it with the signed-in account when the
        // button is pressed.
        const std::string id = account.id.value_or("");
        sectionPage
            .MetaButton(
                L::T("login.link_action"), [this, id] { email.LinkProfileEmail(id); }, true)
            .Rect()
            .SetName("Link profile email");
    }
    UiControl& edit = sectionPage.MetaButton(
        L::T("section.profile.edit_name"), [this, account, fresh] { RenameProfile(account, fresh); }, false);
    edit.Rect().SetName("Edit profile name");
    // Cached data may be out of date, so the name can be edited only once the server has answered.
    edit.SetInteractable(fresh);
    // The outcome totals need both a linked account and a reply that carries them; otherwise the
    // two lines are left out.
    if (account.linked && account.outcomes) {
        sectionPage.MetaText(L::T("profile.outcomes_scope"), 42, false);
        const auto& o = *account.outcomes;
        sectionPage
            .MetaText(L::T("profile.outcomes_record", o.oinWins, o.oinLosses, o.marsWins, o.marsLosses), 76,
                      true)
            .GetNode()
            .SetName("Profile outcomes");
    }
    sectionPage
        .MetaButton(
            L::T("cosmetics.avatars"), [this] { nav.ShowAvatarCollection(); }, false)
        .Rect()
        .SetName("Choose avatar");
    sectionPage
        .MetaButton(
            L::T("social.restrictions"), [this] { ShowRankedRestrictions(); }, false)
        .Rect()
        .SetName("Ranked access");
    if (account.linked) sectionPage.MetaText(L::T("profile.linked"), 36, false);
}

void ProfileScreen::RenameProfile(const ApiAccount& account, bool fresh) {
    // A second guard behind the disabled button: without fresh data the profile is loaded again
    // instead of opening the form.
    if (!fresh) return ShowProfile();
    // The account the form was opened for; the reply is stored only if that account is still
    // signed in.
    const std::string target = account.id.value_or("");
    auto holder = std::make_shared<platform::ui2d::Handle<InputBar>>();
    InputBar& bar = gamePanel.FormPanel(
        "Edit name", L::T("section.profile.edit_name"), L::T("profile.name_hint"), "Display name",
        L::T("profile.name_placeholder"), "Save name", L::T("profile.save_name"),
        [this, holder, target](const std::string& text) {
            InputBar* bar = holder->Get();
            if (!bar || !services.Api()) return;
            // The validator returns the name to send, and that result goes into the request rather
            // than the text as typed.
            auto name = account::ValidDisplayName(text);
            if (!name) {
                bar->SetFeedback(L::T("profile.invalid_name"), true);
                if (auto* field = bar->Field()) field->ActivateInputField();
                return;
            }
            // Disabled during the request so that the same form does not send twice; the failure
            // branch enables it again.
            if (auto* action = bar->Action()) action->SetInteractable(false);
            bar->SetFeedback(L::T("profile.saving"), false);
            services.Api()->Send<ApiAccount>(
                "PATCH", "/me/profile", ToJson(MetaRename{*name}),
                [this, holder, target](std::optional<ApiAccount> reply, ApiErrorText error) {
                    // Stored before the form is looked up: the server has accepted the name even
                    // if the player has closed the form meanwhile.
                    if (reply && CurrentId(services.Api().Get()) == target) SyncAccount(*reply);
                    InputBar* b = holder->Get();
                    if (!b) return;
                    // The profile is drawn again from the synced account, so the new name shows
                    // before the reload finishes.
                    if (reply) return ShowProfile();
                    if (auto* action = b->Action()) action->SetInteractable(true);
                    b->SetFeedback(error, true);
                });
        },
        StandardContent, static_cast<int>(account::NameMaximum), false);
    *holder = platform::ui2d::Handle<InputBar>(&bar);
    // The form opens with the present name and the caret after it, so a small correction needs no
    // retyping.
    if (auto* field = bar.Field()) {
        const std::string current = account.displayName.value_or("");
        field->SetText(current);
        field->SetSelection(static_cast<int>(current.size()), static_cast<int>(current.size()));
    }
    if (auto* feedback = bar.Feedback()) feedback->GetNode().SetName("Name feedback");
    bar.SetFeedback(L::T("profile.name_visibility"), false);
    gamePanel.GamePanelAction(
        "Cancel name", L::T("common.cancel"), [this] { gamePanel.CloseDialog(); }, false, 0);
}

void ProfileScreen::ShowAccountData(const ApiAccount& account, bool fresh, Callback back) {
    // The page can be opened from elsewhere with its own way back; an empty callback returns to
    // the profile.
    sectionPage.BeginMeta(ScreenId::AccountData, L::T("section.account.data"),
                          back ? std::move(back) : Callback([this] { ShowProfile(); }), false);
    const std::string id = account.id.value_or("");
    // Without an id there is nothing to copy, so the page ends here and offers none of the account
    // actions.
    if (id.empty()) {
        sectionPage.MetaText(L::T("section.account.id_unavailable"), 64, false);
        return;
    }
    // The line under the id says what the copy did; it is hidden (and takes no room) until then.
    auto holder = std::make_shared<Label>();
    // One handler serves both the id line and its copy button. It takes the id by value, as it
    // runs long after this method has returned.
    auto copy = [this, id, holder] {
        PersonalDataClipboard clipboard(services.Device());
        const bool copied = clipboard.TryCopy(id);
        auto* line = holder->Get();
        if (!line) return;
        L::Set(*line, L::T(copied ? "profile.id_copied" : "profile.json_copy_failed"));
        // The notice sits in a row of its own, and it is the row that is hidden. Showing it
        // changes the page's height, so the flow is told to lay out again.
        if (Node* row = line->GetNode().Parent()) row->SetActive(true);
        if (auto* flow = sectionPage.MetaFlow()) flow->Invalidate();
    };
    // The whole id: the add-by-id form sends players here to read it.
    sectionPage.MetaActions(L::T("section.account.short_id", L::Raw(id)), copy,
                            L::T("section.account.copy_id"), copy, false);
    // Made empty here so that it keeps its place directly under the id; the holder lets the
    // handler created earlier reach it.
    auto& notice = sectionPage.MetaText(L::Raw(""), 0, false);
    notice.GetNode().SetName("Copy notice");
    UiElements::TextTint(notice, UiRole::Ink, 1);
    if (Node* row = notice.GetNode().Parent()) row->SetActive(false);
    *holder = Label(&notice);
    if (!fresh) sectionPage.MetaText(L::T("section.account.offline"), 64, false);
    // Export, sign-out and deletion all need the server, so all three follow fresh; copying the id
    // works without it.
    sectionPage
        .MetaButton(
            L::T("profile.export"), [this] { ExportProfile(); }, false)
        .SetInteractable(fresh);
    sectionPage
        .MetaButton(
            L::T("profile.logout"), [this] { ConfirmLogout(); }, false)
        .SetInteractable(fresh);
    UiControl& remove = sectionPage.MetaButton(
        L::T("profile.delete"), [this] { ConfirmDeleteAccount(); }, false);
    remove.SetInteractable(fresh);
    // MetaButton returns the general control type, so the danger tint is applied only if the
    // control really is a list row with a label.
    if (auto* row = dynamic_cast<ListRow*>(&remove))
        if (auto* label = row->Label()) UiElements::TextTint(*label, UiRole::Danger, 1);
}

// Opens the sheet first and requests the export afterwards, so the player sees the progress line
// while the data is on its way.
void ProfileScreen::ExportProfile() {
    Node& content =
        gamePanel.OpenGamePanel(L::T("profile.data_title"), L::T("profile.export_warning"), false, true);
    auto& state =
        gamePanel.GamePanelText(content, "Export state", L::T("profile.export_preparing"), 0, 130, 16, false);
    gamePanel.FinishGamePanel(138);
    const Label stateLabel(&state);
    // Shared by the reply, which fills it, and the copy button, which reads it. The text is
    // released once both handlers are gone.
    auto exported = std::make_shared<std::string>();
    UiControl& copy = gamePanel.GamePanelAction(
        "Copy export", L::T("profile.copy_json"),
        [this, stateLabel, exported] {
            auto* line = stateLabel.Get();
            if (!line || exported->empty()) return;
            PersonalDataClipboard clipboard(services.Device());
            L::Set(*line,
                   L::T(clipboard.TryCopy(*exported) ? "profile.json_copied" : "profile.json_copy_failed"));
        },
        true, 0);
    // Stays off until the export has arrived; the handler's test for an empty text backs this up.
    copy.SetInteractable(false);
    const platform::ui2d::Handle<UiControl> copyHandle(&copy);
    gamePanel.GamePanelAction(
        "Close", L::T("common.close"), [this] { gamePanel.CloseDialog(); }, false, 0);
    if (!services.Api()) return;
    services.Api()->Send<ApiJsonReply>(
        "GET", "/me/export", std::nullopt,
        [stateLabel, exported, copyHandle](std::optional<ApiJsonReply> reply, ApiErrorText error) {
            auto* line = stateLabel.Get();
            // If the sheet has been closed, its label is gone and the reply is dropped without
            // storing the export.
            if (!line) return;
            if (!reply) return L::Set(*line, error);
            *exported = reply->json;
            // The number shown is the length of the JSON text in bytes, so a letter that takes two
            // bytes in UTF-8 counts twice.
            L::Set(*line, L::T("profile.export_ready", static_cast<std::int64_t>(exported->size())));
            if (auto* c = copyHandle.Get()) c->SetInteractable(true);
        });
}

void ProfileScreen::ConfirmLogout() {
    Node& content =
        gamePanel.OpenGamePanel(L::T("profile.logout_title"), L::T("profile.logout_warning"), false, true);
    auto& feedback = gamePanel.GamePanelText(content, "Logout feedback", L::Raw(""), 0, 88, 16, false);
    gamePanel.FinishGamePanel(96);
    // The account shown when the sheet opened. A reply that finds another account signed in must
    // not clear that one.
    const std::string owner = CurrentId(services.Api().Get());
    const Label line(&feedback);
    auto button = std::make_shared<platform::ui2d::Handle<UiControl>>();
    UiControl& logout = gamePanel.GamePanelAction(
        "Logout", L::T("profile.logout_confirm"),
        [this, owner, line, button] {
            // Off while the request runs; turned on again below when the device keeps the sign-in.
            if (auto* b = button->Get()) b->SetInteractable(false);
            if (!services.Api()) return;
            services.Api()->Send<EmptyReply>(
                "POST", "/auth/logout", std::string("{}"),
                [this, owner, line, button](std::optional<EmptyReply> reply, ApiErrorText error) {
                    const bool ok = reply.has_value();
                    // The device forgets the sign-in also when the backend cannot be reached.
                    if (CurrentId(services.Api().Get()) == owner &&
                        account::SignOutClearsDevice(ok, ApiErrorKey(error)))
                        return shell.ClearMetaAccount();
                    // Reached when the error is not one that clears the device, or when the
                    // account changed meanwhile. In the second case a successful reply may bring
                    // no error text, so the general message stands in.
                    if (auto* l = line.Get()) L::Set(*l, error ? error : L::T("api.auth_flow_changed"));
                    if (auto* b = button->Get()) b->SetInteractable(true);
                });
        },
        true, 0);
    *button = platform::ui2d::Handle<UiControl>(&logout);
    gamePanel.GamePanelAction(
        "Cancel", L::T("profile.stay"), [this] { gamePanel.CloseDialog(); }, false, 0);
}

// Deletion needs a typed word as well as the button press, and the local traces of the account are
// removed only after the server has confirmed.
void ProfileScreen::ConfirmDeleteAccount() {
    const std::string owner = CurrentId(services.Api().Get());
    auto holder = std::make_shared<platform::ui2d::Handle<InputBar>>();
    InputBar& bar = gamePanel.FormPanel(
        "Delete account", L::T("profile.delete_title"), L::T("profile.delete_warning"),
        "Deletion confirmation", L::T("profile.delete_placeholder"), "Delete account",
        L::T("profile.delete_confirm"),
        [this, holder, owner](const std::string& text) {
            InputBar* bar = holder->Get();
            if (!bar || !services.Api()) return;
            // A wrong word is answered on the form before anything is sent, and the button stays
            // usable.
            if (!account::IsDeletionWord(text)) {
                bar->SetFeedback(L::T("profile.delete_word_hint"), true);
                return;
            }
            if (auto* action = bar->Action()) action->SetInteractable(false);
            services.Api()->Send<EmptyReply>(
                "DELETE", "/me", std::string(R"({"confirmPermanentDeletion":true})"),
                [this, holder, owner](std::optional<EmptyReply> reply, ApiErrorText error) {
                    // The clean-up does not ask whether the form is still open: once the account
                    // is deleted on the server, its local data has to go even if the sheet was
                    // closed.
                    if (reply && CurrentId(services.Api().Get()) == owner) {
                        // Drafts, preferences and the match reference are forgotten before
                        // ClearMetaAccount, because their keys are built from the owner's id and
                        // from the client while it still holds the account.
                        support.SupportDrafts().Forget(
                            SupportDraftStore::Scope(services.Api()->BaseUrl(), owner));
                        // The store can be missing; the drafts above and the sign-out below do not
                        // depend on it.
                        if (IPreferenceStore* store = services.Preferences()) {
                            AccountPreferenceSync::ForgetAccount(*store, owner);
                            // No match of a deleted account can be verified again.
                            OnlineMatchController::ForgetAccountMatch(
                                *store, OnlineMatchController::ReferenceKey(*services.Api()));
                        }
                        shell.ClearMetaAccount();
                        // Opened with an empty way back, as the profile it would lead to no longer
                        // exists; the button to the home screen is the way on.
                        sectionPage.BeginMeta(ScreenId::AccountDeleted, L::T("section.account.deleted"), {},
                                              false);
                        sectionPage.MetaButton(
                            L::T("section.home_action"), [this] { nav.ShowHomeScreen(); }, true);
                        return;
                    }
                    InputBar* b = holder->Get();
                    if (!b) return;
                    // A confirmed deletion also comes here if another account is signed in by
                    // then; nothing local is removed, and without an error text the message says
                    // that the sign-in changed.
                    b->SetFeedback(error ? error : L::T("api.auth_flow_changed"), true);
                    if (auto* action = b->Action()) action->SetInteractable(true);
                });
        },
        StandardContent, 7, false);
    *holder = platform::ui2d::Handle<InputBar>(&bar);
    if (auto* feedback = bar.Feedback()) feedback->GetNode().SetName("Deletion warning");
    // An unfinished online match only changes the warning on the form, which then speaks of
    // finishing the game; it does not block the deletion.
    const bool unfinished =
        matchHost.Online() && matchHost.Online()->HasMatch() && !matchHost.Online()->IsFinished();
    bar.SetFeedback(L::T(unfinished ? "profile.delete_finish_game" : "section.account.delete_irreversible"),
                    false);
    DangerStyle::Apply(bar, L::T("section.account.delete_action"));
    gamePanel.GamePanelAction(
        "Cancel", L::T("common.cancel"), [this] { gamePanel.CloseDialog(); }, false, 0);
}

// Nothing about restrictions is cached, so the page starts with a loading line that the routine
// replaces.
void ProfileScreen::ShowRankedRestrictions() {
    const SectionPage::Page page = sectionPage.BeginMeta(
        ScreenId::RankedRestrictions, L::T("social.restrictions"), [this] { ShowProfile(); }, false);
    sectionPage.MetaText(L::T("profile.loading"), 64, false);
    services.StartRoutine(LoadRankedRestrictions(page));
}

platform::Routine ProfileScreen::LoadRankedRestrictions(SectionPage::Page page) {
    bool ready = false;
    // The session step is always run here, unlike in LoadProfile, and nothing is requested if it
    // fails or the page is left.
    co_await sectionPage.MetaSession(page, [&ready](bool ok) { ready = ok; });
    if (!ready || !page.Alive() || !services.Api()) co_return;
    const std::string owner = CurrentId(services.Api().Get());
    bool done = false;
    std::optional<SocialRestrictions> reply;
    UiText error;
    // The reply is written into locals of this routine, which stay valid while it is suspended in
    // AwaitCall. The last argument is a test of whether the answer is still wanted: the same page
    // and the same account.
    auto call = services.Api()->Send<SocialRestrictions>(
        "GET", "/me/restrictions", std::nullopt,
        [&done, &reply, &error](std::optional<SocialRestrictions> value, ApiErrorText failure) {
            reply = std::move(value);
            error = std::move(failure);
            done = true;
        },
        true, [this, page, owner] { return page.Alive() && CurrentId(services.Api().Get()) == owner; });
    co_await AwaitCall(std::move(call));
    // done stays false if the call ended without running its handler, so such an end is not
    // mistaken for a failed reply and nothing is drawn.
    if (!done || !page.Alive() || CurrentId(services.Api().Get()) != owner) co_return;
    sectionPage.MetaClear();
    if (!reply) {
        sectionPage.MetaFailure(error, [this] { ShowRankedRestrictions(); });
        co_return;
    }
    // A missing list and an empty one mean the same to the player: no restrictions.
    if (!reply->restrictions || reply->restrictions->empty()) {
        sectionPage.MetaText(L::T("social.restriction_none"), 64, false);
        co_return;
    }
    for (const auto& restriction : *reply->restrictions) {
        // The appeal has to name the decision, so an entry whose id is missing or not a valid GUID
        // is skipped, together with its text.
        auto decision = account::CanonicalGuid(restriction.decisionId.value_or(""));
        if (!decision) continue;
        sectionPage.MetaText(
            L::T("social.restriction_until", sectionPage.MetaDate(restriction.expiresAt.value_or(""))), 64,
            true);
        sectionPage.MetaText(restriction.reason.value_or(""), 120, false);  // raw text, never markup
        sectionPage.MetaText(L::T("social.restriction_detail"), 120, false);
        // A separate copy for the button's handler, which runs after the loop and the reply are
        // gone.
        const std::string id = *decision;
        sectionPage
            .MetaButton(
                L::T("social.restriction_appeal"),
                [this, id] {
                    // The ticket starts as an appeal with its two text arguments empty and the
                    // decision id attached; its way back loads this page again.
                    nav.NewSupportTicket(
                        "appeal", "", "", [this] { ShowRankedRestrictions(); }, id);
                },
                true)
            .Rect()
            .SetName("Appeal ranked restriction");
    }
}

}  // namespace velmo
