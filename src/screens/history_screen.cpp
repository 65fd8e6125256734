// The "History" section: the player's online matches page by page, each row with its opponent,
// result and date, the replay of a match that is over or the way back into one still open, and the
// block button under a row whose opponent is a real account.
#include "localisation/l.h"
#include "platform/core/guid.h"
#include "platform/ui2d/scroll_view.h"
#include "screens/match_history_list.h"
#include "shell/velmo_app.h"
#include "ui/cosmetic_artwork.h"
#include "ui/ui_control.h"
#include "ui/ui_elements.h"

namespace velmo {

using platform::ui2d::Node;

UiText VelmoApp::HistoryResult(const MetaHistoryEntry& match) {
    return MatchHistoryList::HistoryResult(match);
}

void VelmoApp::ShowHistory() {
    metaHistory.clear();
    metaHistoryCursor.clear();
    const int generation = OpenSection(ScreenId::History, L::T("history.title"), {}, true, "history.loading");
    StartRoutine(LoadHistory(generation, false));
}

platform::Routine VelmoApp::LoadHistory(int generation, bool more) {
    bool ready = false;
    co_await MetaSession(generation, [&ready](bool ok) { ready = ok; });
    if (!ready || !MetaAlive(generation)) co_return;
    std::optional<MetaHistoryPage> page;
    UiText error;
    co_await MetaGet<MetaHistoryPage>(
        MatchHistoryList::PathFor(more, metaHistoryCursor),
        [&page, &error](std::optional<MetaHistoryPage> value, UiText failure) {
            page = std::move(value);
            error = std::move(failure);
        },
        false);
    if (!MetaAlive(generation)) co_return;
    if (page) {
        MatchHistoryList::AppendTo(metaHistory, metaHistoryCursor, *page);
        platform::ui2d::ScrollView* scroll = metaScroll.Get();
        const float position = scroll ? scroll->Position() : 0;
        MetaClear();
        RenderHistory();
        // A further page keeps the list where the player was reading; the first one starts at the top.
        if (scroll) {
            scroll->StopMovement();
            scroll->SetPosition(more ? position : 0);
        }
        co_return;
    }
    MetaClear();
    RenderHistory();
    MetaFailure(error, [this, generation, more] { StartRoutine(LoadHistory(generation, more)); });
}

void VelmoApp::RenderHistory() {
    if (metaHistory.empty()) {
        MetaText(L::T("history.empty"), 64, false);
        MetaButton(
            L::T("section.history.first_game"), [this] { Nav().StartRanked(); }, true);
    }
    const float rowHeight = std::max(110.0f, PrecisionButtonHeight() + 40);
    for (const auto& entry : metaHistory) {
        const std::string id = entry.id.value_or("");
        Node& row = MetaRow("Match " + id, rowHeight);
        MetaDivider(row);
        const WireText avatarId = entry.opponentAppearance ? entry.opponentAppearance->avatarId : WireText();
        auto& avatar =
            CosmeticArtwork::Place(row, "Opponent avatar", CosmeticArtwork::Avatar(avatarId.value_or("")));
        UiElements::Box(avatar.GetNode(), 14, 17, 38, 38);
        Node& name = SectionInset("Opponent", row, 64, 230, 12, 60);
        SectionLabel(MetaPlayerName(entry.opponentName.value_or("")), name, 19, UiRole::Ink, false, 3);
        Node& result = SectionInset("Result", row, 18, 230, 48, 8);
        SectionLabel(MatchHistoryList::ResultLine(entry), result, 16, UiRole::Muted, false, 3);
        Node& action = UiElements::Rect("Replay", row);
        action.SetAnchors({1, 1}, {1, 1});
        action.SetPivot({1, 1});
        action.SetSizeDelta({194, PrecisionButtonHeight()});
        action.SetAnchoredPosition({-14, -20});
        const bool over = MatchHistoryList::IsOver(entry.status);
        SectionAction(
            MatchHistoryList::ActionText(entry), action,
            [this, id, over] {
                if (over)
                    OpenReplay(id);
                else
                    Nav().OpenOnlineMatch(id);
            },
            false, UiRole::Accent);
        if (auto opponent = MatchHistoryList::BlockableOpponent(entry.opponentId)) {
            const std::string opponentName = entry.opponentName.value_or("");
            UiControl& block = MetaButton(
                L::T("friends.block_opponent"),
                [this, account = *opponent, opponentName] {
                    Nav().ConfirmBlockContact(account, opponentName, [this] { ShowHistory(); });
                },
                false);
            block.GetNode().SetName("Block history opponent " + id);
        }
    }
    // The cursor goes into the next request's query: only a match id in canonical form continues.
    if (!platform::Guid::IsCanonicalNonZero(metaHistoryCursor)) return;
    const int generation = metaGeneration;
    auto holder = std::make_shared<platform::ui2d::Handle<UiControl>>();
    UiControl& button = MetaButton(
        L::T("history.more"),
        [this, holder, generation] {
            // Off first, so that a second press cannot start a second load.
            if (UiControl* control = holder->Get()) {
                if (!control->Interactable()) return;
                control->SetInteractable(false);
                control->SetInputEnabled(false);
            }
            StartRoutine(LoadHistory(generation, true));
        },
        false);
    *holder = platform::ui2d::Handle<UiControl>(&button);
}

}  // namespace velmo
