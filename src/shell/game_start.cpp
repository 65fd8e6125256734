// How a game starts: the first-run offer and its introductory lessons, the chosen computer level,
// the offline setup sheet, the protection of an unfinished offline save, resuming it, lessons, and
// the way a ranked request goes (online match, e-mail sign-in or the queue).
#include <algorithm>

#include "common/errors.h"
#include "common/preference_store.h"
#include "localisation/l.h"
#include "platform/core/clock.h"
#include "platform/ui2d/node.h"
#include "rules/training_lessons.h"
#include "services/play_diagnostics.h"
#include "services/velmo_api_client.h"
#include "sessions/local_match_controller.h"
#include "sessions/online_match_controller.h"
#include "shell/game_start_rules.h"
#include "shell/velmo_app.h"
#include "ui/glyph.h"
#include "ui/list_row.h"
#include "ui/localized_text_label.h"
#include "ui/shape_graphics.h"
#include "ui/ui_elements.h"

namespace velmo {

using platform::ui2d::Node;

namespace {

// No controller and no match both count as not unfinished, so callers can pass the handle's
// pointer unchecked.
bool OnlineUnfinished(const OnlineMatchController* online) {
    return online && online->HasMatch() && !online->IsFinished();
}

}  // namespace

void VelmoApp::InitializeFirstRun() {
    // Without a preference store the flag stays false, so a later call can still do the work once
    // a store exists.
    if (firstRunInitialized || !platform.Preferences) return;
    firstRunInitialized = true;
    game_start::FirstRunFacts facts;
    if (auto* training = Training.Get()) {
        facts.OfflineGame = training->CurrentGameSummary();
        // The game in memory takes precedence; the saved one is asked for only when there is none.
        if (!facts.OfflineGame) facts.OfflineGame = training->SavedGameSummary();
    }
    facts.SignedIn = api && api->Account().has_value();
    // One lesson not yet completed is enough to make this false.
    facts.IntroLessonsCompleted = std::all_of(
        FirstRunLessonIds.begin(), FirstRunLessonIds.end(),
        [&](const char* id) { return LocalMatchController::IsLessonCompleted(*platform.Preferences, id); });
    // The rules work from the store and the gathered facts alone; their answer is then copied into
    // the members that the other methods read.
    const auto state = game_start::InitializeFirstRun(*platform.Preferences, facts);
    chosenDifficulty = state.ChosenDifficulty;
    firstRunLessonsActive = state.LessonsActive;
    showFirstRun = state.ShowFirstRun;
}

void VelmoApp::CompleteFirstRunChoice() {
    // Cleared before the store is checked, so the offer goes away for this session even when the
    // choice cannot be saved.
    showFirstRun = false;
    if (!platform.Preferences) return;
    platform.Preferences->SetInt(FirstRunChoiceKey, 1);
    platform.Preferences->Save();
}

void VelmoApp::BeginFirstRunLessons() {
    if (diagnostics) diagnostics->Observe("intro_started");
    // Set before StartLesson, because AddFirstRunLessonCompletionActions offers the next lesson
    // only while this flag is on. The stored key lasts until EndFirstRunLessons deletes it.
    firstRunLessonsActive = true;
    if (platform.Preferences) {
        platform.Preferences->SetInt(FirstRunLessonsKey, 1);
        platform.Preferences->Save();
    }
    CompleteFirstRunChoice();
    // Starts with the first lesson not yet completed: with the first one done, the second. If all
    // are completed, or there is no store, the series begins again at the first.
    std::string id = FirstRunLessonIds[0];
    if (platform.Preferences)
        for (const char* candidate : FirstRunLessonIds)
            if (!LocalMatchController::IsLessonCompleted(*platform.Preferences, candidate)) {
                id = candidate;
                break;
            }
    StartLesson(FirstRunLessonIndex(id), true);
}

// The result is a position in the full lesson list, which StartLesson expects, and not in the
// first-run list. A missing id throws, so that no wrong lesson is started.
int VelmoApp::FirstRunLessonIndex(const std::string& id) {
    const auto& lessons = TrainingLessons::All();
    for (std::size_t i = 0; i < lessons.size(); ++i)
        if (lessons[i].Id() == id) return static_cast<int>(i);
    throw InvalidOperationError("The first-run lesson is missing: " + id);
}

// Ends only the guided series. The records of completed lessons and the answered offer stay in the
// store.
void VelmoApp::EndFirstRunLessons() {
    firstRunLessonsActive = false;
    if (!platform.Preferences) return;
    platform.Preferences->DeleteKey(FirstRunLessonsKey);
    platform.Preferences->Save();
}

// The first-run state is closed and the level saved before BeginTraining, because that call may
// ask about an existing save instead of starting a game.
void VelmoApp::StartFirstRunComputer() {
    EndFirstRunLessons();
    CompleteFirstRunChoice();
    chosenHotseat = false;
    SaveChosenDifficulty(BotDifficulty::Beginner);
    BeginTraining(BotDifficulty::Beginner, false);
}

// Answers false, with nothing added to the panel, when the current lesson is not part of an active
// first-run series; true means that the panel has its actions.
bool VelmoApp::AddFirstRunLessonCompletionActions() {
    auto* training = Training.Get();
    if (!firstRunLessonsActive || !training || !training->CurrentLesson()) return false;
    const std::string current = training->CurrentLesson()->Id();
    const auto found = std::find(FirstRunLessonIds.begin(), FirstRunLessonIds.end(), current);
    if (found == FirstRunLessonIds.end()) return false;
    const auto position = static_cast<std::size_t>(found - FirstRunLessonIds.begin());
    // In a series of three, position 1 still has a next lesson since 2 < 3, while position 2 falls
    // through to the ending below.
    if (position + 1 < FirstRunLessonIds.size()) {
        const std::string next = FirstRunLessonIds[position + 1];
        GamePanelAction(
            "Next lesson", L::T("history.next"),
            [this, next] { StartLesson(FirstRunLessonIndex(next), true); }, true, 0);
        GamePanelAction(
            "Repeat lesson", L::T("training.repeat"),
            [this] {
                // The controller is looked up again when pressed, since it may be gone by then.
                if (auto* t = Training.Get()) StartLesson(t->LessonIndex(), true);
            },
            false, 0);
        GamePanelAction(
            "Completed lesson list", L::T("play.all_lessons"),
            [this] {
                EndFirstRunLessons();
                Nav().ShowTrainingLibrary();
            },
            false, 1);
        return true;
    }
    if (diagnostics) diagnostics->Observe("intro_completed");
    if (Node* content = gamePanelContent.Get()) {
        // The new text goes below what the panel already holds, so the content's present height is
        // the starting point.
        float bottom = content->SizeDelta().y;
        const UiText text = L::T("onboarding.next_computer");
        auto& label = GamePanelText(*content, "First run next game", text, bottom + 20, 56, 18, false);
        const float height = LearningHeight(label, text, 56, 12);
        // The label is created 56 high, then boxed at its measured height. With content of 300 and
        // a measured 70, the box starts at 320 and the panel's content becomes 390 high.
        UiElements::Box(label.GetNode(), 0, bottom + 20, GamePanelWidth(), height);
        FinishGamePanel(bottom + 20 + height);
    }
    GamePanelAction(
        "First run play computer", L::T("training.play"), [this] { StartFirstRunComputer(); }, true, 0);
    GamePanelAction(
        "First run home", L::T("onboarding.home"),
        [this] {
            // The series ends before home is shown, so home is not built while the lessons still
            // count as active.
            EndFirstRunLessons();
            ShowHome();
        },
        false, 0);
    return true;
}

void VelmoApp::SaveChosenDifficulty(BotDifficulty difficulty) {
    const int value = static_cast<int>(difficulty);
    // Checked before anything is assigned, so a value outside the range leaves both the member and
    // the store as they were.
    if (value < 0 || value > 2) throw ArgumentOutOfRangeError("difficulty", "A computer level is 0, 1 or 2.");
    // Kept in memory even without a store, so the choice still holds for this session.
    chosenDifficulty = difficulty;
    if (!platform.Preferences) return;
    platform.Preferences->SetInt(ChosenDifficultyKey, value);
    platform.Preferences->Save();
}

void VelmoApp::StartLesson(int index, bool showBrief) {
    // An unfinished online match comes first: the request passes to StartRanked and the lesson is
    // not started.
    if (OnlineUnfinished(online.Get())) {
        StartRanked();
        return;
    }
    auto* training = Training.Get();
    if (!training) return;
    // The active match and the lesson are set before the game screen opens. The brief comes last,
    // as it belongs on top of that screen.
    activeMatch = training;
    training->StartLesson(index);
    Nav().ShowGame();
    if (showBrief) Nav().ShowLessonBrief();
}

void VelmoApp::StartRanked() {
    const bool linked = api && api->IsLinked();
    // The choice is made by a rule from four facts: linked account, unfinished match, active queue
    // and visible queue panel. The cases below only carry it out.
    switch (game_start::DecideRankedStart(linked, OnlineUnfinished(online.Get()), queueActive,
                                          queuePanel.Get())) {
        case game_start::RankedStart::EmailSignIn:
            Nav().ShowEmailLogin();
            return;
        case game_start::RankedStart::OpenOnlineMatch:
            activeMatch = online.Get();
            Nav().ShowGame();
            return;
        case game_start::RankedStart::StartQueue:
            queueAdmitted = false;
            // The start time of this wait, or 0 when the platform has no clock.
            queueStarted = platform.Clock ? static_cast<float>(platform.Clock->RealtimeSinceStartup()) : 0;
            ShowQueuePanel();
            queueActive = true;
            // The raised number goes to the routine, so this wait can be told from earlier ones.
            // The queue is marked active first, so the routine already finds it so.
            StartRoutine(QueueForMatch(++queueGeneration));
            return;
        case game_start::RankedStart::ShowQueueAgain:
            // Only the panel returns; the running wait keeps its start time and number.
            ShowQueuePanel();
            return;
        case game_start::RankedStart::Nothing:
            return;
    }
}

void VelmoApp::StartTraining() {
    // With no online match in progress the setup opens directly. Otherwise the player first
    // chooses between going back to that match and continuing offline, and the main action is
    // going back.
    if (!OnlineUnfinished(online.Get())) {
        BuildOfflineSetup(UiText{});
        return;
    }
    OpenGamePanel(L::T("shell.online_active"), L::T("shell.offline_clock_warning"), false, false);
    if (Node* open = dialog.Get()) open->SetName("Online clock warning");
    GamePanelAction(
        "Return", L::T("section.return_action"), [this] { StartRanked(); }, true, 0);
    GamePanelAction(
        "Continue offline", L::T("common.continue"), [this] { BuildOfflineSetup(UiText{}); }, false, 0);
    FinishGamePanel(0);
}

void VelmoApp::PlaceOfflineLevelMark(Node& mark, float size) {
    // Anchored to the middle of the row's right edge with the centre 16 in, so marks of different
    // sizes share one centre. The ring of 22 covers 5 to 27 from the edge and the disc of 10
    // covers 11 to 21.
    mark.SetAnchors({1, 0.5f}, {1, 0.5f});
    mark.SetPivot({0.5f, 0.5f});
    mark.SetAnchoredPosition({-16, 0});
    mark.SetSizeDelta({size, size});
}

void VelmoApp::BuildOfflineSetup(const UiText& feedback) {
    // The sheet is opened over home, so home has to be the current screen first.
    if (CurrentScreen != ScreenId::Home) ShowHome();
    // Copied so that the start action uses the mode this sheet was built for, even if the member
    // changes meanwhile.
    const bool hotseat = chosenHotseat;
    Node& content =
        OpenGamePanel(hotseat ? L::T("home.two_players") : L::T("section.computer"),
                      hotseat ? L::T("home.on_device") : L::T("setup.choose_a_level"), false, false);
    if (Node* open = dialog.Get()) open->SetName("Offline setup");
    float y = 0;
    if (!feedback.IsNone()) {
        auto& label = GamePanelText(content, "Offline feedback", feedback, 0, 48, 16, false);
        const float height = LearningHeight(label, feedback, 48, 12);
        UiElements::Box(label.GetNode(), 0, 0, GamePanelWidth(), height);
        // The rows start 12 below the measured feedback; without feedback they start at 0.
        y = height + 12;
    }
    if (!hotseat) {
        const BotDifficulty levels[3] = {BotDifficulty::Beginner, BotDifficulty::Intermediate,
                                         BotDifficulty::Expert};
        const char* names[3] = {"Beginner", "Intermediate", "Expert"};
        // Shared by the three row handlers, which outlive this method. Each handler needs all
        // three discs, yet the first is made before any disc exists, so the array is filled as the
        // loop goes on.
        auto discs = std::make_shared<std::array<platform::ui2d::Handle<Disc>, 3>>();
        for (int i = 0; i < 3; ++i) {
            const BotDifficulty level = levels[i];
            ListRow& row = GamePanelRow(
                std::string("Difficulty ") + names[i], DifficultyName(level),
                [this, level, discs] {
                    // Pressing the level already chosen saves nothing and redraws nothing.
                    if (level == chosenDifficulty) return;
                    SaveChosenDifficulty(level);
                    // Leaves one disc lit. The comparison needs the level values 0, 1 and 2 to
                    // match the order of the rows.
                    for (int k = 0; k < 3; ++k)
                        if (Disc* disc = (*discs)[k].Get())
                            disc->GetNode().SetActive(k == static_cast<int>(level));
                    UpdateHomeActions();
                },
                y);
            // These rows select a level and do not lead to another page, so the arrow is hidden,
            // both by its path and by its glyph's name.
            if (Node* chevron = row.GetNode().Find("Visual/Chevron")) chevron->SetActive(false);
            std::vector<Glyph*> glyphs;
            row.GetNode().GetComponentsInChildren(glyphs);
            for (Glyph* glyph : glyphs)
                if (glyph->GetNode().Name() == "Chevron") glyph->GetNode().SetActive(false);
            if (auto* label = row.Label()) {
                Node& node = label->GetNode();
                // The label ends 44 from the right edge, which leaves 17 clear before the ring.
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
            y += GamePanelTarget();
        }
    }
    FinishGamePanel(y);
    // The level is read when the action is pressed, so a row chosen after the sheet opened counts;
    // the two-player mode is the captured one.
    GamePanelAction(
        "Start offline", L::T("training.start"),
        [this, hotseat] { BeginTraining(chosenDifficulty, hotseat); }, true, 0);
    GamePanelAction(
        "Offline back", L::T("common.back"), [this] { CloseDialog(); }, false, 0);
}

void VelmoApp::BeginTraining(BotDifficulty difficulty, bool hotseat) {
    auto* training = Training.Get();
    if (!training) return;
    // IsFinished is asked only when a game exists, as && stops at the first false.
    const auto decision = game_start::DecideOfflineStart(training->HasGame(), training->IsLesson(),
                                                         training->HasGame() && training->IsFinished(),
                                                         training->HasSavedGame());
    if (decision == game_start::OfflineStart::StartNow) {
        // The settings go in before StartNewTraining, which starts the game without setting a
        // level or mode itself.
        training->Configure(difficulty, hotseat);
        StartNewTraining();
        return;
    }
    Node& content = OpenGamePanel(L::T("shell.new_game_title"), UiText{}, false, false);
    if (Node* open = dialog.Get()) open->SetName("Replace offline save");
    GamePanelText(content, "Replace explanation", L::T("shell.replace_save"), 0, 140, 18, false);
    FinishGamePanel(140);
    // The main action keeps the existing game, so replacing it takes a deliberate second choice.
    GamePanelAction(
        "Keep offline save", L::T("common.continue"), [this] { ResumeTraining(); }, true, 0);
    GamePanelAction(
        "Replace offline save", L::T("section.new_game"),
        [this, difficulty, hotseat] {
            // Configured only after this choice, so keeping the save leaves the existing game's
            // settings alone.
            if (auto* t = Training.Get()) t->Configure(difficulty, hotseat);
            StartNewTraining();
        },
        false, 0);
}

void VelmoApp::StartNewTraining() {
    auto* training = Training.Get();
    if (!training) return;
    // The screen moves to Starting before the new game is created, and the game screen opens only
    // once the match is in place.
    NewScreen(ScreenId::Starting);
    activeMatch = training;
    training->StartNew();
    Nav().ShowGame();
}

void VelmoApp::ResumeTraining() {
    auto* training = Training.Get();
    if (!training) return;
    // A real game still in memory is shown again without touching the save. Only with no game, or
    // with a lesson in its place, is the save loaded, and if that fails the setup sheet opens with
    // the reason.
    if ((!training->HasGame() || training->IsLesson()) && !training->TryResume()) {
        BuildOfflineSetup(L::T("shell.save_unreadable"));
        return;
    }
    activeMatch = training;
    Nav().ShowGame();
}

}  // namespace velmo
