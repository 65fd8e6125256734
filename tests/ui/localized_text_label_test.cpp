// Labels bound with L::Set follow language changes while enabled and show what they get literally.
#include "ui/localized_text_label.h"

#include <gtest/gtest.h>

#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "platform/ui2d/canvas.h"
#include "support/interface_fonts.h"

namespace velmo {
namespace {

// Switches the game language back and forth under labels on a canvas and reads the text after each
// step. The language is global state shared by these tests, so the fixture starts each one in
// Russian and puts English back afterwards. L::Set shows the text at once and keeps the binding;
// later language changes reach the label only while its node is active, and activating the node
// brings a stale label up to date.
class LocalizedTextLabelTest : public ::testing::Test {
protected:
    void SetUp() override { GameLocale::Initialize(UiLanguage::Russian, nullptr, true); }
    void TearDown() override { GameLocale::Initialize(UiLanguage::English, nullptr, true); }
    platform::ui2d::Canvas canvas{velmo::testing::InterfaceFonts()};
};

TEST_F(LocalizedTextLabelTest, FollowsTheLanguageWhileEnabledAndCatchesUpWhenEnabledAgain) {
    auto& node = canvas.Root().CreateChild("Back");
    auto& label = node.AddComponent<LocalizedTextLabel>();
    L::Set(label, L::T("common.back"));
    EXPECT_EQ(label.Text(), "Назад");
    GameLocale::Initialize(UiLanguage::English, nullptr, true);
    EXPECT_EQ(label.Text(), "Back");
    node.SetActive(false);
    GameLocale::Initialize(UiLanguage::Russian, nullptr, true);
    // The game is in Russian again, but the inactive node's label keeps the English it last
    // showed.
    EXPECT_EQ(label.Text(), "Back");
    node.SetActive(true);
    EXPECT_EQ(label.Text(), "Назад");
}

TEST_F(LocalizedTextLabelTest, ALabelBoundWhileSwitchedOffWaitsUntilItIsSwitchedOn) {
    auto& node = canvas.Root().CreateChild("Hidden");
    node.SetActive(false);
    auto& label = node.AddComponent<LocalizedTextLabel>();
    L::Set(label, L::T("common.back"));
    EXPECT_EQ(label.Text(), "Назад");  // shown once by the binding itself
    GameLocale::Initialize(UiLanguage::English, nullptr, true);
    EXPECT_EQ(label.Text(), "Назад");  // not listening while off
    node.SetActive(true);
    EXPECT_EQ(label.Text(), "Back");
    GameLocale::Initialize(UiLanguage::Russian, nullptr, true);
    EXPECT_EQ(label.Text(), "Назад");
}

TEST_F(LocalizedTextLabelTest, BoundTextIsNeverReadAsMarkup) {
    if (auto missing = testing::MissingInterfaceFonts()) GTEST_FAIL() << *missing;
    auto& label = canvas.Root().CreateChild("Name").AddComponent<LocalizedTextLabel>();
    label.SetRichText(true);
    L::Set(label, L::Raw("<mspace=1em>Игрок</mspace>"));
    // The tags count as visible characters: 12 + 5 + 9 = 26. The five Cyrillic letters are added
    // as a number because string_view would count their UTF-8 bytes.
    EXPECT_EQ(label.Shaped().Length(),
              std::string_view("<mspace=1em>").size() + 5 + std::string_view("</mspace>").size());
}

TEST_F(LocalizedTextLabelTest, ADestroyedLabelIsLeftAloneByLaterLanguageChanges) {
    auto& node = canvas.Root().CreateChild("Gone");
    L::Set(node.AddComponent<LocalizedTextLabel>(), L::T("common.retry"));
    node.Destroy();
    // A frame runs after the destruction, so the language changes only once the canvas has
    // processed it.
    canvas.Update(0.016f);
    GameLocale::Initialize(UiLanguage::English, nullptr, true);  // must not touch freed memory
    EXPECT_EQ(canvas.Root().ChildCount(), 0);
}

}  // namespace
}  // namespace velmo
