// The "History" section: the player's online matches page by page, each row with its opponent,
// result and date, the replay of a match that is over or the way back into one still open, and the
// block button under a row whose opponent is a real account.
#include "screens/history/history_screen.h"

#include "localisation/l.h"
#include "platform/core/guid.h"
#include "platform/ui2d/scroll_view.h"
#include "screens/history/match_history_list.h"
#include "screens/history/replay_screen.h"
#include "shell/game_panel.h"
#include "shell/meta_get.h"
#include "shell/navigator.h"
#include "shell/section_flow.h"
#include "shell/section_page.h"
#include "shell/shell_services.h"
#include "ui/cosmetic_artwork.h"
#include "ui/ui_control.h"
#include "ui/ui_elements.h"

namespace velmo {

using platform::ui2d::Node;

HistoryScreen::HistoryScreen(ScreenContext context)
    : services(context.Services), gamePanel(context.Panel), sectionPage(context.Section), nav(context.Nav) {}

void HistoryScreen::ShowHistory() {
    metaHistory.clear();
    metaHistoryCursor.clear();
    const SectionPage::Page page =
        sectionPage.OpenSection(ScreenId::History, L::T("history.title"), {}, true, "history.loading");
    services.StartRoutine(LoadHistory(page, false));
}

platform::Routine HistoryScreen::LoadHistory(SectionPage::Page page, bool more) {
    bool ready = false;
    co_await sectionPage.MetaSession(page, [&ready](bool ok) { ready = ok; });
    if (!ready || !page.Alive()) co_return;
    std::optional<MetaHistoryPage> loaded;
    UiText error;
    co_await sectionPage.MetaGet<MetaHistoryPage>(
        MatchHistoryList::PathFor(more, metaHistoryCursor),
        [&loaded, &error](std::optional<MetaHistoryPage> value, UiText failure) {
            loaded = std::move(value);
            error = std::move(failure);
        },
        false);
    if (!page.Alive()) co_return;
    if (loaded) {
        MatchHistoryList::AppendTo(metaHistory, metaHistoryCursor, *loaded);
        platform::ui2d::ScrollView* scroll = sectionPage.MetaScroll();
        const float position = scroll ? scroll->Position() : 0;
        sectionPage.MetaClear();
        RenderHistory();
        // A further page keeps the list where the player was reading; the first one starts at the top.
        if (scroll) {
            scroll->StopMovement();
            scroll->SetPosition(more ? position : 0);
        }
        co_return;
    }
    sectionPage.MetaClear();
    RenderHistory();
    sectionPage.MetaFailure(error, [this, page, more] { services.StartRoutine(LoadHistory(page, more)); });
}

void HistoryScreen::RenderHistory() {
    if (metaHistory.empty()) {
        sectionPage.MetaText(L::T("history.empty"), 64, false);
        sectionPage.MetaButton(
            L::T("section.history.first_game"), [this] { nav.StartRanked(); }, true);
    }
    const float rowHeight = std::max(110.0f, gamePanel.PrecisionButtonHeight() + 40);
    for (const auto& entry : metaHistory) {
        const std::string id = entry.id.value_or("");
        Node& row = sectionPage.MetaRow("Match " + id, rowHeight);
        sectionPage.MetaDivider(row);
        const WireText avatarId = entry.opponentAppearance ? entry.opponentAppearance->avatarId : WireText();
        auto& avatar =
            CosmeticArtwork::Place(row, "Opponent avatar", CosmeticArtwork::Avatar(avatarId.value_or("")));
        UiElements::Box(avatar.GetNode(), 14, 17, 38, 38);
        Node& name = sectionPage.SectionInset("Opponent", row, 64, 230, 12, 60);
        // Beside the avatar however high the row grows: the name's box hangs from the row's top.
        name.SetAnchors({0, 1}, {1, 1});
        name.SetOffsetMin({64, -(rowHeight - 60)});
        name.SetOffsetMax({-230, -12});
        sectionPage.SectionLabel(sectionPage.MetaPlayerName(entry.opponentName.value_or("")), name, 19,
                                 UiRole::Ink, false, 3);
        // The result's lines start under the avatar; in a narrow window they wrap, and the row grows
        // to hold them above its divider.
        constexpr float ResultLeft = 18, ResultRight = 230, ResultTop = 58, ResultBottom = 8;
        Node& result =
            sectionPage.SectionInset("Result", row, ResultLeft, ResultRight, ResultTop, ResultBottom);
        auto& resultLine = sectionPage.SectionLabel(MatchHistoryList::ResultLine(entry), result, 16,
                                                    UiRole::Muted, false, 3);
        if (SectionFlow* flow = sectionPage.MetaFlow())
            flow->Measure(row, resultLine, ResultTop + ResultBottom, ResultLeft + ResultRight);
        Node& action = UiElements::Rect("Replay", row);
        action.SetAnchors({1, 1}, {1, 1});
        action.SetPivot({1, 1});
        action.SetSizeDelta({194, gamePanel.PrecisionButtonHeight()});
        action.SetAnchoredPosition({-14, -20});
        const bool over = MatchHistoryList::IsOver(entry.status);
        sectionPage.SectionAction(
            MatchHistoryList::ActionText(entry), action,
            [this, id, over] {
                if (over)
                    replays->OpenReplay(id);
                else
                    nav.OpenOnlineMatch(id);
            },
            false, UiRole::Accent);
        if (auto opponent = MatchHistoryList::BlockableOpponent(entry.opponentId)) {
            const std::string opponentName = entry.opponentName.value_or("");
            UiControl& block = sectionPage.MetaButton(
                L::T("friends.block_opponent"),
                [this, account = *opponent, opponentName] {
                    nav.ConfirmBlockContact(account, opponentName, [this] { ShowHistory(); });
                },
                false);
            block.GetNode().SetName("Block history opponent " + id);
        }
    }
    // The cursor goes into the next request's query: only a match id in canonical form continues.
    if (!platform::Guid::IsCanonicalNonZero(metaHistoryCursor)) return;
    const SectionPage::Page page = sectionPage.CurrentPage();
    auto holder = std::make_shared<platform::ui2d::Handle<UiControl>>();
    UiControl& button = sectionPage.MetaButton(
        L::T("history.more"),
        [this, holder, page] {
            // Off first, so that a second press cannot start a second load.
            if (UiControl* control = holder->Get()) {
                if (!control->Interactable()) return;
                control->SetInteractable(false);
                control->SetInputEnabled(false);
            }
            services.StartRoutine(LoadHistory(page, true));
        },
        false);
    *holder = platform::ui2d::Handle<UiControl>(&button);
}

}  // namespace velmo
