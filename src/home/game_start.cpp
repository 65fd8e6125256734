// How a game starts: the first-run offer and its introductory lessons, the chosen computer level,
// the offline setup sheet, the protection of an unfinished offline save, resuming it, lessons, and
// the way a ranked request goes (online match, e-mail sign-in or the queue).
#include "home/game_start.h"

#include <algorithm>

#include "common/errors.h"
#include "common/preference_store.h"
#include "home/home_screen.h"
#include "home/ranked_queue.h"
#include "home/rules/game_start_rules.h"
#include "localisation/l.h"
#include "platform/core/clock.h"
#include "platform/ui2d/node.h"
#include "rules/training_lessons.h"
#include "services/play_diagnostics.h"
#include "services/velmo_api_client.h"
#include "sessions/local_match_controller.h"
#include "sessions/online_match_controller.h"
#include "shell/game_panel.h"
#include "shell/home_state.h"
#include "shell/match_host.h"
#include "shell/navigator.h"
#include "shell/screen_frame.h"
#include "shell/shell_services.h"
#include "ui/glyph.h"
#include "ui/list_row.h"
#include "ui/localized_text_label.h"
#include "ui/shape_graphics.h"
#include "ui/ui_elements.h"

namespace velmo {

using platform::ui2d::Node;

namespace {

// A null controller counts as no match, so callers can pass the result of Get() straight in.
// Lessons, ranked starts and offline starts all ask this before they leave or replace an online
// game.
bool OnlineUnfinished(const OnlineMatchController* online) {
    return online && online->HasMatch() && !online->IsFinished();
}

// The ring and the disc of a level row, at its right end.
void PlaceOfflineLevelMark(Node& mark, float size) {
    // Both anchors and the pivot sit on one point, 16 units in from the row's right edge at
    // mid-height, so marks of different sizes share a centre.
    mark.SetAnchors({1, 0.5f}, {1, 0.5f});
    mark.SetPivot({0.5f, 0.5f});
    mark.SetAnchoredPosition({-16, 0});
    mark.SetSizeDelta({size, size});
}

}  // namespace

// Each id must also exist in TrainingLessons::All(), because FirstRunLessonIndex throws for one it
// cannot find. The order here decides which lesson "Next" opens and which one ends the
// introduction.
const std::array<const char*, 3> GameStart::FirstRunLessonIds = {"first-route", "one-from-head",
                                                                 "split-the-dice"};

// The home and queue pointers stay null until Connect runs; the methods that use them do not
// check.
GameStart::GameStart(ScreenContext context)
    : services(context.Services),
      screenFrame(context.Frame),
      homeState(context.Home),
      matchHost(context.Match),
      gamePanel(context.Panel),
      nav(context.Nav) {}

// Only the addresses are kept, so both objects must outlive this one. Call it before any path that
// can show home, the setup sheet or the queue.
void GameStart::Connect(HomeScreen& home, RankedQueue& queue) {
    this->home = &home;
    this->queue = &queue;
}

void GameStart::InitializeFirstRun() {
    // Without preferences the flag stays unset, so a later call can still do the work; once it has
    // run, further calls change nothing.
    if (firstRunInitialized || !services.Preferences()) return;
    firstRunInitialized = true;
    game_start::FirstRunFacts facts;
    if (auto* training = matchHost.Training().Get()) {
        facts.OfflineGame = training->CurrentGameSummary();
        // The saved game is consulted only when there is no current one.
        if (!facts.OfflineGame) facts.OfflineGame = training->SavedGameSummary();
    }
    facts.SignedIn = services.Api() && services.Api()->Account().has_value();
    facts.IntroLessonsCompleted = std::all_of(
        FirstRunLessonIds.begin(), FirstRunLessonIds.end(),
        [&](const char* id) { return LocalMatchController::IsLessonCompleted(*services.Preferences(), id); });
    const auto state = game_start::InitializeFirstRun(*services.Preferences(), facts);
    chosenDifficulty = state.ChosenDifficulty;
    firstRunLessonsActive = state.LessonsActive;
    showFirstRun = state.ShowFirstRun;
}

void GameStart::CompleteFirstRunChoice() {
    // The flag is cleared before the preferences check, so the offer ends for this session even
    // when the choice cannot be stored.
    showFirstRun = false;
    if (!services.Preferences()) return;
    services.Preferences()->SetInt(game_start::FirstRunChoiceKey, 1);
    services.Preferences()->Save();
}

// Marks the introduction as running, in memory and in preferences, before settling the offer, then
// opens the first lesson not yet completed. With "first-route" done, that is "one-from-head".
void GameStart::BeginFirstRunLessons() {
    if (services.Diagnostics()) services.Diagnostics()->Observe("intro_started");
    firstRunLessonsActive = true;
    if (services.Preferences()) {
        services.Preferences()->SetInt(game_start::FirstRunLessonsKey, 1);
        services.Preferences()->Save();
    }
    CompleteFirstRunChoice();
    // This default stands when there are no preferences to ask, or when all three lessons are
    // already completed.
    std::string id = FirstRunLessonIds[0];
    if (services.Preferences())
        for (const char* candidate : FirstRunLessonIds)
            if (!LocalMatchController::IsLessonCompleted(*services.Preferences(), candidate)) {
                id = candidate;
                break;
            }
    StartLesson(FirstRunLessonIndex(id), true);
}

// Turns an id into its position in the full lesson list, which is what StartLesson expects; the
// position within FirstRunLessonIds is a different number.
int GameStart::FirstRunLessonIndex(const std::string& id) {
    const auto& lessons = TrainingLessons::All();
    for (std::size_t i = 0; i < lessons.size(); ++i)
        if (lessons[i].Id() == id) return static_cast<int>(i);
    throw InvalidOperationError("The first-run lesson is missing: " + id);
}

void GameStart::EndFirstRunLessons() {
    firstRunLessonsActive = false;
    if (!services.Preferences()) return;
    services.Preferences()->DeleteKey(game_start::FirstRunLessonsKey);
    services.Preferences()->Save();
}

// The beginner level is saved before BeginTraining decides anything, so it remains the chosen
// level even if the player then keeps an existing game.
void GameStart::StartFirstRunComputer() {
    EndFirstRunLessons();
    CompleteFirstRunChoice();
    homeState.Offline().ChooseComputer();
    SaveChosenDifficulty(BotDifficulty::Beginner);
    BeginTraining(BotDifficulty::Beginner, false);
}

// Applies only while the introduction is active and the current lesson is one of its three. The
// first two lessons offer the next one; the last offers a computer game or home.
bool GameStart::AddFirstRunLessonCompletionActions() {
    auto* training = matchHost.Training().Get();
    if (!firstRunLessonsActive || !training || !training->CurrentLesson()) return false;
    const std::string current = training->CurrentLesson()->Id();
    const auto found = std::find(FirstRunLessonIds.begin(), FirstRunLessonIds.end(), current);
    if (found == FirstRunLessonIds.end()) return false;
    const auto position = static_cast<std::size_t>(found - FirstRunLessonIds.begin());
    if (position + 1 < FirstRunLessonIds.size()) {
        const std::string next = FirstRunLessonIds[position + 1];
        // The id is captured by value because the button is pressed after this method has
        // returned.
        gamePanel.GamePanelAction(
            "Next lesson", L::T("history.next"),
            [this, next] { StartLesson(FirstRunLessonIndex(next), true); }, true, 0);
        gamePanel.GamePanelAction(
            "Repeat lesson", L::T("training.repeat"),
            [this] {
                // The controller is fetched again at the press, since the pointer used to build
                // the card may no longer hold.
                if (auto* t = matchHost.Training().Get()) StartLesson(t->LessonIndex(), true);
            },
            false, 0);
        gamePanel.GamePanelAction(
            "Completed lesson list", L::T("play.all_lessons"),
            [this] {
                // The introduction ends before the library opens, so lessons picked there do not
                // bring back these actions.
                EndFirstRunLessons();
                nav.ShowTrainingLibrary();
            },
            false, 1);
        return true;
    }
    if (services.Diagnostics()) services.Diagnostics()->Observe("intro_completed");
    if (Node* content = gamePanel.Content()) {
        // The added text goes below what the card already holds. With content 200 high and a label
        // measured at 60, the label starts at 220 and the panel is finished at 280.
        float bottom = content->SizeDelta().y;
        const UiText text = L::T("onboarding.next_computer");
        auto& label =
            gamePanel.GamePanelText(*content, "First run next game", text, bottom + 20, 56, 18, false);
        // The height can be measured only once the label exists, so it is created at a provisional
        // 56 and then boxed again.
        const float height = gamePanel.LearningHeight(label, text, 56, 12);
        UiElements::Box(label.GetNode(), 0, bottom + 20, gamePanel.GamePanelWidth(), height);
        gamePanel.FinishGamePanel(bottom + 20 + height);
    }
    gamePanel.GamePanelAction(
        "First run play computer", L::T("training.play"), [this] { StartFirstRunComputer(); }, true, 0);
    gamePanel.GamePanelAction(
        "First run home", L::T("onboarding.home"),
        [this] {
            EndFirstRunLessons();
            home->ShowHomeScreen();
        },
        false, 0);
    return true;
}

void GameStart::SaveChosenDifficulty(BotDifficulty difficulty) {
    const int value = static_cast<int>(difficulty);
    // The range is checked before anything is assigned, so a bad value leaves the current level
    // and the stored one untouched.
    if (value < 0 || value > 2) throw ArgumentOutOfRangeError("difficulty", "A computer level is 0, 1 or 2.");
    chosenDifficulty = difficulty;
    if (!services.Preferences()) return;
    services.Preferences()->SetInt(game_start::ChosenDifficultyKey, value);
    services.Preferences()->Save();
}

void GameStart::StartLesson(int index, bool showBrief) {
    // An unfinished online match takes precedence: the lesson request is dropped and the ranked
    // path decides what to show.
    if (OnlineUnfinished(matchHost.Online().Get())) {
        StartRanked();
        return;
    }
    auto* training = matchHost.Training().Get();
    if (!training) return;
    // The host is bound and the lesson started before the game is shown, so the screen opens on
    // the lesson and not on what was bound before.
    matchHost.Bind(training);
    training->StartLesson(index);
    nav.ShowGame();
    if (showBrief) nav.ShowLessonBrief();
}

void GameStart::StartRanked() {
    // A missing client counts as not linked.
    const bool linked = services.Api() && services.Api()->IsLinked();
    switch (game_start::DecideRankedStart(linked, OnlineUnfinished(matchHost.Online().Get()),
                                          homeState.Queue().Active(), queue->queuePanel.Get())) {
        case game_start::RankedStart::EmailSignIn:
            nav.ShowEmailLogin();
            return;
        case game_start::RankedStart::OpenOnlineMatch:
            matchHost.BindOnline();
            nav.ShowGame();
            return;
        case game_start::RankedStart::StartQueue:
            // Both fields are reset before the panel opens and the routine starts, so neither sees
            // values from an earlier search.
            queue->queueAdmitted = false;
            queue->queueStarted =
                services.Clock() ? static_cast<float>(services.Clock()->RealtimeSinceStartup()) : 0;
            queue->ShowQueuePanel();
            services.StartRoutine(queue->QueueForMatch(homeState.Queue().Start()));
            return;
        case game_start::RankedStart::ShowQueueAgain:
            // Only the panel is reopened; no second queue routine is started.
            queue->ShowQueuePanel();
            return;
        case game_start::RankedStart::Nothing:
            return;
    }
}

void GameStart::StartTraining() {
    if (!OnlineUnfinished(matchHost.Online().Get())) {
        BuildOfflineSetup(UiText{});
        return;
    }
    gamePanel.OpenGamePanel(L::T("shell.online_active"), L::T("shell.offline_clock_warning"), false, false);
    if (Node* open = gamePanel.Open()) open->SetName("Online clock warning");
    // Return goes through StartRanked, so the state of the match is judged again at the press and
    // not when the warning was built.
    gamePanel.GamePanelAction(
        "Return", L::T("section.return_action"), [this] { StartRanked(); }, true, 0);
    gamePanel.GamePanelAction(
        "Continue offline", L::T("common.continue"), [this] { BuildOfflineSetup(UiText{}); }, false, 0);
    gamePanel.FinishGamePanel(0);
}

void GameStart::BuildOfflineSetup(const UiText& feedback) {
    // The sheet opens over home, so home is brought up first when the request comes from another
    // screen.
    if (screenFrame.CurrentScreen() != ScreenId::Home) home->ShowHomeScreen();
    // The mode is read once and captured by the start button, so the game begins in the mode the
    // sheet was built for.
    const bool hotseat = homeState.Offline().Hotseat();
    Node& content = gamePanel.OpenGamePanel(hotseat ? L::T("home.two_players") : L::T("section.computer"),
                                            hotseat ? L::T("home.on_device") : L::T("setup.choose_a_level"),
                                            false, false);
    if (Node* open = gamePanel.Open()) open->SetName("Offline setup");
    home->RefreshHomePreview();
    float y = 0;
    if (!feedback.IsNone()) {
        auto& label = gamePanel.GamePanelText(content, "Offline feedback", feedback, 0, 48, 16, false);
        const float height = gamePanel.LearningHeight(label, feedback, 48, 12);
        UiElements::Box(label.GetNode(), 0, 0, gamePanel.GamePanelWidth(), height);
        // Feedback pushes the rows down: a label 48 high puts the first row at 60, and without
        // feedback the rows start at 0.
        y = height + 12;
    }
    if (!hotseat) {
        // The order must match the enum's values 0 to 2, because the press handler compares a
        // disc's index with the level cast to an integer.
        const BotDifficulty levels[3] = {BotDifficulty::Beginner, BotDifficulty::Intermediate,
                                         BotDifficulty::Expert};
        const char* names[3] = {"Beginner", "Intermediate", "Expert"};
        // The three handlers share one array because each must reach the discs of all rows,
        // including those not yet created when the handler is made.
        auto discs = std::make_shared<std::array<platform::ui2d::Handle<Disc>, 3>>();
        for (int i = 0; i < 3; ++i) {
            const BotDifficulty level = levels[i];
            ListRow& row = gamePanel.GamePanelRow(
                std::string("Difficulty ") + names[i], game_start::DifficultyName(level),
                [this, level, discs] {
                    // Pressing the level already chosen neither saves nor refreshes anything.
                    if (level == chosenDifficulty) return;
                    SaveChosenDifficulty(level);
                    // Choosing Expert, value 2, turns on disc 2 and turns off discs 0 and 1; a
                    // disc that no longer exists is skipped.
                    for (int k = 0; k < 3; ++k)
                        if (Disc* disc = (*discs)[k].Get())
                            disc->GetNode().SetActive(k == static_cast<int>(level));
                    home->UpdateHomeActions();
                },
                y);
            // The chevron is hidden by its path and then by name among all glyphs of the row,
            // since the level mark takes its place at the right end.
            if (Node* chevron = row.GetNode().Find("Visual/Chevron")) chevron->SetActive(false);
            std::vector<Glyph*> glyphs;
            row.GetNode().GetComponentsInChildren(glyphs);
            for (Glyph* glyph : glyphs)
                if (glyph->GetNode().Name() == "Chevron") glyph->GetNode().SetActive(false);
            if (auto* label = row.Label()) {
                Node& node = label->GetNode();
                // The mark reaches 16 + 22 / 2 = 27 units in from the right, so pulling the label
                // in by 44 keeps long names off it. The vertical offset is kept.
                node.SetOffsetMax({-44, node.OffsetMax().y});
            }
            Ring& ring = UiElements::Shape<Ring>(row.GetNode(), "Level outline", UiRole::OnWall);
            // The ring sits on the disc: OnWall blended over Wall, as readable as the labels beside it.
            ring.SetSurfaceRole(UiRole::Wall);
            ring.BindOver(UiRole::OnWall, 0.65f);
            ring.Thickness = 2;
            PlaceOfflineLevelMark(ring.GetNode(), 22);
            Disc& disc = UiElements::Shape<Disc>(row.GetNode(), "Selected level", UiRole::OnWall);
            PlaceOfflineLevelMark(disc.GetNode(), 10);
            // Every row gets a disc and only its active state changes, so a new choice needs no
            // rebuilding of the sheet.
            disc.GetNode().SetActive(level == chosenDifficulty);
            (*discs)[i] = &disc;
            y += gamePanel.GamePanelTarget();
        }
    }
    gamePanel.FinishGamePanel(y);
    // The level is read at the press, so it includes a choice made after the sheet was built.
    gamePanel.GamePanelAction(
        "Start offline", L::T("training.start"),
        [this, hotseat] { BeginTraining(chosenDifficulty, hotseat); }, true, 0);
    gamePanel.GamePanelAction(
        "Offline back", L::T("common.back"), [this] { gamePanel.CloseDialog(); }, false, 0);
}

// Starts at once when the rules allow it, and otherwise asks whether to keep or replace the
// existing game. The controller is configured only on the two paths that really start a new game,
// so a kept game is not given the new settings.
void GameStart::BeginTraining(BotDifficulty difficulty, bool hotseat) {
    auto* training = matchHost.Training().Get();
    if (!training) return;
    // IsFinished is asked only when there is a game.
    const auto decision = game_start::DecideOfflineStart(training->HasGame(), training->IsLesson(),
                                                         training->HasGame() && training->IsFinished(),
                                                         training->HasSavedGame());
    if (decision == game_start::OfflineStart::StartNow) {
        training->Configure(difficulty, hotseat);
        StartNewTraining();
        return;
    }
    Node& content = gamePanel.OpenGamePanel(L::T("shell.new_game_title"), UiText{}, false, false);
    if (Node* open = gamePanel.Open()) open->SetName("Replace offline save");
    gamePanel.GamePanelText(content, "Replace explanation", L::T("shell.replace_save"), 0, 140, 18, false);
    gamePanel.FinishGamePanel(140);
    gamePanel.GamePanelAction(
        "Keep offline save", L::T("common.continue"), [this] { ResumeTraining(); }, true, 0);
    gamePanel.GamePanelAction(
        "Replace offline save", L::T("section.new_game"),
        [this, difficulty, hotseat] {
            if (auto* t = matchHost.Training().Get()) t->Configure(difficulty, hotseat);
            StartNewTraining();
        },
        false, 0);
}

// Takes no settings, so callers configure the controller first.
void GameStart::StartNewTraining() {
    auto* training = matchHost.Training().Get();
    if (!training) return;
    screenFrame.NewScreen(ScreenId::Starting);
    matchHost.Bind(training);
    training->StartNew();
    nav.ShowGame();
}

void GameStart::ResumeTraining() {
    auto* training = matchHost.Training().Get();
    if (!training) return;
    // A running game that is not a lesson is shown as it stands. With no game, or with a lesson in
    // its place, the save must load first; if that fails, nothing is bound and the setup sheet
    // opens with the reason.
    if ((!training->HasGame() || training->IsLesson()) && !training->TryResume()) {
        BuildOfflineSetup(L::T("shell.save_unreadable"));
        return;
    }
    matchHost.Bind(training);
    nav.ShowGame();
}

}  // namespace velmo
