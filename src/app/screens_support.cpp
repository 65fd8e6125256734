// How the composition root serves support, About, the lessons library and the rules reference.
#include "app/velmo_screens.h"
#include "shell/velmo_app.h"

namespace velmo {

void VelmoScreens::BuildSupport() {}

void VelmoScreens::ShowSupport() {
    app.ShowSupport();
}
void VelmoScreens::NewSupportTicket(const std::string& category, const std::string& matchId,
                                    const std::string& targetId, Callback back,
                                    const std::string& sanctionId) {
    app.NewSupportTicket(category, matchId, targetId, std::move(back), sanctionId);
}
SupportDraftStore& VelmoScreens::SupportDrafts() {
    return app.SupportDrafts();
}
void VelmoScreens::ShowInformation() {
    app.ShowInformation();
}
void VelmoScreens::ShowComponentControls() {
    app.ShowComponentControls();
}
void VelmoScreens::ShowRulesReference() {
    app.ShowRulesReference();
}
void VelmoScreens::ShowTrainingLibrary() {
    app.ShowTrainingLibrary();
}
void VelmoScreens::ConfirmResetLessons() {
    app.ConfirmResetLessons();
}

}  // namespace velmo
