// The profile area: the own profile, renaming, the account-data screen (id, export, sign-out,
// deletion) and the ranked restrictions with their appeal.
#include "localisation/l.h"
#include "platform/ui2d/input_field.h"
#include "platform/ui2d/node.h"
#include "screens/danger_style.h"
#include "services/account_preference_sync.h"
#include "services/account_records.h"
#include "services/account_rules.h"
#include "services/api_call.h"
#include "services/personal_data_clipboard.h"
#include "services/velmo_api_client.h"
#include "sessions/online_match_controller.h"
#include "shell/game_start_rules.h"
#include "shell/velmo_app.h"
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

// FormPanel takes the content type as a plain integer, hence the cast.
constexpr int StandardContent = static_cast<int>(platform::ui2d::ContentType::Standard);

// Gives an empty string when there is no client, no account or no id. The requests below record
// this value before they wait and compare it afterwards, to notice that the account has changed in
// between.
std::string CurrentId(const VelmoApiClient* client) {
    return client && client->Account() ? client->Account()->id.value_or("") : std::string();
}

// A child stretched over the row less the given insets.
Node& Inset(const std::string& name, Node& parent, float left, float right, float top, float bottom) {
    // Offsets are measured from the stretched corners with y pointing up, so the right and top
    // insets turn negative.
    Node& rect = UiElements::Rect(name, parent);
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetOffsetMin({left, bottom});
    rect.SetOffsetMax({-right, -top});
    return rect;
}

}  // namespace

// Draws the account already held, marked as not fresh, so the page has content at once, then
// starts LoadProfile to replace it. Without a held account a loading line stands in.
void VelmoApp::ShowProfile() {
    const int generation = BeginMeta(ScreenId::Profile, L::T("profile.title"), {}, true);
    VelmoApiClient* client = api.Get();
    if (client && client->Account())
        RenderProfile(*client->Account(), false, UiText());
    else
        MetaText(L::T("profile.loading"), 64, false);
    StartRoutine(LoadProfile(generation));
}

// Fetches the account for the page that has this generation and draws the page again from the
// result. After each wait it checks that the page is still the current one, and ends without
// drawing if not.
platform::Routine VelmoApp::LoadProfile(int generation) {
    if (!api || !api->Account()) {
        // A session is awaited only when no account is held, as on a first start.
        bool ready = false;
        co_await MetaSession(generation, [&ready](bool ok) { ready = ok; });
        if (!ready || !MetaAlive(generation)) co_return;
    }
    // Recorded after the session step, because that step may be what supplies the account.
    const std::string owner = CurrentId(api.Get());
    std::optional<ApiAccount> reply;
    UiText error;
    co_await MetaGet<ApiAccount>(
        "/me",
        [&reply, &error](std::optional<ApiAccount> value, UiText failure) {
            reply = std::move(value);
            error = std::move(failure);
        },
        false);
    // Both can change during the request: the player may have left the page, or another account
    // may have signed in. Drawing then would put old data on the wrong page.
    if (!MetaAlive(generation) || CurrentId(api.Get()) != owner) co_return;
    MetaClear();
    if (reply) {
        // The held account is updated first, so later screens that read it from the client agree
        // with what is drawn here.
        SyncAccount(*reply);
        RenderProfile(*reply, true, UiText());
    } else if (api && api->Account()) {
        // Falls back to the held account. The failure text must not be empty, because
        // RenderProfile shows the cached notice and the retry button on the strength of it.
        RenderProfile(*api->Account(), false, error ? error : L::T("section.load_failed"));
    } else {
        MetaFailure(error, [this] { ShowProfile(); });
    }
}

// Copies a reply into the client's held account, and does so only when both carry the same id, so
// a late reply cannot overwrite a different account. With no client or no held account it does
// nothing.
void VelmoApp::SyncAccount(const ApiAccount& account) {
    ApiAccount* current = api ? api->MutableAccount() : nullptr;
    if (!current || current->id != account.id) return;
    const WireText id = current->id;
    *current = account;
    current->id = id;
}

// Draws the profile from the account it is given. A value of false for fresh means the data came
// from the held copy: renaming is then disabled, and the flag is passed on so the account-data
// screen can limit itself too. A failure text adds the cached notice and a retry.
void VelmoApp::RenderProfile(const ApiAccount& account, bool fresh, const UiText& failure) {
    Node& row = MetaRow("Player profile", 126);
    // The saved look's avatar wins over the account's.
    const std::string avatar = savedLook ? savedLook->Avatar() : account.avatarId.value_or("");
    auto& picture = CosmeticArtwork::Place(row, "Profile avatar", CosmeticArtwork::Avatar(avatar));
    UiElements::Box(picture.GetNode(), 0, 12, 72, 72);
    // The badge is optional; at 44, 62 it overlaps the lower right corner of the 72-unit avatar,
    // which ends at 72, 84.
    if (CosmeticPicture badge = Nav().OwnBadgeArtwork(account)) {
        auto& emblem = CosmeticArtwork::Place(row, "Equipped season badge", std::move(badge));
        UiElements::Box(emblem.GetNode(), 44, 62, 36, 36);
    }
    // In the 126-unit row the bottom inset is 57, so the name runs from 2 to 69 below the top and
    // the record below it from 72 to 120. The 188 on the right clears the 164-unit account-data
    // action.
    Node& name = Inset("Player name", row, 94, 188, 2, 126 - 69);
    auto& nameLabel = SectionLabel(game_start::OwnPlayerName(true, account.displayName.value_or("")), name,
                                   24, UiRole::Ink, true, 3);
    nameLabel.SetRichText(false);
    Node& record = Inset("Player record", row, 94, 188, 72, 6);
    // Below ten rated games the rating is held back: 9 games show the calibration text with its
    // count, 10 show rating, wins and games.
    const UiText recordText = account.ratedGames >= 10
                                  ? L::T("profile.record", account.rating, account.wins, account.ratedGames)
                                  : L::T("profile.calibration", account.ratedGames);
    SectionLabel(recordText, record, 17, UiRole::Muted, false, 3);
    Node& data = UiElements::Rect("Account data", row);
    data.SetAnchors({1, 1}, {1, 1});
    data.SetPivot({1, 1});
    data.SetSizeDelta({164, 72});
    data.SetAnchoredPosition({0, -12});
    // The callback holds its own copy of the account, since the parameter may refer to the
    // client's held one, which SyncAccount can change later.
    SectionAction(
        L::T("section.account.data"), data,
        [this, account, fresh] { ShowAccountData(account, fresh, Callback()); }, false, UiRole::Accent);
    MetaDivider(row);

    if (failure) {
        MetaText(L::T("section.profile.cached"), 64, false);
        MetaButton(
            L::T("common.retry"), [this] { ShowProfile(); }, false);
    }
    if (!account.linked) {
        const std::string id = account.id.value_or("");
        MetaButton(
            L::T("login.link_action"), [this, id] { LinkProfileEmail(id); }, true)
            .Rect()
            .SetName("Link profile email");
    }
    UiControl& edit = MetaButton(
        L::T("section.profile.edit_name"), [this, account, fresh] { RenameProfile(account, fresh); }, false);
    edit.Rect().SetName("Edit profile name");
    edit.SetInteractable(fresh);
    // Outcomes are optional in the account data, so the section needs both a linked account and
    // the values themselves.
    if (account.linked && account.outcomes) {
        MetaText(L::T("profile.outcomes_scope"), 42, false);
        const auto& o = *account.outcomes;
        MetaText(L::T("profile.outcomes_record", o.oinWins, o.oinLosses, o.marsWins, o.marsLosses), 76, true)
            .GetNode()
            .SetName("Profile outcomes");
    }
    MetaButton(
        L::T("cosmetics.avatars"), [this] { Nav().ShowAvatarCollection(); }, false)
        .Rect()
        .SetName("Choose avatar");
    MetaButton(
        L::T("social.restrictions"), [this] { ShowRankedRestrictions(); }, false)
        .Rect()
        .SetName("Ranked access");
    if (account.linked) MetaText(L::T("profile.linked"), 36, false);
}

// Opens the name form, or reloads the profile when the data is not fresh, so that an edit starts
// from the current name. Saving checks the text locally, sends it, and shows the profile again on
// success.
void VelmoApp::RenameProfile(const ApiAccount& account, bool fresh) {
    if (!fresh) return ShowProfile();
    const std::string target = account.id.value_or("");
    // The submit callback needs the bar, but FormPanel returns the bar only after taking the
    // callback. The shared handle bridges this: it is empty at first and filled right after the
    // call.
    auto holder = std::make_shared<platform::ui2d::Handle<InputBar>>();
    InputBar& bar = FormPanel(
        "Edit name", L::T("section.profile.edit_name"), L::T("profile.name_hint"), "Display name",
        L::T("profile.name_placeholder"), "Save name", L::T("profile.save_name"),
        [this, holder, target](const std::string& text) {
            InputBar* bar = holder->Get();
            if (!bar || !api) return;
            // The local check saves a request for a name that cannot be accepted, and the field is
            // activated again so the player can go on typing.
            auto name = account::ValidDisplayName(text);
            if (!name) {
                bar->SetFeedback(L::T("profile.invalid_name"), true);
                if (auto* field = bar->Field()) field->ActivateInputField();
                return;
            }
            // Prevents a second request while the first is under way; the error path below enables
            // the action again.
            if (auto* action = bar->Action()) action->SetInteractable(false);
            bar->SetFeedback(L::T("profile.saving"), false);
            api->Send<ApiAccount>(
                "PATCH", "/me/profile", ToJson(MetaRename{*name}),
                [this, holder, target](std::optional<ApiAccount> reply, ApiErrorText error) {
                    // Comes before the test of the bar, so a rename that succeeded reaches the
                    // held account even if the form has been closed meanwhile. The id check keeps
                    // it from touching another account.
                    if (reply && CurrentId(api.Get()) == target) SyncAccount(*reply);
                    InputBar* b = holder->Get();
                    if (!b) return;
                    if (reply) return ShowProfile();
                    if (auto* action = b->Action()) action->SetInteractable(true);
                    b->SetFeedback(error, true);
                });
        },
        StandardContent, static_cast<int>(account::NameMaximum), false);
    *holder = platform::ui2d::Handle<InputBar>(&bar);
    if (auto* field = bar.Field()) {
        const std::string current = account.displayName.value_or("");
        field->SetText(current);
        field->SetSelection(static_cast<int>(current.size()), static_cast<int>(current.size()));
    }
    if (auto* feedback = bar.Feedback()) feedback->GetNode().SetName("Name feedback");
    bar.SetFeedback(L::T("profile.name_visibility"), false);
    GamePanelAction(
        "Cancel name", L::T("common.cancel"), [this] { CloseDialog(); }, false, 0);
}

// An empty callback leads back to the profile. Data that is not fresh leaves the id readable and
// copyable, but disables export, sign-out and deletion and adds the offline notice.
void VelmoApp::ShowAccountData(const ApiAccount& account, bool fresh, Callback back) {
    BeginMeta(ScreenId::AccountData, L::T("section.account.data"),
              back ? std::move(back) : Callback([this] { ShowProfile(); }), false);
    const std::string id = account.id.value_or("");
    // Without an id there is nothing to show or copy, so the screen ends with the notice and
    // offers no actions.
    if (id.empty()) {
        MetaText(L::T("section.account.id_unavailable"), 64, false);
        return;
    }
    auto copy = [this, id] {
        if (platform.Device) platform.Device->SetClipboardText(id);
    };
    // The whole id: the add-by-id form sends players here to read it.
    MetaActions(L::T("section.account.short_id", L::Raw(id)), copy, L::T("section.account.copy_id"), copy,
                false);
    if (!fresh) MetaText(L::T("section.account.offline"), 64, false);
    MetaButton(
        L::T("profile.export"), [this] { ExportProfile(); }, false)
        .SetInteractable(fresh);
    MetaButton(
        L::T("profile.logout"), [this] { ConfirmLogout(); }, false)
        .SetInteractable(fresh);
    UiControl& remove = MetaButton(
        L::T("profile.delete"), [this] { ConfirmDeleteAccount(); }, false);
    remove.SetInteractable(fresh);
    // Only a list row has the label to colour, hence the cast; another kind of control keeps its
    // normal look.
    if (auto* row = dynamic_cast<ListRow*>(&remove))
        if (auto* label = row->Label()) UiElements::TextTint(*label, UiRole::Danger, 1);
}

// Opens the panel first and requests the export afterwards, so the player sees progress. The text
// is kept in memory until the copy button is pressed and is not copied on arrival.
void VelmoApp::ExportProfile() {
    Node& content = OpenGamePanel(L::T("profile.data_title"), L::T("profile.export_warning"), false, true);
    auto& state = GamePanelText(content, "Export state", L::T("profile.export_preparing"), 0, 130, 16, false);
    FinishGamePanel(138);
    const Label stateLabel(&state);
    // Shared between the reply, which fills it, and the copy button, which reads it; both run
    // after this method has returned.
    auto exported = std::make_shared<std::string>();
    UiControl& copy = GamePanelAction(
        "Copy export", L::T("profile.copy_json"),
        [this, stateLabel, exported] {
            auto* line = stateLabel.Get();
            if (!line || exported->empty()) return;
            PersonalDataClipboard clipboard(platform.Device);
            L::Set(*line,
                   L::T(clipboard.TryCopy(*exported) ? "profile.json_copied" : "profile.json_copy_failed"));
        },
        true, 0);
    // Stays disabled until the reply has stored the text.
    copy.SetInteractable(false);
    const platform::ui2d::Handle<UiControl> copyHandle(&copy);
    GamePanelAction(
        "Close", L::T("common.close"), [this] { CloseDialog(); }, false, 0);
    if (!api) return;
    api->Send<ApiJsonReply>(
        "GET", "/me/export", std::nullopt,
        [stateLabel, exported, copyHandle](std::optional<ApiJsonReply> reply, ApiErrorText error) {
            auto* line = stateLabel.Get();
            // With the status line gone the panel is closed, so the reply is dropped and the
            // personal data is not stored.
            if (!line) return;
            if (!reply) return L::Set(*line, error);
            *exported = reply->json;
            // The figure shown is the length of the text in bytes.
            L::Set(*line, L::T("profile.export_ready", static_cast<std::int64_t>(exported->size())));
            if (auto* c = copyHandle.Get()) c->SetInteractable(true);
        });
}

// Asks before signing out. The account id is recorded when the panel opens, and the reply clears
// the device only if that account is still the one signed in.
void VelmoApp::ConfirmLogout() {
    Node& content = OpenGamePanel(L::T("profile.logout_title"), L::T("profile.logout_warning"), false, true);
    auto& feedback = GamePanelText(content, "Logout feedback", L::Raw(""), 0, 88, 16, false);
    FinishGamePanel(96);
    const std::string owner = CurrentId(api.Get());
    const Label line(&feedback);
    // Filled after GamePanelAction returns, for the same reason as in RenameProfile: the callback
    // has to reach the button it belongs to.
    auto button = std::make_shared<platform::ui2d::Handle<UiControl>>();
    UiControl& logout = GamePanelAction(
        "Logout", L::T("profile.logout_confirm"),
        [this, owner, line, button] {
            if (auto* b = button->Get()) b->SetInteractable(false);
            if (!api) return;
            api->Send<EmptyReply>(
                "POST", "/auth/logout", std::string("{}"),
                [this, owner, line, button](std::optional<EmptyReply> reply, ApiErrorText error) {
                    // A failed request can still sign the device out, because the rule below is
                    // given the error key as well as the success flag.
                    const bool ok = reply.has_value();
                    // The device forgets the sign-in also when the backend cannot be reached.
                    if (CurrentId(api.Get()) == owner && account::SignOutClearsDevice(ok, ApiErrorKey(error)))
                        return ClearMetaAccount();
                    // Reached when the device keeps its sign-in. A successful reply can also end
                    // here if the account changed meanwhile; it has no error text, so the message
                    // about the changed sign-in is shown instead.
                    if (auto* l = line.Get()) L::Set(*l, error ? error : L::T("api.auth_flow_changed"));
                    if (auto* b = button->Get()) b->SetInteractable(true);
                });
        },
        true, 0);
    *button = platform::ui2d::Handle<UiControl>(&logout);
    GamePanelAction(
        "Cancel", L::T("profile.stay"), [this] { CloseDialog(); }, false, 0);
}

// Deletion takes two confirmations: the typed word, checked on the device, and the explicit flag
// in the request body. The local data goes only after the backend has confirmed.
void VelmoApp::ConfirmDeleteAccount() {
    const std::string owner = CurrentId(api.Get());
    auto holder = std::make_shared<platform::ui2d::Handle<InputBar>>();
    InputBar& bar = FormPanel(
        "Delete account", L::T("profile.delete_title"), L::T("profile.delete_warning"),
        "Deletion confirmation", L::T("profile.delete_placeholder"), "Delete account",
        L::T("profile.delete_confirm"),
        [this, holder, owner](const std::string& text) {
            InputBar* bar = holder->Get();
            if (!bar || !api) return;
            // A wrong word shows the hint and sends nothing, and the form stays usable for another
            // try.
            if (!account::IsDeletionWord(text)) {
                bar->SetFeedback(L::T("profile.delete_word_hint"), true);
                return;
            }
            if (auto* action = bar->Action()) action->SetInteractable(false);
            api->Send<EmptyReply>(
                "DELETE", "/me", std::string(R"({"confirmPermanentDeletion":true})"),
                [this, holder, owner](std::optional<EmptyReply> reply, ApiErrorText error) {
                    if (reply && CurrentId(api.Get()) == owner) {
                        // Drafts and preferences are stored per account, so they are removed under
                        // the id recorded when the form opened, before the session is cleared.
                        Nav().SupportDrafts().Forget(SupportDraftStore::Scope(api->BaseUrl(), owner));
                        if (platform.Preferences)
                            AccountPreferenceSync::ForgetAccount(*platform.Preferences, owner);
                        ClearMetaAccount();
                        // Must follow ClearMetaAccount, which ends by showing the home screen; in
                        // the opposite order home would replace this notice.
                        BeginMeta(ScreenId::AccountDeleted, L::T("section.account.deleted"), {}, false);
                        MetaButton(
                            L::T("section.home_action"), [this] { Nav().ShowHome(); }, true);
                        return;
                    }
                    // From here on the account was not removed from the device, so the form, if
                    // still open, explains why and can be used again.
                    InputBar* b = holder->Get();
                    if (!b) return;
                    b->SetFeedback(error ? error : L::T("api.auth_flow_changed"), true);
                    if (auto* action = b->Action()) action->SetInteractable(true);
                });
        },
        StandardContent, 7, false);
    *holder = platform::ui2d::Handle<InputBar>(&bar);
    if (auto* feedback = bar.Feedback()) feedback->GetNode().SetName("Deletion warning");
    // An online match still in progress changes the wording of the first feedback line and nothing
    // else here.
    const bool unfinished = online && online->HasMatch() && !online->IsFinished();
    bar.SetFeedback(L::T(unfinished ? "profile.delete_finish_game" : "section.account.delete_irreversible"),
                    false);
    DangerStyle::Apply(bar, L::T("section.account.delete_action"));
    GamePanelAction(
        "Cancel", L::T("common.cancel"), [this] { CloseDialog(); }, false, 0);
}

// Ends the account's use on this device. Both counters go up first, so that work started under an
// earlier generation no longer counts as current. The sessions are cleared next and home comes
// last, so it is drawn without the old account.
void VelmoApp::ClearMetaAccount() {
    ++queueGeneration;
    ++metaGeneration;
    Events().AccountCleared();
    if (online) online->ClearSession();
    // The pointer may refer to the online match whose session has just been cleared, so it is
    // dropped before home is shown.
    activeMatch = nullptr;
    if (api) api->ClearSession();
    Nav().ShowHome();
}

void VelmoApp::ShowRankedRestrictions() {
    const int generation = BeginMeta(
        ScreenId::RankedRestrictions, L::T("social.restrictions"), [this] { ShowProfile(); }, false);
    MetaText(L::T("profile.loading"), 64, false);
    StartRoutine(LoadRankedRestrictions(generation));
}

// Waits for a session first, whether or not an account is already held, then loads the
// restrictions and draws one block for each that has a usable decision id.
platform::Routine VelmoApp::LoadRankedRestrictions(int generation) {
    bool ready = false;
    co_await MetaSession(generation, [&ready](bool ok) { ready = ok; });
    if (!ready || !MetaAlive(generation) || !api) co_return;
    const std::string owner = CurrentId(api.Get());
    // Tells a call that delivered its callback from one that ended without it; in the second case
    // reply and error are both empty and mean nothing.
    bool done = false;
    std::optional<SocialRestrictions> reply;
    UiText error;
    auto call = api->Send<SocialRestrictions>(
        "GET", "/me/restrictions", std::nullopt,
        [&done, &reply, &error](std::optional<SocialRestrictions> value, ApiErrorText failure) {
            reply = std::move(value);
            error = std::move(failure);
            done = true;
        },
        true, [this, generation, owner] { return MetaAlive(generation) && CurrentId(api.Get()) == owner; });
    // The callback writes into this routine's own variables, so the routine has to wait here
    // before it reads them.
    co_await AwaitCall(std::move(call));
    if (!done || !MetaAlive(generation) || CurrentId(api.Get()) != owner) co_return;
    MetaClear();
    if (!reply) {
        MetaFailure(error, [this] { ShowRankedRestrictions(); });
        co_return;
    }
    // An absent list and an empty one mean the same to the player: no restrictions.
    if (!reply->restrictions || reply->restrictions->empty()) {
        MetaText(L::T("social.restriction_none"), 64, false);
        co_return;
    }
    for (const auto& restriction : *reply->restrictions) {
        // The appeal has to name its decision, so an entry whose id is missing or malformed is
        // skipped.
        auto decision = account::CanonicalGuid(restriction.decisionId.value_or(""));
        if (!decision) continue;
        MetaText(L::T("social.restriction_until", MetaDate(restriction.expiresAt.value_or(""))), 64, true);
        MetaText(restriction.reason.value_or(""), 120, false);  // raw text, never markup
        MetaText(L::T("social.restriction_detail"), 120, false);
        const std::string id = *decision;
        MetaButton(
            L::T("social.restriction_appeal"),
            [this, id] {
                // The canonical id goes with the ticket, and the callback brings the player back
                // to a newly loaded list.
                Nav().NewSupportTicket(
                    "appeal", "", "", [this] { ShowRankedRestrictions(); }, id);
            },
            true)
            .Rect()
            .SetName("Appeal ranked restriction");
    }
}

}  // namespace velmo
