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
#include "shell/look_keeper.h"
#include "shell/look_operations.h"
#include "shell/velmo_app.h"
#include "ui/game_preferences.h"
#include "ui/localized_text_label.h"
#include "ui/ui_elements.h"
#include "ui/ui_screen_root.h"

namespace velmo {

using platform::ui2d::Node;

namespace {

bool OnlineUnfinished(const OnlineMatchController* online) {
    return online && online->HasMatch() && !online->IsFinished();
}

std::optional<LocalGameSummary> OfflineSummary(const LocalMatchController* training) {
    if (!training) return std::nullopt;
    auto summary = training->CurrentGameSummary();
    return summary ? summary : training->SavedGameSummary();
}

UiText OnlineSaveCaption(const OnlineMatchController* session) {
    game_start::OnlineCaptionFacts facts;
    if (session) {
        facts.Ranked = session->IsRanked();
        facts.HasState = session->State() != nullptr;
        facts.NeedsAttention = session->NeedsAttention();
        facts.TurnLabel = session->TurnLabel();
        if (auto state = session->State()) {
            facts.Ply = state->Ply();
            facts.OwnSeatToMove = static_cast<int>(state->ToMove()) == session->OwnPlayerIndex();
        }
    }
    return game_start::OnlineSaveCaption(facts);
}

}  // namespace

HomeScreen::HomeScreen(ScreenContext context, LookOperations& look, AccountOperations& accountRecord)
    : app(context.App), nav(context.Nav), look(look), accountRecord(accountRecord) {}

void HomeScreen::Connect(GameStart& start) {
    this->start = &start;
}

void HomeScreen::ShowHomeScreen() {
    if (app.Looks().Previewing()) look.CancelCosmeticPreview();
    if (start->showFirstRun && app.Services().Api() && app.Services().Api()->IsLinked())
        start->CompleteFirstRunChoice();
    app.Frame().NewScreen(ScreenId::Home);
    homeSave = OfflineSummary(app.Match().Training().Get());
    RefreshHomePreview();
    Node* root = app.Frame().ScreenRoot().Get();
    if (auto* screen = app.Frame().CurrentScreenRoot().Get()) root = &screen->Rect();
    if (!root) return;
    auto& layout = HomeScreenLayout::Build(root, app.Services().Board().Get(), !homeHasAppeared,
                                           start->showFirstRun, app.Services().Device());
    homeView = platform::ui2d::Handle<HomeScreenLayout>(&layout);
    if (app.Services().Board()) app.Services().Board()->AttachOverlay(*root, true);
    homeHasAppeared = true;

    layout.MainRequested.Subscribe([this] { HomeMainAction(); });
    layout.RankedRequested.Subscribe([this] { start->StartRanked(); });
    layout.ComputerRequested.Subscribe([this] {
        app.Home().Offline().ChooseComputer();
        start->StartTraining();
    });
    layout.HotseatRequested.Subscribe([this] {
        app.Home().Offline().ChooseHotseat();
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
    UpdateHomeActions();
    nav.ShowMatchNotRestoredWhenFree();
    if (app.Services().Api() && app.Services().Api()->Account())
        app.Services().StartRoutine(RefreshHomeAccount(++homeAccountRefresh));
}

platform::Routine HomeScreen::RefreshHomeAccount(int refresh) {
    // The rating and name on Home are the backend's own, read again each time Home opens (a ranked
    // game played since the sign-in changed them).
    VelmoApiClient* client = app.Services().Api().Get();
    if (!client || !client->Account()) co_return;
    const std::string owner = client->Account()->id.value_or("");
    auto current = [this, refresh, owner] {
        const VelmoApiClient* c = app.Services().Api().Get();
        return refresh == homeAccountRefresh && app.Frame().CurrentScreen() == ScreenId::Home && c &&
               c->Account() && c->Account()->id.value_or("") == owner;
    };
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
    if (!current() || !*reply) co_return;
    accountRecord.SyncAccount(**reply);
    UpdateHomeActions();
}

void HomeScreen::UpdateHomeActions() {
    auto* layout = homeView.Get();
    if (app.Frame().CurrentScreen() != ScreenId::Home || !layout) return;
    homeSave = OfflineSummary(app.Match().Training().Get());
    game_start::HomeFacts facts;
    facts.FirstRun = start->showFirstRun;
    facts.OnlineUnfinished = OnlineUnfinished(app.Match().Online().Get());
    if (facts.OnlineUnfinished) facts.OnlineCaption = OnlineSaveCaption(app.Match().Online().Get());
    facts.Save = homeSave;
    facts.ChosenDifficulty = start->chosenDifficulty;
    if (app.Services().Api() && app.Services().Api()->Account()) {
        const auto& account = *app.Services().Api()->Account();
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

void HomeScreen::RefreshHomePreview() {
    auto* board = app.Services().Board().Get();
    if (!board) return;
    auto* session = app.Match().Online().Get();
    auto* training = app.Match().Training().Get();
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
    const int own = onlineUnfinished ? session->OwnPlayerIndex() : -1;
    board->SetPerspective(own >= 0 ? own : 0, GamePreferences::HomeBottom());
    // Only the position: nothing to select, play or animate.
    auto preview = std::make_shared<BoardSnapshot>(BoardSnapshot::Initial());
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

void HomeScreen::HomeMainAction() {
    auto* training = app.Match().Training().Get();
    const bool offlineUnfinished = homeSave && !homeSave->IsCompleted;
    (void)training;
    switch (game_start::DecideHomeMain(start->showFirstRun, OnlineUnfinished(app.Match().Online().Get()),
                                       offlineUnfinished,
                                       app.Services().Api() && app.Services().Api()->IsLinked())) {
        case game_start::HomeMain::FirstRunLessons:
            start->BeginFirstRunLessons();
            return;
        case game_start::HomeMain::ResumeOffline:
            start->ResumeTraining();
            return;
        case game_start::HomeMain::NewComputerGame:
            app.Home().Offline().ChooseComputer();
            start->BeginTraining(start->chosenDifficulty, false);
            return;
        case game_start::HomeMain::Ranked:
            start->StartRanked();
            return;
    }
}

void HomeScreen::ShowHomeFriendEntry() {
    Node& content = app.Panel().OpenGamePanel(L::T("history.friend_game"),
                                              L::T("home.with_an_invitation_code"), false, false);
    if (Node* open = app.Panel().Open()) open->SetName("Home friend");
    const float T = app.Panel().GamePanelTarget();
    app.Panel().GamePanelRow(
        "Create invite", L::T("friends.create_invite"),
        [this] {
            if (app.Services().Api() && app.Services().Api()->IsLinked())
                nav.CreateInvite(std::nullopt);
            else
                nav.ShowEmailLogin([this] { nav.CreateInvite(std::nullopt); });
        },
        0);
    app.Panel().GamePanelRow(
        "Enter invite", L::T("home.enter_code"),
        [this] {
            if (app.Services().Api() && app.Services().Api()->IsLinked())
                nav.JoinInviteDialog();
            else
                nav.ShowEmailLogin([this] { nav.JoinInviteDialog(); });
        },
        T);
    float height = 2 * T;
    if (!(app.Services().Api() && app.Services().Api()->IsLinked())) {
        auto& hint = app.Panel().GamePanelText(content, "Friend sign in hint", L::T("home.friend_signin"),
                                               2 * T + 12, 88, 16, false);
        (void)hint;
        height += 100;
    }
    app.Panel().FinishGamePanel(height);
    app.Panel().GamePanelAction(
        "Friend back", L::T("common.back"), [this] { app.Panel().CloseDialog(); }, false, 0);
}

void HomeScreen::HideHomeView() {
    if (auto* layout = homeView.Get()) layout->GetNode().SetActive(false);
}

void HomeScreen::ShowHomeView() {
    if (auto* layout = homeView.Get()) layout->GetNode().SetActive(true);
}

void HomeScreen::PanelOpening() {
    if (app.Frame().CurrentScreen() == ScreenId::Home && homeView) {
        HideHomeView();
        if (app.Services().Board()) app.Services().Board()->SetHomePanelView(true);
    }
}

void HomeScreen::PanelClosed() {
    if (app.Frame().CurrentScreen() == ScreenId::Home && homeView) {
        UpdateHomeActions();
        if (app.Services().Board()) app.Services().Board()->SetHomePanelView(false);
        ShowHomeView();
    }
}

}  // namespace velmo
