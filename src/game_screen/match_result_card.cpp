// The match result card: outcome, heading, statistics, the online dice-audit and rating lines, the
// footer actions, the fade-in with the victory fragments and the result jingle.
#include "game_screen/match_result_card.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "board/board_view.h"
#include "game/result_card.h"
#include "game/result_card_view.h"
#include "game_screen/game_screen.h"
#include "game_screen/lesson_guide.h"
#include "game_screen/rematch_dialog.h"
#include "home/rules/game_start_rules.h"
#include "localisation/l.h"
#include "platform/ui2d/node.h"
#include "services/api_call.h"
#include "services/api_records.h"
#include "services/api_uri.h"
#include "services/play_diagnostics.h"
#include "services/velmo_api_client.h"
#include "sessions/local_match_controller.h"
#include "sessions/online_match_controller.h"
#include "shell/game_panel.h"
#include "shell/game_panel_layout.h"
#include "shell/home_state.h"
#include "shell/look_keeper.h"
#include "shell/match_host.h"
#include "shell/navigator.h"
#include "shell/shell_services.h"
#include "sound/velmo_audio.h"
#include "ui/localized_text_label.h"
#include "ui/text_action.h"
#include "ui/ui_control.h"
#include "ui/ui_elements.h"

namespace velmo {

using platform::ui2d::Node;
using Label = platform::ui2d::Handle<LocalizedTextLabel>;
using Callback = std::function<void()>;

MatchResultCard::MatchResultCard(ScreenContext context, GameScreen& game)
    : services(context.Services),
      homeState(context.Home),
      matchHost(context.Match),
      lookKeeper(context.Looks),
      gamePanel(context.Panel),
      nav(context.Nav),
      game(game) {}

bool MatchResultCard::ResultOutcome(bool& won, bool& mars) const {
    won = false;
    mars = false;
    if (matchHost.OnlineIsActive()) {
        const std::optional<int> winner = matchHost.Online()->WinnerPlayerIndex();
        if (!winner) return false;
        won = *winner == matchHost.Online()->OwnPlayerIndex();
        mars = matchHost.Online()->FinishReason() == std::optional<std::string>("mars");
        return true;
    }
    if (matchHost.TrainingIsActive()) {
        const GameStatePtr state = matchHost.Training()->State();
        if (!state || !state->Result()) return false;
        // The device's player plays White; on one device every ending is somebody's win.
        won = matchHost.Training()->Hotseat() || state->Result()->Winner() == Player::White;
        mars = state->Result()->Kind() == GameResultKind::Mars;
        return true;
    }
    return false;
}

void MatchResultCard::AddResultStat(const std::string& name, const UiText& caption, const std::string& value,
                                    float& y) {
    Node* content = gamePanel.Content();
    if (!content) return;
    const float W = gamePanel.GamePanelWidth();
    LocalizedTextLabel& label = gamePanel.GamePanelText(*content, name + " label", caption, y, 43, 18, false);
    // One line above the row's divider: a caption too long for the row gets smaller, never a second line.
    label.SetWrap(false);
    label.SetAutoSize(true, 14, 18);
    label.GetNode().SetSizeDelta({W - 67, 43});
    label.GetNode().SetAnchoredPosition({(W - 67) / 2, -21.5f - y});
    LocalizedTextLabel& number =
        UiElements::Label(*content, name, L::Raw(value), 18, UiRole::OnWall, 500, true, true);
    number.SetRichText(false);
    number.SetAlignment(platform::TextAlignH::Right, platform::TextAlignV::Midline);
    UiElements::Box(number.GetNode(), W - 63, y, 63, 43);
    gamePanel.GamePanelDivider(*content, y + 42);
    y += 43;
}

platform::Routine MatchResultCard::LoadMatchRating(std::string id, Label label) {
    VelmoApiClient* client = services.Api().Get();
    std::optional<MatchResultView> view;
    bool failed = true;
    if (client) {
        auto call = client->Send<ApiJsonReply>(
            "GET", "/matches/" + EscapeDataString(id) + "/result", std::nullopt,
            [&view, &failed](std::optional<ApiJsonReply> reply, ApiErrorText error) {
                if (!reply || error) return;
                view = ReadMatchResultView(reply->json);
                failed = !view;
            },
            true);
        co_await AwaitCall(std::move(call));
    }
    LocalizedTextLabel* target = label.Get();
    if (!target) co_return;
    L::Set(*target, ResultCard::RatingLine(failed ? std::nullopt : view));
}

void MatchResultCard::ShowMatchResult() {
    // Lessons have their own completion panel instead.
    if (matchHost.TrainingIsActive() && matchHost.Training()->IsLesson())
        return game.Lessons().ShowLessonCompletion();
    // 1. Only for a finished game.
    if (!matchHost.ActiveMatch() || !matchHost.ActiveMatch()->IsFinished()) return;
    if (services.Diagnostics()) services.Diagnostics()->Observe("finished_game");
    resultShownFor = matchHost.ActiveMatch()->State();
    resultWasShown = true;
    bool won = false, mars = false;
    const bool decided = ResultOutcome(won, mars);
    // 2. What kind of game it was.
    const bool network = matchHost.OnlineIsActive();
    const bool canRematch = network && matchHost.Online()->WinnerPlayerIndex().has_value();
    const bool ranked = network && matchHost.Online()->IsRanked();
    const bool hotseat = !network && matchHost.TrainingIsActive() && matchHost.Training()->Hotseat();
    const GameStatePtr state = matchHost.ActiveMatch()->State();
    int winner = -1;
    if (network) {
        winner = matchHost.Online()->WinnerPlayerIndex().value_or(-1);
    } else if (state && state->Result()) {
        winner = static_cast<int>(state->Result()->Winner());
    }
    // 3. Title and subtitle.
    ResultCard::HeadingCase heading;
    heading.Decided = decided;
    heading.Won = won;
    heading.Mars = mars;
    heading.Hotseat = hotseat;
    heading.Online = network;
    heading.BlackWon = winner == 1;
    if (network) heading.OnlineSummary = matchHost.Online()->ResultSummary();
    const ResultCard::Heading texts = ResultCard::HeadingFor(heading);
    // 4. The panel, its backdrop clear so the board stays in view.
    Node& content = gamePanel.OpenGamePanel(texts.Title, texts.Subtitle, false, false);
    Node* root = gamePanel.Open();
    if (root) {
        root->SetName("Match result");
        if (Node* backdrop = root->FindChild("Full canvas backdrop"))
            if (auto* graphic = backdrop->GetComponent<platform::ui2d::Graphic>()) {
                auto color = graphic->GetColor();
                color.a = 0;
                graphic->SetColor(color);
            }
    }
    GamePanelLayout* layout = gamePanel.Layout();
    Node* card = layout ? &layout->GetNode() : nullptr;
    if (layout) {
        card->SetName("Result card");
        layout->SetResultMode();
    }
    const float W = gamePanel.GamePanelWidth();
    if (card) {
        if (Node* title = card->FindChild("Game panel title")) {
            title->SetName("Result title");
            if (auto* text = title->GetComponent<LocalizedTextLabel>()) {
                text->SetFontSize(decided && !hotseat ? 38 : 26);
                text->SetWrap(true);
            }
        }
        if (Node* subtitle = card->FindChild("Game panel subtitle")) subtitle->SetName("Result reason");
        // 5. The eyebrow.
        LocalizedTextLabel& eyebrow = UiElements::Label(*card, "Result eyebrow", ResultCard::Eyebrow(mars),
                                                        14.25f, UiRole::OnWall, 500, true, true);
        eyebrow.SetRichText(false);
        UiElements::Box(eyebrow.GetNode(), 0, 38, W - 40, 24);
        UiElements::TextTint(eyebrow, UiRole::OnWall,
                             lookKeeper.Skin() == BoardSkin::HighContrast ? 1.0f : 0.7f);
    }
    // 6. The statistics column.
    float y = 0;
    if (network) {
        LocalizedTextLabel& audit =
            gamePanel.GamePanelText(content, "Result RNG audit", L::Raw(""), 0, 32, 15, false);
        audit.GetNode().AddComponent<ResultAuditObserver>().Initialize(*matchHost.Online(), audit);
        y = 36;
    }
    if (state) {
        AddResultStat("Result turns", L::T("result.turns"), std::to_string(ResultCard::Turns(*state, winner)),
                      y);
    }
    const bool recorded =
        !network && matchHost.TrainingIsActive() && matchHost.Training()->HasRecordedStatistics();
    if (recorded) {
        AddResultStat("Result duration", L::T("result.game_time"),
                      ResultCard::Duration(matchHost.Training()->ElapsedSeconds()), y);
        AddResultStat("Result doubles", L::T(hotseat ? "result.light_s_doubles" : "result.your_doubles"),
                      std::to_string(matchHost.Training()->OwnDoubleTurns()), y);
    }
    if (state && winner >= 0) {
        const char* pips = hotseat ? "result.loser_s_pips"
                           : won   ? "result.opponent_pips"
                                   : "result.your_pips";
        AddResultStat("Result remaining", L::T(pips), std::to_string(ResultCard::LoserPips(*state, winner)),
                      y);
        if (!recorded)
            AddResultStat("Result borne off", L::T("result.loser_off"),
                          std::to_string(winner == 1 ? state->WhiteOff() : state->BlackOff()), y);
    }
    const std::string matchId = network ? matchHost.Online()->MatchId() : std::string();
    if (network) {
        LocalizedTextLabel& rating =
            gamePanel.GamePanelText(content, "Rating result", L::T("result.rating"), y, 48, 16, true);
        y += 52;
        services.StartRoutine(LoadMatchRating(matchId, Label(&rating)));
        if (canRematch && ranked) {
            // The rematch of a ranked game is played unranked; its dialog belongs to the social layer.
            TextAction& rematch = gamePanel.GamePanelTextAction(
                content, "Result rematch", L::T("social.rematch_unranked"),
                [this, matchId] { game.Rematch().ShowRematch(matchId); }, 0, y, W,
                gamePanel.PrecisionButtonHeight());
            game.Rematch().BindResultRematch(rematch, matchId);
            y += gamePanel.PrecisionButtonHeight();
        }
    }
    // 7. The content height.
    gamePanel.FinishGamePanel(y);
    // 8. The footer.
    UiText again = L::T("result.play_again");
    Callback againAction = [this] { nav.StartNewTraining(); };
    if (canRematch && !ranked) {
        again = L::T("social.rematch");
        againAction = [this, matchId] { game.Rematch().ShowRematch(matchId); };
    } else if (network) {
        again = L::T("section.ranked_action");
        againAction = [this] { nav.StartRanked(); };
    }
    UiControl& againButton = gamePanel.GamePanelAction("Play again", again, std::move(againAction), true, 0);
    if (canRematch && !ranked) game.Rematch().BindResultRematch(againButton, matchId);
    UiText view = network   ? L::T("history.replay")
                  : hotseat ? L::T("section.computer")
                            : L::T("result.level");
    // Online the button replays this very match; with no match id known the history lists it.
    Callback viewAction = network ? Callback([this, matchId] {
        if (matchId.empty()) return nav.ShowHistory();
        nav.OpenReplay(matchId);
    })
                                  : Callback([this] {
                                        homeState.Offline().ChooseComputer();
                                        nav.ShowOfflineSetup(UiText());
                                    });
    UiControl& viewButton = gamePanel.GamePanelAction("View result", view, std::move(viewAction), false, 0);
    gamePanel.GamePanelAction(
        "Result home", L::T("onboarding.home"), [this] { nav.ShowHomeScreen(); }, false, 1);
    // 9. Against the computer: the current level under the level button.
    if (!network && !hotseat && matchHost.TrainingIsActive()) {
        std::vector<LocalizedTextLabel*> labels;
        viewButton.Rect().GetComponentsInChildren(labels, true);
        for (LocalizedTextLabel* label : labels) {
            Node& node = label->GetNode();
            node.SetOffsetMin({node.OffsetMin().x, node.OffsetMin().y + 24});
        }
        if (Node* footer = gamePanel.Footer()) {
            LocalizedTextLabel& level = UiElements::Label(
                *footer, "Current difficulty",
                L::T("result.current_level", game_start::DifficultyName(matchHost.Training()->Difficulty())),
                14.25f, UiRole::OnWall, 400, false, true);
            level.SetRichText(false);
            UiElements::Box(level.GetNode(), (W - 16) / 2 + 16, gamePanel.PrecisionButtonHeight() - 34,
                            (W - 16) / 2, 28);
            UiElements::TextTint(level, UiRole::OnWall,
                                 lookKeeper.Skin() == BoardSkin::HighContrast ? 1.0f : 0.72f);
        }
    }
    // 10. The fade-in and, for a win, the fragments.
    if (card && root)
        card->AddComponent<MatchResultPresentation>().Initialize(*root, decided && won, mars,
                                                                 layout && layout->IsLeft());
    // 11. The jingle, only when the game ended before the player's eyes.
    if (matchHost.TakeWinSound()) {
        if (decided && services.AudioFeedback()) services.AudioFeedback()->Result(won, mars);
    }
}

}  // namespace velmo
