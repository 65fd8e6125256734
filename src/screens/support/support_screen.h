#pragma once
// SupportScreen: the own support tickets page by page, the topic chooser, the new-ticket and reply
// forms with their drafts kept on the device (a resent text keeps its command id), and the thread
// of one ticket. It owns the listed tickets, the way back and the draft store.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "localisation/ui_text.h"
#include "platform/core/routine.h"
#include "platform/ui2d/handle.h"
#include "services/support_draft_store.h"
#include "shell/screen_context.h"
#include "shell/section_page.h"

namespace velmo {

class ShellServices;
class ScreenFrame;
class GamePanel;
class SectionPage;

class FormInputField;
class SecureSessionStore;
struct SupportTicketReply;

class SupportScreen {
public:
    using Callback = std::function<void()>;

    explicit SupportScreen(ScreenContext context);
    ~SupportScreen();
    SupportScreen(const SupportScreen&) = delete;
    SupportScreen& operator=(const SupportScreen&) = delete;

    // The own tickets; the way back is kept while moving between the support screens.
    void ShowSupport();
    platform::Routine LoadSupport(SectionPage::Page page, bool more);
    void ShowSupportTopics();
    // The new-ticket form of a topic, about a match, an account or a sanction when given. Without a
    // signed-in account the sign-in comes first.
    void NewSupportTicket(const std::string& category, const std::string& matchId,
                          const std::string& targetId, Callback back, const std::string& sanctionId);
    void OpenSupportThread(const std::string& id);
    platform::Routine LoadSupportThread(std::string id, SectionPage::Page page);
    void ReplySupportThread(const std::string& id);
    void ConfirmDiscardSupportDraft(const std::string& scope, std::shared_ptr<SupportDraftStore::Draft> draft,
                                    platform::ui2d::Handle<FormInputField> input);
    // The drafts of every account on this device, opened on first use.
    SupportDraftStore& SupportDrafts();

    static UiText SupportTopic(const std::string& topic);
    static UiText SupportStatus(const std::string& status);

    std::vector<std::shared_ptr<const SupportTicketReply>> supportTickets;
    std::string supportCursor;

private:
    ShellServices& services;
    ScreenFrame& screenFrame;
    GamePanel& gamePanel;
    SectionPage& sectionPage;
    Navigator& nav;
    std::unique_ptr<SecureSessionStore> supportSecure;  // the device store behind the drafts
    std::unique_ptr<SupportDraftStore> supportDrafts;
};

}  // namespace velmo
