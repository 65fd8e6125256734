// Support: the own tickets page by page, the topic chooser, new tickets and replies with drafts
// kept on the device (a resent text keeps its command id), and the thread of one ticket.
#include "localisation/l.h"
#include "platform/ui2d/node.h"
#include "screens/account_records.h"
#include "screens/account_rules.h"
#include "services/api_call.h"
#include "services/secure_session_store.h"
#include "services/velmo_api_client.h"
#include "shell/velmo_app.h"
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

constexpr int StandardContent = 0;

std::string CurrentId(const VelmoApiClient* client) {
    return client && client->Account() ? client->Account()->id.value_or("") : std::string();
}

bool StartsWithSupport(const std::string& screen) {
    return screen.rfind("Support", 0) == 0;
}

}  // namespace

SupportDraftStore& VelmoApp::SupportDrafts() {
    if (!supportDrafts) {
        supportSecure = std::make_unique<SecureSessionStore>(*platform.SecureStorage);
        supportDrafts = std::make_unique<SupportDraftStore>(*supportSecure);
    }
    return *supportDrafts;
}

UiText VelmoApp::SupportTopic(const std::string& topic) {
    return L::T(account::SupportTopicKey(topic));
}

UiText VelmoApp::SupportStatus(const std::string& status) {
    return L::T(account::SupportStatusKey(status));
}

void VelmoApp::ShowSupport() {
    if (!StartsWithSupport(CurrentScreen)) supportReturn = CaptureMetaReturn();
    Callback back = supportReturn ? supportReturn : Callback([this] { ShowProfile(); });
    const int generation = BeginMeta("Support", L::T("support.title"), std::move(back), false);
    supportTickets.clear();
    supportCursor.clear();
    MetaText(L::T("support.loading"), 64, false);
    StartRoutine(LoadSupport(generation, false));
}

platform::Routine VelmoApp::LoadSupport(int generation, bool more) {
    bool ready = false;
    co_await MetaSession(generation, [&ready](bool ok) { ready = ok; });
    if (!ready || !MetaAlive(generation)) co_return;
    std::string path = account::TicketsPath();
    if (more && !supportCursor.empty())
        if (auto older = account::OlderTicketsPath(supportCursor)) path = *older;
    std::optional<Page> page;
    UiText error;
    co_await MetaGet<Page>(
        path,
        [&page, &error](std::optional<Page> value, UiText failure) {
            page = std::move(value);
            error = std::move(failure);
        },
        false);
    if (!MetaAlive(generation)) co_return;
    MetaClear();
    if (!page) {
        MetaFailure(error, [this, generation, more] { StartRoutine(LoadSupport(generation, more)); });
        MetaButton(L::T("support.new_ticket"), [this] { ShowSupportTopics(); }, true);
        co_return;
    }
    std::vector<Ticket> known;
    for (const auto& t : supportTickets) known.push_back(*t);
    const std::size_t before = known.size();
    MergeSupportPage(known, *page);
    for (std::size_t i = before; i < known.size(); ++i) supportTickets.push_back(std::make_shared<const Ticket>(known[i]));
    supportCursor = page->nextBeforeId.value_or("");
    MetaButton(L::T("support.new_ticket"), [this] { ShowSupportTopics(); }, true);
    if (supportTickets.empty()) MetaText(L::T("support.empty"), 100, false);
    for (const auto& ticket : supportTickets) {
        const std::string id = ticket->id.value_or("");
        MetaButton(L::T("support.ticket_row", SupportTopic(ticket->category.value_or("")),
                        SupportStatus(ticket->status.value_or("")), MetaDate(ticket->updatedAt.value_or(""))),
                   [this, id] { OpenSupportThread(id); }, false);
    }
    if (!supportCursor.empty())
        MetaButton(L::T("support.more"), [this, generation] { StartRoutine(LoadSupport(generation, true)); }, false);
}

void VelmoApp::ShowSupportTopics() {
    BeginMeta("SupportTopics", L::T("support.topic_title"), [this] { ShowSupport(); }, false);
    MetaText(L::T("support.topic_hint"), 64, false);
    for (const char* category : {"technical", "account", "appeal"}) {
        const std::string c = category;
        MetaButton(SupportTopic(c), [this, c] { NewSupportTicket(c, "", "", Callback(), ""); }, false);
    }
    MetaButton(L::T("support.match_help"), [this] { ShowHistory(); }, false);
}

void VelmoApp::NewSupportTicket(const std::string& category, const std::string& matchId, const std::string& targetId,
                                Callback back, const std::string& sanctionId) {
    if (!StartsWithSupport(CurrentScreen)) supportReturn = back ? back : CaptureMetaReturn();
    VelmoApiClient* client = api.Get();
    if (!client || !client->Account()) {
        ShowEmailLogin([this, category, matchId, targetId, back, sanctionId] {
            NewSupportTicket(category, matchId, targetId, back, sanctionId);
        });
        return;
    }
    const std::string owner = CurrentId(client);
    const std::string scope = SupportDraftStore::Scope(client->BaseUrl(), owner);
    auto draft = SupportDrafts().Open(scope, account::NewTicketDraftKey(category, matchId, targetId, sanctionId));
    const char* description = !sanctionId.empty() ? "social.appeal_attached"
                              : !matchId.empty()  ? "support.match_attached"
                                                  : "support.describe";
    auto holder = std::make_shared<platform::ui2d::Handle<InputBar>>();
    InputBar& bar = FormPanel(
        "New support ticket", SupportTopic(category), L::T(description), "Support message input",
        L::T("support.message_placeholder"), "support.submit_ticket", L::T("support.submit_ticket"),
        [this, holder, owner, scope, draft, category, matchId, targetId, sanctionId](const std::string& raw) {
            InputBar* bar = holder->Get();
            if (!bar || !api) return;
            const std::string text = SupportDraftStore::Trim(raw);
            if (account::CodePointCount(text) < account::SupportMinimum) {
                bar->SetFeedback(L::T("support.describe_more"), true);
                if (auto* field = bar->Field()) field->ActivateInputField();
                return;
            }
            if (CurrentId(api.Get()) != owner) return;
            const std::string command = account::SupportCommand(*draft, text);
            SupportDrafts().Save(scope);
            if (auto* action = bar->Action()) action->SetInteractable(false);
            bar->SetFeedback(L::T("support.sending"), false);
            api->Send<Thread>("POST", account::TicketsPath(),
                              account::NewTicketBody(command, category, text, matchId, targetId, sanctionId),
                              [this, holder, owner, scope, draft, text, command](std::optional<Thread> reply,
                                                                               ApiErrorText error) {
                                  const bool made = reply && reply->ticket && reply->ticket->id;
                                  if (made) {
                                      SupportDrafts().Accept(scope, *draft, text, command);
                                      SupportDrafts().Save(scope);
                                  }
                                  InputBar* b = holder->Get();
                                  if (!b || CurrentId(api.Get()) != owner) return;
                                  if (made) return OpenSupportThread(*reply->ticket->id);
                                  if (auto* action = b->Action()) action->SetInteractable(true);
                                  b->SetFeedback(L::T("support.send_retry", error), true);
                              });
        },
        StandardContent, static_cast<int>(account::SupportLimit), true);
    *holder = platform::ui2d::Handle<InputBar>(&bar);
    if (auto* field = bar.Field()) {
        field->SetText(draft->body.value_or(""));
        // Every edit is kept on the device at once.
        field->ValueChanged.Subscribe([this, scope, draft](const std::string& text) {
            draft->body = text;
            SupportDrafts().Save(scope);
        });
    }
    GamePanelAction("Close support draft", L::T("common.close"), [this] { CloseDialog(); }, false, 0);
    const platform::ui2d::Handle<FormInputField> input(bar.Field());
    GamePanelAction("Discard draft", L::T("section.support.discard_draft"),
                    [this, scope, draft, input] { ConfirmDiscardSupportDraft(scope, draft, input); }, false, 1);
}

void VelmoApp::OpenSupportThread(const std::string& id) {
    const int generation = BeginMeta("SupportThread", L::T("support.thread_title"), [this] { ShowSupport(); }, false);
    MetaText(L::T("support.thread_loading"), 64, false);
    StartRoutine(LoadSupportThread(id, generation));
}

platform::Routine VelmoApp::LoadSupportThread(std::string id, int generation) {
    std::optional<Thread> thread;
    UiText error;
    if (auto path = account::TicketPath(id)) {
        co_await MetaGet<Thread>(
            *path,
            [&thread, &error](std::optional<Thread> value, UiText failure) {
                thread = std::move(value);
                error = std::move(failure);
            },
            false);
    } else {
        error = L::T("api.ticket_unavailable");
    }
    if (!MetaAlive(generation)) co_return;
    MetaClear();
    if (!thread || !thread->ticket) {
        MetaFailure(error, [this, id] { OpenSupportThread(id); });
        MetaButton(L::T("support.my_tickets"), [this] { ShowSupport(); }, false);
        co_return;
    }
    const auto& ticket = *thread->ticket;
    const std::string status = ticket.status.value_or("");
    MetaText(L::T("support.thread_heading", SupportTopic(ticket.category.value_or("")), SupportStatus(status)), 70, true);
    if (account::CanonicalGuid(ticket.sanctionId.value_or(""))) MetaText(L::T("social.appeal_context"), 64, false);
    if (status != "resolved")
        MetaActions(L::T("section.support.reply"), [this, id] { ReplySupportThread(id); }, L::T("support.refresh"),
                    [this, id] { OpenSupportThread(id); }, true)
            .Rect()
            .SetName("Reply support");
    if (thread->messages)
        for (const auto& message : *thread->messages) {
            Node& heading = MetaRow("Support message author", 36);
            SectionLabel(L::T("support.message_author", L::T(message.fromStaff ? "support.staff" : "common.you"),
                              L::Date(message.createdAt.value_or(""))),
                         heading, 15, message.fromStaff ? UiRole::Accent : UiRole::Ink, true, 3);
            Node& body = MetaRow("Support message", 52);
            auto& label = SectionLabel(L::Raw(message.body.value_or("")), body, 16, UiRole::Ink, false, 3);
            label.SetRichText(false);
            MetaDivider(body);
        }
    if (status == "resolved") {
        MetaText(L::T("support.resolved_hint"), 72, false);
        MetaButton(L::T("support.refresh"), [this, id] { OpenSupportThread(id); }, false);
    }
}

void VelmoApp::ReplySupportThread(const std::string& id) {
    VelmoApiClient* client = api.Get();
    if (!client || !client->Account()) {
        ShowEmailLogin([this, id] { ReplySupportThread(id); });
        return;
    }
    const auto path = account::TicketMessagesPath(id);
    if (!path) return;
    const std::string owner = CurrentId(client);
    const std::string scope = SupportDraftStore::Scope(client->BaseUrl(), owner);
    auto draft = SupportDrafts().Open(scope, account::ReplyDraftKey(id));
    auto holder = std::make_shared<platform::ui2d::Handle<InputBar>>();
    InputBar& bar = FormPanel(
        "Support reply", L::T("section.support.reply"), L::T("support.reply_hint"), "Support message input",
        L::T("support.reply_placeholder"), "support.submit_message", L::T("support.submit_message"),
        [this, holder, owner, scope, draft, id, path = *path](const std::string& raw) {
            InputBar* bar = holder->Get();
            if (!bar || !api) return;
            const std::string text = SupportDraftStore::Trim(raw);
            if (account::CodePointCount(text) < account::SupportMinimum) {
                bar->SetFeedback(L::T("support.message_too_short"), true);
                if (auto* field = bar->Field()) field->ActivateInputField();
                return;
            }
            if (CurrentId(api.Get()) != owner) return;
            const std::string command = account::SupportCommand(*draft, text);
            SupportDrafts().Save(scope);
            if (auto* action = bar->Action()) action->SetInteractable(false);
            bar->SetFeedback(L::T("support.sending"), false);
            api->Send<Thread>("POST", path, account::ReplyBody(command, text),
                              [this, holder, owner, scope, draft, text, command, id](std::optional<Thread> reply,
                                                                                   ApiErrorText error) {
                                  const bool made = reply && reply->ticket;
                                  if (made) {
                                      SupportDrafts().Accept(scope, *draft, text, command);
                                      SupportDrafts().Save(scope);
                                  }
                                  InputBar* b = holder->Get();
                                  if (!b || CurrentId(api.Get()) != owner) return;
                                  if (made) return OpenSupportThread(id);
                                  if (auto* action = b->Action()) action->SetInteractable(true);
                                  b->SetFeedback(L::T("support.send_retry", error), true);
                              });
        },
        StandardContent, static_cast<int>(account::SupportLimit), true);
    *holder = platform::ui2d::Handle<InputBar>(&bar);
    if (auto* field = bar.Field()) {
        field->SetText(draft->body.value_or(""));
        field->ValueChanged.Subscribe([this, scope, draft](const std::string& text) {
            draft->body = text;
            SupportDrafts().Save(scope);
        });
    }
    GamePanelAction("Close support reply", L::T("common.close"), [this] { CloseDialog(); }, false, 0);
    const platform::ui2d::Handle<FormInputField> input(bar.Field());
    GamePanelAction("Discard draft", L::T("section.support.discard_draft"),
                    [this, scope, draft, input] { ConfirmDiscardSupportDraft(scope, draft, input); }, false, 1);
}

void VelmoApp::ConfirmDiscardSupportDraft(const std::string& scope, std::shared_ptr<SupportDraftStore::Draft> draft,
                                          platform::ui2d::Handle<FormInputField> input) {
    OpenGamePanel(L::T("section.support.discard_title"), L::T("section.support.discard_body"), false, true);
    FinishGamePanel(1);
    UiControl& discard = GamePanelAction("Discard support draft", L::T("section.support.discard_action"),
                                         [this, scope, draft, input] {
                                             draft->body = std::string();
                                             draft->pendingBody.reset();
                                             draft->command.reset();
                                             SupportDrafts().Save(scope);
                                             if (auto* field = input.Get()) field->SetText("");
                                             CloseDialog();
                                         },
                                         true, 0);
    if (auto* capsule = dynamic_cast<PrimaryCapsule*>(&discard))
        if (auto* label = capsule->Label()) UiElements::TextTint(*label, UiRole::OnWall, 1);
    GamePanelAction("Keep support draft", L::T("common.cancel"), [this] { CloseDialog(); }, false, 0);
}

}  // namespace velmo
