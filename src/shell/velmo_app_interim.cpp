// Stand-ins for the members that the home, game-start, game-screen and section-screen features
// define in their own files. Each does the least the frame needs (Home shows an empty home screen
// over the board); delete a stand-in here when its real member lands (the linker reports any member
// defined twice).
#include "board/board_view.h"
#include "shell/velmo_app.h"

namespace velmo {


// Game start, the game screen and its panels.
void VelmoApp::ShowGame() {}
void VelmoApp::ShowGameMenu() {}
void VelmoApp::ShowMatchResult() {}
void VelmoApp::ShowMoveChoices() {}
void VelmoApp::ValidateMoveChoices() {}
void VelmoApp::RefreshPrecisionInput() {}
void VelmoApp::PrecisionChanged() {}
void VelmoApp::ClosePrecisionBindings() {}
void VelmoApp::InitializeTurnFinisher() {}
void VelmoApp::CancelTurnFinisher() {}
void VelmoApp::DisposeHud() {}
void VelmoApp::UpdateHudClocks() {}
void VelmoApp::UpdateHud() {}
void VelmoApp::SetHudPanelOpen(bool) {}
void VelmoApp::CollapseHudSun() {}

// Start-up steps of the features.
void VelmoApp::InitializeSocial() {}

// Section screens.
void VelmoApp::ShowComponentControls() {}
void VelmoApp::ShowLessonBrief() {}
void VelmoApp::CreateInvite(std::optional<std::string>) {}
void VelmoApp::JoinInviteDialog() {}
void VelmoApp::ShowCollectionScreen(bool, bool) {}
void VelmoApp::ReturnFromCollection() {}
void VelmoApp::ShowHistory() {}
void VelmoApp::ShowEmailLogin() {}
void VelmoApp::ShowTrainingLibrary() {}
void VelmoApp::ShowBlockedPlayers() {}
void VelmoApp::ShowRankedOverview() {}
void VelmoApp::ReturnToSettings() {}
void VelmoApp::ShowFriends() {}
void VelmoApp::ShowSeasonAwards() {}
void VelmoApp::ShowProfile() {}
void VelmoApp::ShowInformation() {}
void VelmoApp::ShowCollection(bool) {}
void VelmoApp::ShowSeasonResults(long) {}
void VelmoApp::ShowSupport() {}
void VelmoApp::ShowUnifiedSettings(bool, bool) {}
void VelmoApp::ShowLanguageSettings() {}
void VelmoApp::ShowSettings() {}

}  // namespace velmo
