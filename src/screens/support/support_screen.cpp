// Support: the own tickets page by page, the topic chooser, new tickets and replies with drafts
// kept on the device (a resent text keeps its command id), and the thread of one ticket.
#include "screens/support/support_screen.h"

#include "localisation/l.h"
#include "platform/ui2d/input_field.h"
#include "platform/ui2d/node.h"
#include "screens/danger_style.h"
#include "screens/support/form_draft_input.h"
#include "services/account_records.h"
#include "services/account_rules.h"
#include "services/api_call.h"
#include "services/secure_session_store.h"
#include "services/velmo_api_client.h"
#include "shell/game_panel.h"
#include "shell/meta_get.h"
#include "shell/navigator.h"
#include "shell/screen_frame.h"
#include "shell/section_page.h"
#include "shell/shell_services.h"
#include "ui/form_input_field.h"
#include "ui/input_bar.h"
#include "ui/localized_text_label.h"
#include "ui/primary_capsule.h"
#include "ui/ui_control.h"
#include "ui/ui_elements.h"

namespace velmo {

using platform::ui2d::Node;
using Ticket = ::velmo::SupportTicketReply;
using Thread = ::velmo::SupportThreadReply;
using Message = ::velmo::SupportMessageReply;
using Page = ::velmo::SupportPageReply;

namespace {

constexpr int StandardContent = static_cast<int>(platform::ui2d::ContentType::Standard);

// Empty when there is no client, no signed-in account or no id on it, so comparing with an owner
// taken earlier also notices a sign-out.
std::string CurrentId(const VelmoApiClient* client) {
    return client && client->Account() ? client->Account()->id.value_or("") : std::string();
}

// The family that shares one way back: a new return is taken only when the current screen is none
// of these, so going from a thread to the list keeps the one taken on entry.
bool StartsWithSupport(ScreenId screen) {
    return screen == ScreenId::Support || screen == ScreenId::SupportTopics ||
           screen == ScreenId::SupportThread;
}

// What tells a new-ticket form from a reply form; everything else about them is the same.
struct SupportForm {
    std::string panel;
    UiText title;
    UiText description;
    UiText placeholder;
    std::string action;  // the action's name and label key
    // A label key held as a bare pointer, so it has to outlive the form's callbacks, as a literal
    // does.
    const char* tooShort = "";
    std::string closeName;
    std::string draftKey;
    std::string path;
    std::function<std::string(const std::string& command, const std::string& text)> body;
    // The ticket whose thread opens after an accepted submission; none: the submission failed.
    std::function<std::optional<std::string>(const Thread& reply)> opened;
};

// The form panel of a support message: the draft kept on the device through the draft binding, the
// submission under the draft's command id (the same while the same text is sent again), the accepted
// draft emptied even when the form has gone meanwhile.
void OpenSupportForm(SupportScreen& screen, ShellServices& services, GamePanel& gamePanel, SupportForm form) {
    VelmoApiClient* client = services.Api().Get();
    if (!client) return;
    // The account is fixed when the form opens. Submitting and handling the reply compare against
    // it, so a form left open over an account change neither sends nor updates its bar.
    const std::string owner = CurrentId(client);
    const std::string scope = SupportDraftStore::Scope(client->BaseUrl(), owner);
    auto draft = screen.SupportDrafts().Open(scope, form.draftKey);
    // FormPanel takes the submit callback before it returns the bar that callback needs. The
    // holder is shared with the callback and filled right after; while it has no bar, or once the
    // bar is gone, the callback does nothing.
    auto holder = std::make_shared<platform::ui2d::Handle<InputBar>>();
    // The submit and reply callbacks run after this function has returned, so they share one
    // constant copy. The parameter is moved from here and must not be read below.
    auto shared = std::make_shared<const SupportForm>(std::move(form));
    SupportScreen* self = &screen;
    ShellServices* shell = &services;
    GamePanel* sheet = &gamePanel;
    InputBar& bar = gamePanel.FormPanel(
        shared->panel, shared->title, shared->description, "Support message input", shared->placeholder,
        shared->action, L::T(shared->action),
        [self, shell, holder, owner, scope, draft, shared](const std::string& raw) {
            InputBar* bar = holder->Get();
            if (!bar || !shell->Api()) return;
            // Length is judged on the trimmed text in code points, not bytes: "é" as a single code
            // point counts as one although UTF-8 gives it two bytes. Text that is too short gets
            // no command and is not sent.
            const std::string text = SupportDraftStore::Trim(raw);
            if (account::CodePointCount(text) < account::SupportMinimum) {
                bar->SetFeedback(L::T(shared->tooShort), true);
                if (auto* field = bar->Field()) field->ActivateInputField();
                return;
            }
            if (CurrentId(shell->Api().Get()) != owner) return;
            // The command id is settled and saved before the request goes out, so if the answer is
            // lost, the same text can be sent again under the same id.
            const std::string command = account::SupportCommand(*draft, text);
            self->SupportDrafts().Save(scope);
            // Blocks a second submission while this one is under way. Only the failure branch
            // below enables it again, since success leaves for the thread.
            if (auto* action = bar->Action()) action->SetInteractable(false);
            bar->SetFeedback(L::T("support.sending"), false);
            shell->Api()->Send<Thread>("POST", shared->path, shared->body(command, text),
                                       [self, shell, holder, owner, scope, draft, text, command, shared](
                                           std::optional<Thread> reply, ApiErrorText error) {
                                           const std::optional<std::string> ticket =
                                               reply ? shared->opened(*reply) : std::nullopt;
                                           // Done before the checks on the bar and the account,
                                           // because the server has accepted the message either
                                           // way. The scope captured at opening keeps this on the
                                           // account that wrote the text, even if another is
                                           // signed in by now.
                                           if (ticket) {
                                               self->SupportDrafts().Accept(scope, *draft, text, command);
                                               self->SupportDrafts().Save(scope);
                                           }
                                           InputBar* b = holder->Get();
                                           if (!b || CurrentId(shell->Api().Get()) != owner) return;
                                           if (ticket) return self->OpenSupportThread(*ticket);
                                           if (auto* action = b->Action()) action->SetInteractable(true);
                                           b->SetFeedback(L::T("support.send_retry", error), true);
                                       });
        },
        StandardContent, static_cast<int>(account::SupportLimit), true);
    *holder = platform::ui2d::Handle<InputBar>(&bar);
    // The field shows the draft and every edit is kept on the device.
    if (auto* field = bar.Field(); field && services.Host())
        FormDraftInput::Attach(*field, bar.Feedback(), bar.FeedbackErrorRole(), *services.Host(),
                               screen.SupportDrafts(), scope, draft);
    gamePanel.GamePanelAction(
        shared->closeName, L::T("common.close"), [sheet] { sheet->CloseDialog(); }, false, 0);
    // The confirmation may be answered when the form is no longer there, so it gets a handle to
    // look the field up with, not a pointer.
    const platform::ui2d::Handle<FormInputField> input(bar.Field());
    gamePanel.GamePanelAction(
        "Discard draft", L::T("section.support.discard_draft"),
        [self, scope, draft, input] { self->ConfirmDiscardSupportDraft(scope, draft, input); }, false, 1);
}

}  // namespace

SupportScreen::SupportScreen(ScreenContext context)
    : services(context.Services),
      screenFrame(context.Frame),
      gamePanel(context.Panel),
      sectionPage(context.Section),
      nav(context.Nav) {}

// Defined here, where SecureSessionStore is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
SupportScreen::~SupportScreen() = default;

SupportDraftStore& SupportScreen::SupportDrafts() {
    // The draft store is built from the secure store, which is therefore created first. Being
    // declared first in the class too, it is destroyed after the draft store.
    if (!supportDrafts) {
        supportSecure = std::make_unique<SecureSessionStore>(*services.SecureStorage());
        supportDrafts = std::make_unique<SupportDraftStore>(*supportSecure);
    }
    return *supportDrafts;
}

UiText SupportScreen::SupportTopic(const std::string& topic) {
    return L::T(account::SupportTopicKey(topic));
}

UiText SupportScreen::SupportStatus(const std::string& status) {
    return L::T(account::SupportStatusKey(status));
}

// Opens the list from its first page. The return is taken before BeginMeta starts the new screen,
// and only on entry from outside: after list, thread and list again, it still leads to where the
// support screens were entered from.
void SupportScreen::ShowSupport() {
    if (!StartsWithSupport(screenFrame.CurrentScreen()))
        sectionPage.Back().KeepReturn(BackNavigation::Family::Support,
                                      sectionPage.Back().CaptureMetaReturn());
    // With nothing kept, Back goes to the profile. What is moved into BeginMeta is a copy, so the
    // kept return stays usable.
    const Callback& kept = sectionPage.Back().KeptReturn(BackNavigation::Family::Support);
    Callback back = kept ? kept : Callback([this] { nav.ShowProfile(); });
    const SectionPage::Page page =
        sectionPage.BeginMeta(ScreenId::Support, L::T("support.title"), std::move(back), false);
    // The list and its cursor belong to the screen object, not to a page, so without this the
    // first page would be merged into the rows of an earlier visit.
    supportTickets.clear();
    supportCursor.clear();
    sectionPage.MetaText(L::T("support.loading"), 64, false);
    services.StartRoutine(LoadSupport(page, false));
}

// Loads one page of tickets and draws the whole list again from supportTickets. The page can be
// left during either await, so page.Alive is checked after both before anything is drawn or
// stored. The callbacks write to locals by reference, which works because these live in the
// coroutine's frame across the await.
platform::Routine SupportScreen::LoadSupport(SectionPage::Page page, bool more) {
    bool ready = false;
    co_await sectionPage.MetaSession(page, [&ready](bool ok) { ready = ok; });
    if (!ready || !page.Alive()) co_return;
    // The first page's path stands unless more is set and the cursor yields a valid older one.
    std::string path = account::TicketsPath();
    if (more && !supportCursor.empty())
        if (auto older = account::OlderTicketsPath(supportCursor)) path = *older;
    std::optional<Page> loaded;
    UiText error;
    co_await sectionPage.MetaGet<Page>(
        path,
        [&loaded, &error](std::optional<Page> value, UiText failure) {
            loaded = std::move(value);
            error = std::move(failure);
        },
        false);
    if (!page.Alive()) co_return;
    sectionPage.MetaClear();
    if (!loaded) {
        // The retry repeats the same request on the same page. A failure leaves tickets and cursor
        // as they were, so a later success draws the earlier rows together with the new ones.
        sectionPage.MetaFailure(error,
                                [this, page, more] { services.StartRoutine(LoadSupport(page, more)); });
        sectionPage.MetaButton(
            L::T("support.new_ticket"), [this] { ShowSupportTopics(); }, true);
        co_return;
    }
    // MergeSupportPage works on plain tickets while the screen holds shared constant ones, so the
    // list is copied for the merge. Only what lies past the old length is added: with 20 tickets
    // held and 35 after the merge, indexes 20 to 34 become new entries and the first 20 keep their
    // objects.
    std::vector<Ticket> known;
    for (const auto& t : supportTickets) known.push_back(*t);
    const std::size_t before = known.size();
    MergeSupportPage(known, *loaded);
    for (std::size_t i = before; i < known.size(); ++i)
        supportTickets.push_back(std::make_shared<const Ticket>(known[i]));
    // A page without nextBeforeId empties the cursor, and with an empty cursor no older page is
    // requested.
    supportCursor = loaded->nextBeforeId.value_or("");
    sectionPage.MetaButton(
        L::T("support.new_ticket"), [this] { ShowSupportTopics(); }, true);
    if (supportTickets.empty()) sectionPage.MetaText(L::T("support.empty"), 100, false);
    for (const auto& ticket : supportTickets) {
        const std::string id = ticket->id.value_or("");
        sectionPage.MetaButton(
            L::T("support.ticket_row", SupportTopic(ticket->category.value_or("")),
                 SupportStatus(ticket->status.value_or("")),
                 sectionPage.MetaDate(ticket->updatedAt.value_or(""))),
            [this, id] { OpenSupportThread(id); }, false);
    }
    // Only a cursor the path accepts can fetch the older page; any other would reload the first.
    if (account::OlderTicketsPath(supportCursor))
        sectionPage.MetaButton(
            L::T("support.more"), [this, page] { services.StartRoutine(LoadSupport(page, true)); }, false);
}

void SupportScreen::ShowSupportTopics() {
    sectionPage.BeginMeta(
        ScreenId::SupportTopics, L::T("support.topic_title"), [this] { ShowSupport(); }, false);
    sectionPage.MetaText(L::T("support.topic_hint"), 64, false);
    for (const char* category : {"technical", "account", "appeal"}) {
        // The empty callback is enough here: the current screen is SupportTopics, so
        // NewSupportTicket leaves the kept return alone.
        const std::string c = category;
        sectionPage.MetaButton(
            SupportTopic(c), [this, c] { NewSupportTicket(c, "", "", Callback(), ""); }, false);
    }
    sectionPage.MetaButton(
        L::T("support.match_help"), [this] { nav.ShowHistory(); }, false);
}

void SupportScreen::NewSupportTicket(const std::string& category, const std::string& matchId,
                                     const std::string& targetId, Callback back,
                                     const std::string& sanctionId) {
    // Kept already here because an accepted ticket opens its thread, and when that leads back to
    // ShowSupport the current screen is a support one, so no return would be taken there. A given
    // back wins over the captured one.
    if (!StartsWithSupport(screenFrame.CurrentScreen()))
        sectionPage.Back().KeepReturn(BackNavigation::Family::Support,
                                      back ? back : sectionPage.Back().CaptureMetaReturn());
    VelmoApiClient* client = services.Api().Get();
    if (!client || !client->Account()) {
        // The arguments are captured by value, since the references may be gone once the sign-in
        // is done. The same call is then made again from the start.
        nav.ShowEmailLogin([this, category, matchId, targetId, back, sanctionId] {
            NewSupportTicket(category, matchId, targetId, back, sanctionId);
        });
        return;
    }
    // The most specific attachment decides the text: with both a sanction and a match given, the
    // appeal wording is shown. targetId does not change it, though it goes into the draft key and
    // the body.
    const char* description = !sanctionId.empty() ? "social.appeal_attached"
                              : !matchId.empty()  ? "support.match_attached"
                                                  : "support.describe";
    OpenSupportForm(*this, services, gamePanel,
                    SupportForm{
                        .panel = "New support ticket",
                        .title = SupportTopic(category),
                        .description = L::T(description),
                        .placeholder = L::T("support.message_placeholder"),
                        .action = "support.submit_ticket",
                        .tooShort = "support.describe_more",
                        .closeName = "Close support draft",
                        .draftKey = account::NewTicketDraftKey(category, matchId, targetId, sanctionId),
                        .path = account::TicketsPath(),
                        .body =
                            [category, matchId, targetId, sanctionId](const std::string& command,
                                                                      const std::string& text) {
                                return account::NewTicketBody(command, category, text, matchId, targetId,
                                                              sanctionId);
                            },
                        .opened = [](const Thread& reply) -> std::optional<std::string> {
                            // The thread can only be opened by the new ticket's id, so a reply
                            // without one counts as a failed submission: the draft is not marked
                            // accepted and the form offers another try.
                            if (!reply.ticket || !reply.ticket->id) return std::nullopt;
                            return *reply.ticket->id;
                        },
                    });
}

void SupportScreen::OpenSupportThread(const std::string& id) {
    const SectionPage::Page page = sectionPage.BeginMeta(
        ScreenId::SupportThread, L::T("support.thread_title"), [this] { ShowSupport(); }, false);
    sectionPage.MetaText(L::T("support.thread_loading"), 64, false);
    services.StartRoutine(LoadSupportThread(id, page));
}

// The id is taken by value because the coroutine can go on after OpenSupportThread has returned,
// when a reference to its argument could dangle.
platform::Routine SupportScreen::LoadSupportThread(std::string id, SectionPage::Page page) {
    std::optional<Thread> thread;
    UiText error;
    // An id that gives no path skips the request and ends in the same failure display as a failed
    // load.
    if (auto path = account::TicketPath(id)) {
        co_await sectionPage.MetaGet<Thread>(
            *path,
            [&thread, &error](std::optional<Thread> value, UiText failure) {
                thread = std::move(value);
                error = std::move(failure);
            },
            false);
    } else {
        error = L::T("api.ticket_unavailable");
    }
    if (!page.Alive()) co_return;
    sectionPage.MetaClear();
    if (!thread || !thread->ticket) {
        sectionPage.MetaFailure(error, [this, id] { OpenSupportThread(id); });
        sectionPage.MetaButton(
            L::T("support.my_tickets"), [this] { ShowSupport(); }, false);
        co_return;
    }
    const auto& ticket = *thread->ticket;
    // A missing status becomes an empty string, which is not "resolved", so the reply action is
    // still offered.
    const std::string status = ticket.status.value_or("");
    sectionPage.MetaText(
        L::T("support.thread_heading", SupportTopic(ticket.category.value_or("")), SupportStatus(status)), 70,
        true);
    if (account::CanonicalGuid(ticket.sanctionId.value_or("")))
        sectionPage.MetaText(L::T("social.appeal_context"), 64, false);
    if (status != "resolved")
        sectionPage
            .MetaActions(
                L::T("section.support.reply"), [this, id] { ReplySupportThread(id); },
                L::T("support.refresh"), [this, id] { OpenSupportThread(id); }, true)
            .Rect()
            .SetName("Reply support");
    if (thread->messages)
        for (const auto& message : *thread->messages) {
            Node& heading = sectionPage.MetaRow("Support message author", 36);
            sectionPage.SectionLabel(
                L::T("support.message_author", L::T(message.fromStaff ? "support.staff" : "common.you"),
                     L::Date(message.createdAt.value_or(""))),
                heading, 15, message.fromStaff ? UiRole::Accent : UiRole::Ink, true, 3);
            Node& body = sectionPage.MetaRow("Support message", 52);
            auto& label =
                sectionPage.SectionLabel(L::Raw(message.body.value_or("")), body, 16, UiRole::Ink, false, 3);
            // The text is written by people, so markup in it has to appear as plain characters and
            // not as formatting.
            label.SetRichText(false);
            sectionPage.MetaDivider(body);
        }
    if (status == "resolved") {
        sectionPage.MetaText(L::T("support.resolved_hint"), 72, false);
        sectionPage.MetaButton(
            L::T("support.refresh"), [this, id] { OpenSupportThread(id); }, false);
    }
}

void SupportScreen::ReplySupportThread(const std::string& id) {
    VelmoApiClient* client = services.Api().Get();
    if (!client || !client->Account()) {
        nav.ShowEmailLogin([this, id] { ReplySupportThread(id); });
        return;
    }
    const auto path = account::TicketMessagesPath(id);
    if (!path) return;
    OpenSupportForm(*this, services, gamePanel,
                    SupportForm{
                        .panel = "Support reply",
                        .title = L::T("section.support.reply"),
                        .description = L::T("support.reply_hint"),
                        .placeholder = L::T("support.reply_placeholder"),
                        .action = "support.submit_message",
                        .tooShort = "support.message_too_short",
                        .closeName = "Close support reply",
                        .draftKey = account::ReplyDraftKey(id),
                        .path = *path,
                        .body = [](const std::string& command,
                                   const std::string& text) { return account::ReplyBody(command, text); },
                        .opened = [id](const Thread& reply) -> std::optional<std::string> {
                            // The reply only has to contain a ticket to count as accepted; the
                            // thread to open is the one answered, whose id is already known.
                            if (!reply.ticket) return std::nullopt;
                            return id;
                        },
                    });
}

// Asks before throwing a draft away. The draft pointer is the one the form and its binding were
// given, so clearing it here clears it for them too; the scope says under which account it is
// saved.
void SupportScreen::ConfirmDiscardSupportDraft(const std::string& scope,
                                               std::shared_ptr<SupportDraftStore::Draft> draft,
                                               platform::ui2d::Handle<FormInputField> input) {
    gamePanel.OpenGamePanel(L::T("section.support.discard_title"), L::T("section.support.discard_body"),
                            false, true);
    gamePanel.FinishGamePanel(1);
    UiControl& discard = gamePanel.GamePanelAction(
        "Discard support draft", L::T("section.support.discard_action"),
        [this, scope, draft, input] {
            // Text, pending text and command are dropped together, so that no command of the
            // discarded message is left for the next one.
            draft->body = std::string();
            draft->pendingBody.reset();
            draft->command.reset();
            SupportDrafts().Save(scope);
            // The field may be gone, and then the emptied draft is enough. Otherwise the adapter
            // empties it quietly, so the binding is told of no edit; without an adapter, as when
            // the form had no host, SetText is called directly.
            if (auto* field = input.Get()) {
                if (auto* adapter = field->GetNode().GetComponent<FormDraftInput>())
                    adapter->SetTextWithoutNotify("");
                else
                    field->SetText("");
            }
            gamePanel.CloseDialog();
        },
        true, 0);
    DangerStyle::Apply(discard);
    gamePanel.GamePanelAction(
        "Keep support draft", L::T("common.cancel"), [this] { gamePanel.CloseDialog(); }, false, 0);
}

}  // namespace velmo
