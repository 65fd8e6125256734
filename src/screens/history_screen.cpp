// The "History" section: the player's online matches page by page, each row with its opponent,
// result and date and the replay of a match that is over.
#include "localisation/l.h"
#include "screens/match_history_list.h"
#include "shell/velmo_app.h"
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
    const int generation = OpenSection("History", L::T("history.title"), {}, true, "history.loading");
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
        MetaClear();
        RenderHistory();
        co_return;
    }
    MetaClear();
    RenderHistory();
    MetaFailure(error, [this, generation, more] { StartRoutine(LoadHistory(generation, more)); });
}

void VelmoApp::RenderHistory() {
    if (metaHistory.empty()) MetaText(L::T("history.empty"), 64, false);
    const float rowHeight = std::max(110.0f, PrecisionButtonHeight() + 40);
    for (const auto& entry : metaHistory) {
        const std::string id = entry.id.value_or("");
        Node& row = MetaRow("Match " + id, rowHeight);
        MetaDivider(row);
        Node& name = SectionInset("Opponent", row, 64, 230, 12, 60);
        SectionLabel(MetaPlayerName(entry.opponentName.value_or("")), name, 19, UiRole::Ink, false, 3);
        Node& result = SectionInset("Result", row, 18, 230, 48, 8);
        SectionLabel(MatchHistoryList::ResultLine(entry), result, 16, UiRole::Muted, false, 3);
        if (MatchHistoryList::IsOver(entry.status)) {
            Node& action = UiElements::Rect("Replay", row);
            action.SetAnchors({1, 1}, {1, 1});
            action.SetPivot({1, 1});
            action.SetSizeDelta({194, PrecisionButtonHeight()});
            action.SetAnchoredPosition({-14, -20});
            SectionAction(
                MatchHistoryList::ActionText(entry), action, [this, id] { OpenReplay(id); }, false,
                UiRole::Accent);
        }
    }
    if (!metaHistoryCursor.empty()) {
        const int generation = metaGeneration;
        auto holder = std::make_shared<platform::ui2d::Handle<UiControl>>();
        UiControl& button = MetaButton(
            L::T("history.more"),
            [this, holder, generation] {
                // Disabled first, so that a second press cannot start a second load.
                if (auto* control = holder->Get()) control->SetInputEnabled(false);
                StartRoutine(LoadHistory(generation, true));
            },
            false);
        *holder = &button;
    }
}

}  // namespace velmo
