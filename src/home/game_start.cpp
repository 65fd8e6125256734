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
#include "shell/velmo_app.h"
#include "ui/glyph.h"
#include "ui/list_row.h"
#include "ui/localized_text_label.h"
#include "ui/shape_graphics.h"
#include "ui/ui_elements.h"

namespace velmo {

using platform::ui2d::Node;

namespace {

bool OnlineUnfinished(const OnlineMatchController* online) {
    return online && online->HasMatch() && !online->IsFinished();
}

// The ring and the disc of a level row, at its right end.
void PlaceOfflineLevelMark(Node& mark, float size) {
    mark.SetAnchors({1, 0.5f}, {1, 0.5f});
    mark.SetPivot({0.5f, 0.5f});
    mark.SetAnchoredPosition({-16, 0});
    mark.SetSizeDelta({size, size});
}

}  // namespace

const std::array<const char*, 3> GameStart::FirstRunLessonIds = {"first-route", "one-from-head",
                                                                 "split-the-dice"};

GameStart::GameStart(ScreenContext context) : app(context.App), nav(context.Nav) {}

void GameStart::Connect(HomeScreen& home, RankedQueue& queue) {
    this->home = &home;
    this->queue = &queue;
}

void GameStart::InitializeFirstRun() {
    if (firstRunInitialized || !app.Services().Preferences()) return;
    firstRunInitialized = true;
    game_start::FirstRunFacts facts;
    if (auto* training = app.Match().Training().Get()) {
        facts.OfflineGame = training->CurrentGameSummary();
        if (!facts.OfflineGame) facts.OfflineGame = training->SavedGameSummary();
    }
    facts.SignedIn = app.Services().Api() && app.Services().Api()->Account().has_value();
    facts.IntroLessonsCompleted =
        std::all_of(FirstRunLessonIds.begin(), FirstRunLessonIds.end(), [&](const char* id) {
            return LocalMatchController::IsLessonCompleted(*app.Services().Preferences(), id);
        });
    const auto state = game_start::InitializeFirstRun(*app.Services().Preferences(), facts);
    chosenDifficulty = state.ChosenDifficulty;
    firstRunLessonsActive = state.LessonsActive;
    showFirstRun = state.ShowFirstRun;
}

void GameStart::CompleteFirstRunChoice() {
    showFirstRun = false;
    if (!app.Services().Preferences()) return;
    app.Services().Preferences()->SetInt(game_start::FirstRunChoiceKey, 1);
    app.Services().Preferences()->Save();
}

void GameStart::BeginFirstRunLessons() {
    if (app.Services().Diagnostics()) app.Services().Diagnostics()->Observe("intro_started");
    firstRunLessonsActive = true;
    if (app.Services().Preferences()) {
        app.Services().Preferences()->SetInt(game_start::FirstRunLessonsKey, 1);
        app.Services().Preferences()->Save();
    }
    CompleteFirstRunChoice();
    std::string id = FirstRunLessonIds[0];
    if (app.Services().Preferences())
        for (const char* candidate : FirstRunLessonIds)
            if (!LocalMatchController::IsLessonCompleted(*app.Services().Preferences(), candidate)) {
                id = candidate;
                break;
            }
    StartLesson(FirstRunLessonIndex(id), true);
}

int GameStart::FirstRunLessonIndex(const std::string& id) {
    const auto& lessons = TrainingLessons::All();
    for (std::size_t i = 0; i < lessons.size(); ++i)
        if (lessons[i].Id() == id) return static_cast<int>(i);
    throw InvalidOperationError("The first-run lesson is missing: " + id);
}

void GameStart::EndFirstRunLessons() {
    firstRunLessonsActive = false;
    if (!app.Services().Preferences()) return;
    app.Services().Preferences()->DeleteKey(game_start::FirstRunLessonsKey);
    app.Services().Preferences()->Save();
}

void GameStart::StartFirstRunComputer() {
    EndFirstRunLessons();
    CompleteFirstRunChoice();
    app.Home().Offline().ChooseComputer();
    SaveChosenDifficulty(BotDifficulty::Beginner);
    BeginTraining(BotDifficulty::Beginner, false);
}

bool GameStart::AddFirstRunLessonCompletionActions() {
    auto* training = app.Match().Training().Get();
    if (!firstRunLessonsActive || !training || !training->CurrentLesson()) return false;
    const std::string current = training->CurrentLesson()->Id();
    const auto found = std::find(FirstRunLessonIds.begin(), FirstRunLessonIds.end(), current);
    if (found == FirstRunLessonIds.end()) return false;
    const auto position = static_cast<std::size_t>(found - FirstRunLessonIds.begin());
    if (position + 1 < FirstRunLessonIds.size()) {
        const std::string next = FirstRunLessonIds[position + 1];
        app.Panel().GamePanelAction(
            "Next lesson", L::T("history.next"),
            [this, next] { StartLesson(FirstRunLessonIndex(next), true); }, true, 0);
        app.Panel().GamePanelAction(
            "Repeat lesson", L::T("training.repeat"),
            [this] {
                if (auto* t = app.Match().Training().Get()) StartLesson(t->LessonIndex(), true);
            },
            false, 0);
        app.Panel().GamePanelAction(
            "Completed lesson list", L::T("play.all_lessons"),
            [this] {
                EndFirstRunLessons();
                nav.ShowTrainingLibrary();
            },
            false, 1);
        return true;
    }
    if (app.Services().Diagnostics()) app.Services().Diagnostics()->Observe("intro_completed");
    if (Node* content = app.Panel().Content()) {
        float bottom = content->SizeDelta().y;
        const UiText text = L::T("onboarding.next_computer");
        auto& label =
            app.Panel().GamePanelText(*content, "First run next game", text, bottom + 20, 56, 18, false);
        const float height = app.Panel().LearningHeight(label, text, 56, 12);
        UiElements::Box(label.GetNode(), 0, bottom + 20, app.Panel().GamePanelWidth(), height);
        app.Panel().FinishGamePanel(bottom + 20 + height);
    }
    app.Panel().GamePanelAction(
        "First run play computer", L::T("training.play"), [this] { StartFirstRunComputer(); }, true, 0);
    app.Panel().GamePanelAction(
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
    if (value < 0 || value > 2) throw ArgumentOutOfRangeError("difficulty", "A computer level is 0, 1 or 2.");
    chosenDifficulty = difficulty;
    if (!app.Services().Preferences()) return;
    app.Services().Preferences()->SetInt(game_start::ChosenDifficultyKey, value);
    app.Services().Preferences()->Save();
}

void GameStart::StartLesson(int index, bool showBrief) {
    if (OnlineUnfinished(app.Match().Online().Get())) {
        StartRanked();
        return;
    }
    auto* training = app.Match().Training().Get();
    if (!training) return;
    app.Match().Bind(training);
    training->StartLesson(index);
    nav.ShowGame();
    if (showBrief) nav.ShowLessonBrief();
}

void GameStart::StartRanked() {
    const bool linked = app.Services().Api() && app.Services().Api()->IsLinked();
    switch (game_start::DecideRankedStart(linked, OnlineUnfinished(app.Match().Online().Get()),
                                          app.Home().Queue().Active(), queue->queuePanel.Get())) {
        case game_start::RankedStart::EmailSignIn:
            nav.ShowEmailLogin();
            return;
        case game_start::RankedStart::OpenOnlineMatch:
            app.Match().BindOnline();
            nav.ShowGame();
            return;
        case game_start::RankedStart::StartQueue:
            queue->queueAdmitted = false;
            queue->queueStarted = app.Services().Clock()
                                      ? static_cast<float>(app.Services().Clock()->RealtimeSinceStartup())
                                      : 0;
            queue->ShowQueuePanel();
            app.Services().StartRoutine(queue->QueueForMatch(app.Home().Queue().Start()));
            return;
        case game_start::RankedStart::ShowQueueAgain:
            queue->ShowQueuePanel();
            return;
        case game_start::RankedStart::Nothing:
            return;
    }
}

void GameStart::StartTraining() {
    if (!OnlineUnfinished(app.Match().Online().Get())) {
        BuildOfflineSetup(UiText{});
        return;
    }
    app.Panel().OpenGamePanel(L::T("shell.online_active"), L::T("shell.offline_clock_warning"), false, false);
    if (Node* open = app.Panel().Open()) open->SetName("Online clock warning");
    app.Panel().GamePanelAction(
        "Return", L::T("section.return_action"), [this] { StartRanked(); }, true, 0);
    app.Panel().GamePanelAction(
        "Continue offline", L::T("common.continue"), [this] { BuildOfflineSetup(UiText{}); }, false, 0);
    app.Panel().FinishGamePanel(0);
}

void GameStart::BuildOfflineSetup(const UiText& feedback) {
    if (app.Frame().CurrentScreen() != ScreenId::Home) home->ShowHomeScreen();
    const bool hotseat = app.Home().Offline().Hotseat();
    Node& content = app.Panel().OpenGamePanel(hotseat ? L::T("home.two_players") : L::T("section.computer"),
                                              hotseat ? L::T("home.on_device") : L::T("setup.choose_a_level"),
                                              false, false);
    if (Node* open = app.Panel().Open()) open->SetName("Offline setup");
    float y = 0;
    if (!feedback.IsNone()) {
        auto& label = app.Panel().GamePanelText(content, "Offline feedback", feedback, 0, 48, 16, false);
        const float height = app.Panel().LearningHeight(label, feedback, 48, 12);
        UiElements::Box(label.GetNode(), 0, 0, app.Panel().GamePanelWidth(), height);
        y = height + 12;
    }
    if (!hotseat) {
        const BotDifficulty levels[3] = {BotDifficulty::Beginner, BotDifficulty::Intermediate,
                                         BotDifficulty::Expert};
        const char* names[3] = {"Beginner", "Intermediate", "Expert"};
        auto discs = std::make_shared<std::array<platform::ui2d::Handle<Disc>, 3>>();
        for (int i = 0; i < 3; ++i) {
            const BotDifficulty level = levels[i];
            ListRow& row = app.Panel().GamePanelRow(
                std::string("Difficulty ") + names[i], game_start::DifficultyName(level),
                [this, level, discs] {
                    if (level == chosenDifficulty) return;
                    SaveChosenDifficulty(level);
                    for (int k = 0; k < 3; ++k)
                        if (Disc* disc = (*discs)[k].Get())
                            disc->GetNode().SetActive(k == static_cast<int>(level));
                    home->UpdateHomeActions();
                },
                y);
            if (Node* chevron = row.GetNode().Find("Visual/Chevron")) chevron->SetActive(false);
            std::vector<Glyph*> glyphs;
            row.GetNode().GetComponentsInChildren(glyphs);
            for (Glyph* glyph : glyphs)
                if (glyph->GetNode().Name() == "Chevron") glyph->GetNode().SetActive(false);
            if (auto* label = row.Label()) {
                Node& node = label->GetNode();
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
            disc.GetNode().SetActive(level == chosenDifficulty);
            (*discs)[i] = &disc;
            y += app.Panel().GamePanelTarget();
        }
    }
    app.Panel().FinishGamePanel(y);
    app.Panel().GamePanelAction(
        "Start offline", L::T("training.start"),
        [this, hotseat] { BeginTraining(chosenDifficulty, hotseat); }, true, 0);
    app.Panel().GamePanelAction(
        "Offline back", L::T("common.back"), [this] { app.Panel().CloseDialog(); }, false, 0);
}

void GameStart::BeginTraining(BotDifficulty difficulty, bool hotseat) {
    auto* training = app.Match().Training().Get();
    if (!training) return;
    const auto decision = game_start::DecideOfflineStart(training->HasGame(), training->IsLesson(),
                                                         training->HasGame() && training->IsFinished(),
                                                         training->HasSavedGame());
    if (decision == game_start::OfflineStart::StartNow) {
        training->Configure(difficulty, hotseat);
        StartNewTraining();
        return;
    }
    Node& content = app.Panel().OpenGamePanel(L::T("shell.new_game_title"), UiText{}, false, false);
    if (Node* open = app.Panel().Open()) open->SetName("Replace offline save");
    app.Panel().GamePanelText(content, "Replace explanation", L::T("shell.replace_save"), 0, 140, 18, false);
    app.Panel().FinishGamePanel(140);
    app.Panel().GamePanelAction(
        "Keep offline save", L::T("common.continue"), [this] { ResumeTraining(); }, true, 0);
    app.Panel().GamePanelAction(
        "Replace offline save", L::T("section.new_game"),
        [this, difficulty, hotseat] {
            if (auto* t = app.Match().Training().Get()) t->Configure(difficulty, hotseat);
            StartNewTraining();
        },
        false, 0);
}

void GameStart::StartNewTraining() {
    auto* training = app.Match().Training().Get();
    if (!training) return;
    app.Frame().NewScreen(ScreenId::Starting);
    app.Match().Bind(training);
    training->StartNew();
    nav.ShowGame();
}

void GameStart::ResumeTraining() {
    auto* training = app.Match().Training().Get();
    if (!training) return;
    if ((!training->HasGame() || training->IsLesson()) && !training->TryResume()) {
        BuildOfflineSetup(L::T("shell.save_unreadable"));
        return;
    }
    app.Match().Bind(training);
    nav.ShowGame();
}

}  // namespace velmo
