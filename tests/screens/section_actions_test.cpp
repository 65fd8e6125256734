// The section page's capsules in every window shape the game opens in, a tall one among them, in
// both languages: a label that is long for half a row (the friends page's pair of actions) and one
// on its own keep their text inside the capsule, clear of its rounded ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "platform/ui2d/node.h"
#include "screens/window_shapes.h"
#include "shell/screen_id.h"
#include "shell/screen_nodes.h"
#include "shell/section_page.h"
#include "shell/text_fit.h"
#include "ui/primary_capsule.h"

namespace velmo::testing {
namespace {

class SectionActions : public WindowShapeFixture {
protected:
    // The capsule's label against the capsule it is drawn in: nothing cut or spilt, and its glyphs at
    // least 2 units inside the outline.
    static void ExpectInside(UiControl& control) {
        auto* capsule = dynamic_cast<PrimaryCapsule*>(&control);
        ASSERT_NE(capsule, nullptr);
        ASSERT_NE(capsule->Label(), nullptr);
        Node* shape = FindNamed(&capsule->GetNode(), "Capsule");
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(text_fit::Overflow(*capsule->Label()), "") << capsule->Label()->Text();
        EXPECT_EQ(text_fit::CapsuleClearance(*capsule->Label(), *shape, 2), "");
    }
};

TEST_P(SectionActions, ACapsulesLabelStaysInsideItInBothLanguages) {
    for (const auto language : {UiLanguage::English, UiLanguage::Russian}) {
        SCOPED_TRACE(language == UiLanguage::English ? "English" : "Russian");
        GameLocale::SetLanguage(language);
        SectionPage& page = *context->section;
        page.BeginMeta(ScreenId::Friends, L::T("meta.friends"), nullptr, true);
        UiControl& paired = page.MetaActions(
            L::T("friends.create_invite"), [] {}, L::T("friends.enter_code"), [] {}, true);
        UiControl& alone = page.MetaButton(
            L::T("section.history.first_game"), [] {}, true);
        Settle();
        {
            SCOPED_TRACE("paired");
            ExpectInside(paired);
        }
        {
            SCOPED_TRACE("alone");
            ExpectInside(alone);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, SectionActions, EveryWindowShape(), WindowShapeName);

}  // namespace
}  // namespace velmo::testing
