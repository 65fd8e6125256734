/*
 * Serves the app's screen interfaces for the tests by passing each call on to its owner.
 * Life-cycle events and the opening of Home, lessons, ranked play and the game go to the
 * GameScreens object, and look operations go to the context's look keeper. Restoring an expired
 * match and clearing the account are only logged, while the audio and account calls are logged and
 * also act on the services. Make builds the set for an app, and Of gets it back from that app.
 */
#include "game_screen/game_screen_set.h"

#include "board/board_view.h"
#include "common/preference_store.h"
#include "services/velmo_api_client.h"
#include "shell/look_keeper.h"
#include "shell/shell_services.h"
#include "shell/app/velmo_app.h"
#include "sound/velmo_audio.h"
#include "ui/demand_rendering.h"
#include "ui/game_preferences.h"

namespace velmo::testing {

// The context is filled first because GameScreens is built from it. The set passes itself for the
// other four arguments, as it implements the interfaces they need.
GameScreenSet::GameScreenSet(VelmoApp& app) : context(app.Context(*this)) {
    play = std::make_unique<GameScreens>(context, *this, *this, *this, *this);
}

GameScreenSet::~GameScreenSet() = default;

GameScreenSet& GameScreenSet::Of(VelmoApp& app) {
    // The cast is unchecked, so the app's screens must have been built by Make.
    return static_cast<GameScreenSet&>(app.Screens());
}

std::unique_ptr<ScreenSet> GameScreenSet::Make(VelmoApp& app) {
    return std::make_unique<GameScreenSet>(app);
}

// The events in the app's order: the saved look and the board's side (the settings' part, without
// the account's settings sync), then the game screen.
void GameScreenSet::Initialize() {
    context.Looks.Initialize();
    // The board may be absent, and then the panel side is skipped while the rest of the start-up
    // still runs.
    if (context.Services.Board()) context.Services.Board()->SetPanelOnLeft(GamePreferences::PanelLeft());
    context.Looks.RestoreOwnerArtForIdentity();
    play->InitializeGame();
}
void GameScreenSet::InitializeFirstRun() {
    play->InitializeFirstRun();
}
void GameScreenSet::LateUpdate() {
    play->LateUpdate();
}
void GameScreenSet::RefreshHomeActions() {
    play->RefreshHomeActions();
}
void GameScreenSet::PanelOpening() {
    play->PanelOpening();
}
void GameScreenSet::PanelClosing(platform::ui2d::Node* open) {
    // Both screens hear of the closing with the same node, the game screen before Home.
    play->GamePanelClosing(open);
    play->HomePanelClosing(open);
}
void GameScreenSet::PanelClosed() {
    play->PanelClosed();
}
void GameScreenSet::RestoreExpiredMatch(const std::string& matchId, const std::string& account) {
    Log("RestoreExpiredMatch " + matchId + " " + account);
}
void GameScreenSet::AccountCleared() {
    Log("AccountCleared");
}

void GameScreenSet::ShowHomeScreen() {
    play->ShowHomeScreen();
}
void GameScreenSet::StartLesson(int index, bool showBrief) {
    play->StartLesson(index, showBrief);
}
void GameScreenSet::StartRanked() {
    play->StartRanked();
}
void GameScreenSet::StartNewTraining() {
    play->StartNewTraining();
}
void GameScreenSet::ResumeTraining() {
    play->ResumeTraining();
}
void GameScreenSet::ShowLessonBrief() {
    play->ShowLessonBrief();
}
void GameScreenSet::ShowOfflineSetup(const UiText& feedback) {
    play->ShowOfflineSetup(feedback);
}
void GameScreenSet::OpenOnlineMatch(const std::string& id) {
    play->OpenOnlineMatch(id);
}
void GameScreenSet::ShowGame() {
    play->ShowGame();
}
void GameScreenSet::ShowGameMenu() {
    play->ShowGameMenu();
}

void GameScreenSet::CancelCosmeticPreview() {
    context.Looks.CancelCosmeticPreview();
}
void GameScreenSet::ApplySkin(BoardSkin id) {
    context.Looks.ApplySkin(id);
}
void GameScreenSet::EquipCosmetic(CosmeticSlot slot, const std::string& id) {
    context.Looks.EquipCosmetic(slot, id);
}
CosmeticPicture GameScreenSet::OwnBadgeArtwork(const ApiAccount& account) {
    return context.Looks.OwnBadgeArtwork(account);
}

void GameScreenSet::SetAudioPreference(const char* key, bool enabled) {
    // Logged before the services are tested, so the call is recorded even when they are absent.
    // Key "x" with false gives "SetAudioPreference x off" and stores 0.
    Log(std::string("SetAudioPreference ") + key + (enabled ? " on" : " off"));
    if (context.Services.Preferences()) {
        context.Services.Preferences()->SetInt(key, enabled ? 1 : 0);
        context.Services.Preferences()->Save();
    }
    // Comes after the store and save, since ApplySettings is not handed the new value.
    if (context.Services.AudioFeedback()) context.Services.AudioFeedback()->ApplySettings();
    DemandRendering::RequestFullRate(0.35f);
}

void GameScreenSet::SyncAccount(const ApiAccount& account) {
    Log("SyncAccount");
    ApiAccount* current = context.Services.Api() ? context.Services.Api()->MutableAccount() : nullptr;
    // With no client, no account or a different id, nothing is copied, though the call is already
    // in the log.
    if (!current || current->id != account.id) return;
    // Taken by value before the assignment overwrites the record, so the client keeps the id it
    // already held.
    const WireText id = current->id;
    *current = account;
    current->id = id;
}

}  // namespace velmo::testing
