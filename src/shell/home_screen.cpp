// The "Home" screen on the app object: building it over the board, its texts, the preview of the
// current game, the primary action and the panel for games with a friend.
#include "board/board_view.h"
#include "localisation/l.h"
#include "platform/ui2d/node.h"
#include "services/velmo_api_client.h"
#include "sessions/local_match_controller.h"
#include "sessions/online_match_controller.h"
#include "shell/game_start_rules.h"
#include "shell/home_screen_layout.h"
#include "shell/velmo_app.h"
#include "ui/game_preferences.h"
#include "ui/localized_text_label.h"
#include "ui/ui_elements.h"
#include "ui/ui_screen_root.h"

namespace velmo {

using platform::ui2d::Node;

namespace {

// Null counts as no match, so callers pass the handle's pointer unchecked. A true result also
// proves the pointer is set, which RefreshHomePreview relies on when it reads the session.
bool OnlineUnfinished(const OnlineMatchController* online) {
    return online && online->HasMatch() && !online->IsFinished();
}

// The game in memory wins over the one on disk. The result is empty without a controller or when
// neither exists.
std::optional<LocalGameSummary> OfflineSummary(const LocalMatchController* training) {
    if (!training) return std::nullopt;
    auto summary = training->CurrentGameSummary();
    return summary ? summary : training->SavedGameSummary();
}

}  // namespace

UiText VelmoApp::DifficultyName(BotDifficulty difficulty) {
    return game_start::DifficultyName(difficulty);
}

UiText VelmoApp::HomeSaveCaption(const LocalGameSummary& saved) {
    return game_start::HomeSaveCaption(saved);
}

// With no session, or a session without a state, the missing facts keep their defaults and the
// caption rules decide from those.
UiText VelmoApp::OnlineSaveCaption() const {
    const auto* session = online.Get();
    game_start::OnlineCaptionFacts facts;
    if (session) {
        facts.Ranked = session->IsRanked();
        facts.HasState = session->State() != nullptr;
        facts.NeedsAttention = session->NeedsAttention();
        facts.TurnLabel = session->TurnLabel();
        if (auto state = session->State()) {
            facts.Ply = state->Ply();
            // The side to move is compared by its enum number, so the enum's values have to stay
            // in step with the seat indices.
            facts.OwnSeatToMove = static_cast<int>(state->ToMove()) == session->OwnPlayerIndex();
        }
    }
    return game_start::OnlineSaveCaption(facts);
}

void VelmoApp::ShowHome() {
    ShowHomeScreen();
}

void VelmoApp::ShowHomeScreen() {
    // A preview is dropped before the new screen is made, so that Home is built in the saved look.
    if (previewLook || previewSkin) Nav().CancelCosmeticPreview();
    // This has to come before the layout is built and its texts composed, since both read
    // showFirstRun.
    if (showFirstRun && api && api->IsLinked()) CompleteFirstRunChoice();
    NewScreen(ScreenId::Home);
    homeSave = OfflineSummary(Training.Get());
    // Placed ahead of the root check, so the board takes Home's position even when there is no
    // root to build on.
    RefreshHomePreview();
    Node* root = screenRoot.Get();
    if (auto* screen = currentScreenRoot.Get()) root = &screen->Rect();
    if (!root) return;
    // The third argument is true only until the first Home has been built, which is why
    // homeHasAppeared is set after this call and not before.
    auto& layout =
        HomeScreenLayout::Build(root, Board.Get(), !homeHasAppeared, showFirstRun, platform.Device);
    homeView = platform::ui2d::Handle<HomeScreenLayout>(&layout);
    if (Board) Board->AttachOverlay(*root, true);
    homeHasAppeared = true;

    // The handlers capture only the app and read flags such as showFirstRun when the button is
    // pressed, not when Home was built.
    layout.MainRequested.Subscribe([this] { HomeMainAction(); });
    layout.RankedRequested.Subscribe([this] { StartRanked(); });
    // This button and the hotseat one both end in StartTraining without arguments; chosenHotseat
    // is what tells them apart, so it is set first.
    layout.ComputerRequested.Subscribe([this] {
        chosenHotseat = false;
        StartTraining();
    });
    layout.HotseatRequested.Subscribe([this] {
        chosenHotseat = true;
        StartTraining();
    });
    layout.FriendRequested.Subscribe([this] { ShowHomeFriendEntry(); });
    layout.LearnRequested.Subscribe([this] {
        if (showFirstRun)
            BeginFirstRunLessons();
        else
            Nav().ShowTrainingLibrary();
    });
    layout.QuickStartRequested.Subscribe([this] { StartFirstRunComputer(); });
    layout.CollectionRequested.Subscribe([this] { Nav().ShowCollectionScreen(false, false); });
    layout.ProfileRequested.Subscribe([this] { Nav().ShowProfile(); });
    layout.SettingsRequested.Subscribe([this] { Nav().ShowSettings(); });
    // Needs homeView to be set already, because without a layout this call returns at once.
    UpdateHomeActions();
    Nav().ShowMatchNotRestoredWhenFree();
    // The screen first shows the account as already known, then the backend's answer. Raising the
    // counter makes a refresh from an earlier visit stale.
    if (api && api->Account()) StartRoutine(RefreshHomeAccount(++homeAccountRefresh));
}

// Sends the request, waits frame by frame for the answer and applies it only if the same visit to
// Home and the same account still hold.
platform::Routine VelmoApp::RefreshHomeAccount(int refresh) {
    // The rating and name on Home are the backend's own, read again each time Home opens (a ranked
    // game played since the sign-in changed them).
    VelmoApiClient* client = api.Get();
    if (!client || !client->Account()) co_return;
    // Kept as a copy, because the account may be replaced while the coroutine waits.
    const std::string owner = client->Account()->id.value_or("");
    // Looks the client up again on each call instead of trusting the pointer from before the wait.
    // If Home opens twice, as refreshes 3 and 4, the run holding 3 fails here and leaves the
    // screen to the other.
    auto current = [this, refresh, owner] {
        const VelmoApiClient* c = api.Get();
        return refresh == homeAccountRefresh && CurrentScreen == ScreenId::Home && c && c->Account() &&
               c->Account()->id.value_or("") == owner;
    };
    // The callback shares ownership of both values and touches nothing else of the coroutine, so
    // an answer that comes after the coroutine has gone still writes to live memory.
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
    // Checked once more because frames have passed since the request. An empty reply is a failed
    // request, and the texts on show then stay.
    if (!current() || !*reply) co_return;
    Nav().SyncAccount(**reply);
    UpdateHomeActions();
}

// Does nothing unless Home is the current screen and its layout exists, so callers need not check.
// It also renews homeSave, which HomeMainAction later reads to choose its action.
void VelmoApp::UpdateHomeActions() {
    auto* layout = homeView.Get();
    if (CurrentScreen != ScreenId::Home || !layout) return;
    homeSave = OfflineSummary(Training.Get());
    game_start::HomeFacts facts;
    facts.FirstRun = showFirstRun;
    facts.OnlineUnfinished = OnlineUnfinished(online.Get());
    if (facts.OnlineUnfinished) facts.OnlineCaption = OnlineSaveCaption();
    facts.Save = homeSave;
    facts.ChosenDifficulty = chosenDifficulty;
    // Without an account these facts keep their defaults, and the text rules treat the player as
    // having none.
    if (api && api->Account()) {
        const auto& account = *api->Account();
        facts.HasAccount = true;
        facts.Linked = account.linked;
        facts.Rating = account.rating;
        facts.DisplayName = account.displayName.value_or("");
    }
    const auto texts = game_start::ComposeHomeTexts(facts);
    layout->SetState(texts.Main, texts.Caption, texts.RankedDetail, texts.Difficulty, texts.PlayerName,
                     texts.PlayerStatus);
    // The board is renewed together with the texts, so that the caption and the position describe
    // the same game.
    RefreshHomePreview();
}

// Picks one source in order: the unfinished online match, the saved offline game when none is live
// or the live one is finished, then the live offline game. With no source the board shows the
// initial position.
void VelmoApp::RefreshHomePreview() {
    auto* board = Board.Get();
    if (!board) return;
    auto* session = online.Get();
    auto* training = Training.Get();
    const bool onlineUnfinished = OnlineUnfinished(session);
    BoardSnapshotPtr source;
    BoardSnapshot saved;
    if (onlineUnfinished) {
        source = session->Snapshot();
    } else if (training && (!training->HasGame() || training->IsFinished())) {
        if (training->TryGetSavedPreview(saved)) source = std::make_shared<const BoardSnapshot>(saved);
    } else if (training) {
        source = training->Snapshot();
    }
    // Offline games have no own seat, so -1 falls back to seat 0 for the perspective.
    const int own = onlineUnfinished ? session->OwnPlayerIndex() : -1;
    board->SetPerspective(own >= 0 ? own : 0, GamePreferences::HomeBottom());
    // Only the position: nothing to select, play or animate.
    auto preview = std::make_shared<BoardSnapshot>(BoardSnapshot::Initial());
    // Only these fields are copied; the others keep the values of the initial snapshot, which is
    // what leaves the preview without choices or moves.
    if (source) {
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

// Decides from the same facts as the button's text. A completed save counts as no save, so the
// button then starts something new instead of resuming.
void VelmoApp::HomeMainAction() {
    auto* training = Training.Get();
    const bool offlineUnfinished = homeSave && !homeSave->IsCompleted;
    (void)training;
    switch (game_start::DecideHomeMain(showFirstRun, OnlineUnfinished(online.Get()), offlineUnfinished,
                                       api && api->IsLinked())) {
        case game_start::HomeMain::FirstRunLessons:
            BeginFirstRunLessons();
            return;
        case game_start::HomeMain::ResumeOffline:
            ResumeTraining();
            return;
        case game_start::HomeMain::NewComputerGame:
            // Clears a hotseat choice left from an earlier setup, since this branch starts a game
            // against the computer.
            chosenHotseat = false;
            BeginTraining(chosenDifficulty, false);
            return;
        case game_start::HomeMain::Ranked:
            StartRanked();
            return;
    }
}

// Opens the panel, adds its rows from top to bottom while summing their height, then closes the
// layout with that sum.
void VelmoApp::ShowHomeFriendEntry() {
    Node& content =
        OpenGamePanel(L::T("history.friend_game"), L::T("home.with_an_invitation_code"), false, false);
    if (Node* open = dialog.Get()) open->SetName("Home friend");
    const float T = GamePanelTarget();
    GamePanelRow(
        "Create invite", L::T("friends.create_invite"),
        [this] {
            // The sign-in is tested at the press, so one completed while the panel is open counts.
            // Otherwise the login opens first and carries the invitation on as its next step.
            if (api && api->IsLinked())
                Nav().CreateInvite(std::nullopt);
            else
                Nav().ShowEmailLogin([this] { Nav().CreateInvite(std::nullopt); });
        },
        0);
    // The last argument is the row's offset: one row height, directly below the first row at 0.
    GamePanelRow(
        "Enter invite", L::T("home.enter_code"),
        [this] {
            if (api && api->IsLinked())
                Nav().JoinInviteDialog();
            else
                Nav().ShowEmailLogin([this] { Nav().JoinInviteDialog(); });
        },
        T);
    float height = 2 * T;
    // The hint begins 12 below the two rows and is 88 high, which gives the 100 added. With T at
    // 60 it runs from 132 to 220, and the panel height is 120 + 100 = 220.
    if (!(api && api->IsLinked())) {
        auto& hint = GamePanelText(content, "Friend sign in hint", L::T("home.friend_signin"), 2 * T + 12, 88,
                                   16, false);
        (void)hint;
        height += 100;
    }
    FinishGamePanel(height);
    GamePanelAction(
        "Friend back", L::T("common.back"), [this] { CloseDialog(); }, false, 0);
}

// Only switches the node off. The layout and its subscriptions stay, so ShowHomeView can bring it
// back without a rebuild.
void VelmoApp::HideHomeView() {
    if (auto* layout = homeView.Get()) layout->GetNode().SetActive(false);
}

void VelmoApp::ShowHomeView() {
    if (auto* layout = homeView.Get()) layout->GetNode().SetActive(true);
}

}  // namespace velmo
