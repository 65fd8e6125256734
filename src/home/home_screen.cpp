// The "Home" screen: building it over the board, its texts, the preview of the current game, the
// primary action and the panel for games with a friend.
#include "home/home_screen.h"

#include "board/board_view.h"
#include "home/game_start.h"
#include "home/home_screen_layout.h"
#include "home/rules/game_start_rules.h"
#include "localisation/l.h"
#include "platform/ui2d/node.h"
#include "services/velmo_api_client.h"
#include "sessions/local_match_controller.h"
#include "sessions/online_match_controller.h"
#include "shell/account_operations.h"
#include "shell/game_panel.h"
#include "shell/home_state.h"
#include "shell/look_keeper.h"
#include "shell/look_operations.h"
#include "shell/match_host.h"
#include "shell/navigator.h"
#include "shell/screen_frame.h"
#include "shell/shell_services.h"
#include "ui/game_preferences.h"
#include "ui/localized_text_label.h"
#include "ui/ui_elements.h"
#include "ui/ui_screen_root.h"

namespace velmo {

using platform::ui2d::Node;

namespace {

// A missing controller, a controller without a match and a finished match all answer false, so
// callers can pass the raw pointer. After a true answer the session pointer is known to be
// non-null, which RefreshHomePreview relies on.
bool OnlineUnfinished(const OnlineMatchController* online) {
    return online && online->HasMatch() && !online->IsFinished();
}

// The game in progress comes before the saved one. The result is empty when there is no
// controller, or when neither kind of summary exists.
std::optional<LocalGameSummary> OfflineSummary(const LocalMatchController* training) {
    if (!training) return std::nullopt;
    auto summary = training->CurrentGameSummary();
    return summary ? summary : training->SavedGameSummary();
}

// Collects plain facts from the session and leaves the wording to the start rules. With no session
// the facts keep their defaults, and without a state the ply and the turn are left unset too.
UiText OnlineSaveCaption(const OnlineMatchController* session) {
    game_start::OnlineCaptionFacts facts;
    if (session) {
        facts.Ranked = session->IsRanked();
        facts.HasState = session->State() != nullptr;
        facts.NeedsAttention = session->NeedsAttention();
        facts.TurnLabel = session->TurnLabel();
        if (auto state = session->State()) {
            facts.Ply = state->Ply();
            // The side to move and the own seat are different types, so they are compared as seat
            // numbers: with ToMove() at 1 and OwnPlayerIndex() at 1, it is the player's turn.
            facts.OwnSeatToMove = static_cast<int>(state->ToMove()) == session->OwnPlayerIndex();
        }
    }
    return game_start::OnlineSaveCaption(facts);
}

}  // namespace

HomeScreen::HomeScreen(ScreenContext context, LookOperations& look, AccountOperations& accountRecord)
    : services(context.Services),
      screenFrame(context.Frame),
      homeState(context.Home),
      matchHost(context.Match),
      lookKeeper(context.Looks),
      gamePanel(context.Panel),
      nav(context.Nav),
      look(look),
      accountRecord(accountRecord) {}

// Must run before Home is shown or any of its actions fires, because start is null until then and
// is used without a check. The object is not owned and has to outlive this screen.
void HomeScreen::Connect(GameStart& start) {
    this->start = &start;
}

void HomeScreen::ShowHomeScreen() {
    if (lookKeeper.Previewing()) look.CancelCosmeticPreview();
    // Runs before showFirstRun is handed to the layout below, so that a linked account's choice is
    // already settled when the layout picks its first-run or regular form.
    if (start->showFirstRun && services.Api() && services.Api()->IsLinked()) start->CompleteFirstRunChoice();
    // The screen has to be current before UpdateHomeActions runs further down, since that method
    // returns at once on any screen but Home.
    screenFrame.NewScreen(ScreenId::Home);
    homeSave = OfflineSummary(matchHost.Training().Get());
    RefreshHomePreview();
    Node* root = screenFrame.ScreenRoot().Get();
    // The current screen's own root is preferred, with the frame's root as the fallback. With
    // neither, nothing is built and homeHasAppeared stays as it was, so the first appearance is
    // still to come.
    if (auto* screen = screenFrame.CurrentScreenRoot().Get()) root = &screen->Rect();
    if (!root) return;
    auto& layout = HomeScreenLayout::Build(root, services.Board().Get(), !homeHasAppeared,
                                           start->showFirstRun, services.Device());
    homeView = platform::ui2d::Handle<HomeScreenLayout>(&layout);
    if (services.Board()) services.Board()->AttachOverlay(*root, true);
    homeHasAppeared = true;

    // The handlers capture this, so HomeScreen must live at least as long as the layout that
    // raises these events.
    layout.MainRequested.Subscribe([this] { HomeMainAction(); });
    layout.RankedRequested.Subscribe([this] { start->StartRanked(); });
    layout.ComputerRequested.Subscribe([this] {
        homeState.Offline().ChooseComputer();
        start->StartTraining();
    });
    layout.HotseatRequested.Subscribe([this] {
        homeState.Offline().ChooseHotseat();
        start->StartTraining();
    });
    layout.FriendRequested.Subscribe([this] { ShowHomeFriendEntry(); });
    layout.LearnRequested.Subscribe([this] {
        if (start->showFirstRun)
            start->BeginFirstRunLessons();
        else
            nav.ShowTrainingLibrary();
    });
    layout.QuickStartRequested.Subscribe([this] { start->StartFirstRunComputer(); });
    layout.CollectionRequested.Subscribe([this] { nav.ShowCollectionScreen(false, false); });
    layout.ProfileRequested.Subscribe([this] { nav.ShowProfile(); });
    layout.SettingsRequested.Subscribe([this] { nav.ShowSettings(); });
    // Comes after homeView is set, because the texts are written through that handle; until this
    // call the regular primary action is blank.
    UpdateHomeActions();
    nav.ShowMatchNotRestoredWhenFree();
    if (services.Api() && services.Api()->Account())
        services.StartRoutine(RefreshHomeAccount(++homeAccountRefresh));
}

platform::Routine HomeScreen::RefreshHomeAccount(int refresh) {
    // The rating and name on Home are the backend's own, read again each time Home opens (a ranked
    // game played since the sign-in changed them).
    VelmoApiClient* client = services.Api().Get();
    // Nothing is asked of the backend without an account; Home keeps the texts it already shows.
    if (!client || !client->Account()) co_return;
    const std::string owner = client->Account()->id.value_or("");
    // Tells whether a reply still matters: no newer opening of Home, Home still showing, and the
    // same account signed in. If Home opens twice, the first routine holds 1 while the counter is
    // 2, so its reply is dropped.
    auto current = [this, refresh, owner] {
        const VelmoApiClient* c = services.Api().Get();
        return refresh == homeAccountRefresh && screenFrame.CurrentScreen() == ScreenId::Home && c &&
               c->Account() && c->Account()->id.value_or("") == owner;
    };
    // The result and the flag are shared with the callback, so they remain valid for whichever of
    // the routine and the callback finishes last.
    auto reply = std::make_shared<std::optional<ApiAccount>>();
    auto done = std::make_shared<bool>(false);
    client->Send<ApiAccount>(
        "GET", "/me", std::nullopt,
        [reply, done](std::optional<ApiAccount> value, ApiErrorText) {
            *reply = std::move(value);
            *done = true;
        },
        true, current);
    while (!*done) co_await platform::NextFrame{};
    // Frames have passed since the request was sent, so the check is made again before the record
    // is touched. An empty reply leaves the account and the texts as they are.
    if (!current() || !*reply) co_return;
    accountRecord.SyncAccount(**reply);
    UpdateHomeActions();
}

void HomeScreen::UpdateHomeActions() {
    auto* layout = homeView.Get();
    if (screenFrame.CurrentScreen() != ScreenId::Home || !layout) return;
    // Read anew because the sessions may have moved on. HomeMainAction later decides from this
    // stored value, so the action agrees with the caption the player saw.
    homeSave = OfflineSummary(matchHost.Training().Get());
    game_start::HomeFacts facts;
    facts.FirstRun = start->showFirstRun;
    facts.OnlineUnfinished = OnlineUnfinished(matchHost.Online().Get());
    if (facts.OnlineUnfinished) facts.OnlineCaption = OnlineSaveCaption(matchHost.Online().Get());
    facts.Save = homeSave;
    facts.ChosenDifficulty = start->chosenDifficulty;
    // Without an account the account facts keep their defaults, and ComposeHomeTexts has to word
    // that case.
    if (services.Api() && services.Api()->Account()) {
        const auto& account = *services.Api()->Account();
        facts.HasAccount = true;
        facts.Linked = account.linked;
        facts.Rating = account.rating;
        facts.DisplayName = account.displayName.value_or("");
    }
    const auto texts = game_start::ComposeHomeTexts(facts);
    layout->SetState(texts.Main, texts.Caption, texts.RankedDetail, texts.Difficulty, texts.PlayerName,
                     texts.PlayerStatus);
    RefreshHomePreview();
}

// Picks one source for the board in a fixed order: the new game's start, an unfinished online
// match, the saved game when training has none running, then the running training game. With no
// source the initial position stays.
void HomeScreen::RefreshHomePreview() {
    auto* board = services.Board().Get();
    if (!board) return;
    auto* session = matchHost.Online().Get();
    auto* training = matchHost.Training().Get();
    const bool onlineUnfinished = OnlineUnfinished(session);
    // Behind the sheet that sets up a new offline game the board shows where that game begins, not
    // the position of whatever game the home screen would otherwise preview.
    const platform::ui2d::Node* sheet = gamePanel.Open();
    // The sheet is recognised by its node name, so this text must match the name given where the
    // sheet is opened.
    const bool newGameSheet = sheet && sheet->Name() == "Offline setup";
    BoardSnapshotPtr source;
    BoardSnapshot saved;
    if (newGameSheet)
        source = nullptr;
    else if (onlineUnfinished)
        source = session->Snapshot();
    else if (training && (!training->HasGame() || training->IsFinished())) {
        // A failed read leaves source empty, which shows the initial position instead of a
        // half-filled one.
        if (training->TryGetSavedPreview(saved)) source = std::make_shared<const BoardSnapshot>(saved);
    } else if (training)
        source = training->Snapshot();
    // An online match is seen from the player's own seat, so seat 1 gives perspective 1. Offline
    // games and the setup sheet yield -1, which becomes perspective 0 on the next line.
    const int own = onlineUnfinished && !newGameSheet ? session->OwnPlayerIndex() : -1;
    board->SetPerspective(own >= 0 ? own : 0, GamePreferences::HomeBottom());
    // Only the position: nothing to select, play or animate.
    auto preview = std::make_shared<BoardSnapshot>(BoardSnapshot::Initial());
    if (source) {
        // Fields not copied here keep their initial values, so a field added to the snapshot stays
        // out of the preview until it is listed.
        preview->Points = source->Points;
        preview->WhiteOff = source->WhiteOff;
        preview->BlackOff = source->BlackOff;
        preview->FirstDie = source->FirstDie;
        preview->SecondDie = source->SecondDie;
        preview->DieStates = source->DieStates;
        preview->CurrentPlayerIndex = source->CurrentPlayerIndex;
    }
    board->SetSnapshot(preview);
}

void HomeScreen::HomeMainAction() {
    auto* training = matchHost.Training().Get();
    // A completed save cannot be continued, so it counts as no game at all.
    const bool offlineUnfinished = homeSave && !homeSave->IsCompleted;
    (void)training;
    switch (game_start::DecideHomeMain(start->showFirstRun, OnlineUnfinished(matchHost.Online().Get()),
                                       offlineUnfinished, services.Api() && services.Api()->IsLinked())) {
        case game_start::HomeMain::FirstRunLessons:
            start->BeginFirstRunLessons();
            return;
        case game_start::HomeMain::ResumeOffline:
            start->ResumeTraining();
            return;
        case game_start::HomeMain::NewComputerGame:
            // The opponent is chosen before the game begins, since an earlier two-player choice
            // may still be held in the offline state.
            homeState.Offline().ChooseComputer();
            start->BeginTraining(start->chosenDifficulty, false);
            return;
        case game_start::HomeMain::Ranked:
            start->StartRanked();
            return;
    }
}

void HomeScreen::ShowHomeFriendEntry() {
    Node& content = gamePanel.OpenGamePanel(L::T("history.friend_game"), L::T("home.with_an_invitation_code"),
                                            false, false);
    if (Node* open = gamePanel.Open()) open->SetName("Home friend");
    const float T = gamePanel.GamePanelTarget();
    gamePanel.GamePanelRow(
        "Create invite", L::T("friends.create_invite"),
        [this] {
            // The link is checked when the row is tapped, not when the panel opens. Without one,
            // the sign-in gets the invitation as its follow-up, so the player need not find this
            // row again.
            if (services.Api() && services.Api()->IsLinked())
                nav.CreateInvite(std::nullopt);
            else
                nav.ShowEmailLogin([this] { nav.CreateInvite(std::nullopt); });
        },
        0);
    gamePanel.GamePanelRow(
        "Enter invite", L::T("home.enter_code"),
        [this] {
            if (services.Api() && services.Api()->IsLinked())
                nav.JoinInviteDialog();
            else
                nav.ShowEmailLogin([this] { nav.JoinInviteDialog(); });
        },
        T);
    // Starts with the two rows. The hint adds 100, its offset of 12 and its 88 together, so a
    // target of 60 gives 120 without the hint and 220 with it.
    float height = 2 * T;
    if (!(services.Api() && services.Api()->IsLinked())) {
        auto& hint = gamePanel.GamePanelText(content, "Friend sign in hint", L::T("home.friend_signin"),
                                             2 * T + 12, 88, 16, false);
        (void)hint;
        height += 100;
    }
    gamePanel.FinishGamePanel(height);
    gamePanel.GamePanelAction(
        "Friend back", L::T("common.back"), [this] { gamePanel.CloseDialog(); }, false, 0);
}

void HomeScreen::HideHomeView() {
    // The layout is switched off, not destroyed, so its texts and geometry are still there when
    // ShowHomeView turns it on.
    if (auto* layout = homeView.Get()) layout->GetNode().SetActive(false);
}

void HomeScreen::ShowHomeView() {
    if (auto* layout = homeView.Get()) layout->GetNode().SetActive(true);
}

void HomeScreen::PanelOpening() {
    if (screenFrame.CurrentScreen() == ScreenId::Home && homeView) {
        HideHomeView();
        if (services.Board()) services.Board()->SetHomePanelView(true);
    }
}

void HomeScreen::PanelClosed() {
    if (screenFrame.CurrentScreen() == ScreenId::Home && homeView) {
        // The texts and the preview are brought up to date while the layout is still hidden, so no
        // outdated caption appears when it returns.
        UpdateHomeActions();
        if (services.Board()) services.Board()->SetHomePanelView(false);
        ShowHomeView();
    }
}

}  // namespace velmo
