// How the composition root serves support, About, the lessons library and the rules reference.
#include "app/velmo_screens.h"
#include "screens/learning/lessons_library_screen.h"
#include "screens/learning/rules_reference_screen.h"
#include "screens/support/information_screen.h"
#include "screens/support/support_screen.h"

namespace velmo {

// The rules reference gets the lessons library through a setter, so both must exist before the
// last line. The library is declared earlier and therefore outlives the rules screen.
void VelmoScreens::BuildSupport() {
    support = std::make_unique<SupportScreen>(context);
    information = std::make_unique<InformationScreen>(context, *this);
    lessons = std::make_unique<LessonsLibraryScreen>(context);
    rules = std::make_unique<RulesReferenceScreen>(context);
    rules->UseLibrary(*lessons);
}

void VelmoScreens::ShowSupport() {
    support->ShowSupport();
}
// Four of the five arguments are strings, so the compiler would not notice two of them swapped.
// The callback stands fourth, before the sanction's id.
void VelmoScreens::NewSupportTicket(const std::string& category, const std::string& matchId,
                                    const std::string& targetId, Callback back,
                                    const std::string& sanctionId) {
    support->NewSupportTicket(category, matchId, targetId, std::move(back), sanctionId);
}
// The drafts are reached through the support screen, and BuildSupport is the constructor's last
// step, so no screen may ask for them while the set is still being built.
SupportDraftStore& VelmoScreens::SupportDrafts() {
    return support->SupportDrafts();
}
void VelmoScreens::ShowInformation() {
    information->ShowInformation();
}
void VelmoScreens::ShowComponentControls() {
    information->ShowComponentControls();
}
void VelmoScreens::ShowRulesReference() {
    rules->ShowRulesReference();
}
void VelmoScreens::ShowTrainingLibrary() {
    lessons->ShowTrainingLibrary();
}
void VelmoScreens::ConfirmResetLessons() {
    lessons->ConfirmResetLessons();
}

}  // namespace velmo
