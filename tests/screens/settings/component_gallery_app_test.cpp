// The gallery's controls page on the small section context: a look chosen on the page is saved and
// worn by the look keeper, and the page, built again in that look, shows the chooser where it was (its
// scroll kept).
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "localisation/game_locale.h"
#include "platform/input/input_event.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/scroll_view.h"
#include "screens/look_keeper_operations.h"
#include "screens/section_context.h"
#include "screens/support/information_screen.h"
#include "shell/look_keeper.h"
#include "support/interface_fonts.h"
#include "ui/component_specimen.h"
#include "ui/segmented.h"
#include "ui/text_action.h"

namespace velmo::testing {
namespace {

using platform::ui2d::Node;

class ComponentGalleryApp : public ::testing::Test {
protected:
    void SetUp() override {
        if (auto missing = MissingInterfaceFonts()) GTEST_SKIP() << *missing;
        GameLocale::Initialize(UiLanguage::English, nullptr, true);
        // The app's own window size, offline; the look keeper wears what the page chooses.
        context = std::make_unique<SectionContext>(std::nullopt, 1280, 720);
        looks = std::make_unique<LookKeeperOperations>(*context->looks);
        information = std::make_unique<InformationScreen>(context->Context(), *looks);
        context->looks->Initialize();
        Frame();
        Frame();
    }
    void TearDown() override {
        information.reset();
        looks.reset();
        context.reset();
    }
    void Frame() { context->Frame(); }
    ComponentSpecimen* Page() {
        Node* root = context->frame->ScreenRoot().Get();
        return root ? FindSpecimen(*root) : nullptr;
    }
    static ComponentSpecimen* FindSpecimen(Node& node) {
        if (auto* found = node.GetComponent<ComponentSpecimen>()) return found;
        for (int i = 0; i < node.ChildCount(); ++i)
            if (auto* found = FindSpecimen(node.Child(i))) return found;
        return nullptr;
    }
    // Turns the wheel over the middle of the page, as a player scrolls it.
    void Wheel(int steps) {
        context->canvas.ForceLayout();
        const auto r = Page()->Scroll()->Viewport()->ScreenRect();
        platform::InputEvent wheel;
        wheel.Kind = platform::InputKind::Wheel;
        wheel.X = r.X + r.Width / 2;
        wheel.Y = r.Y + r.Height / 2;
        wheel.WheelY = -1;
        for (int i = 0; i < steps; ++i) context->canvas.HandleInput(wheel);
        Frame();
    }
    bool ChooserShown() {
        context->canvas.ForceLayout();
        const auto shown = Page()->Scroll()->Viewport()->ScreenRect();
        const auto chooser = Page()->ThemeChooser()->Rect().ScreenRect();
        return chooser.YMin() >= shown.YMin() - 0.5f && chooser.YMax() <= shown.YMax() + 0.5f;
    }

    std::unique_ptr<SectionContext> context;
    std::unique_ptr<LookKeeperOperations> looks;
    std::unique_ptr<InformationScreen> information;
};

TEST_F(ComponentGalleryApp, ChoosingALookKeepsThePageWhereTheChooserIs) {
    information->ShowComponentControls();
    for (int i = 0; i < 30; ++i) Frame();
    ASSERT_NE(Page(), nullptr);
    ASSERT_NE(Page()->Scroll(), nullptr);
    EXPECT_EQ(Page()->Scroll()->Position(), 0) << "a fresh page starts at its top";
    ASSERT_FALSE(ChooserShown()) << "the chooser shows without scrolling in this window";
    Wheel(12);
    ASSERT_TRUE(ChooserShown());
    const float scrolled = Page()->Scroll()->Position();
    ASSERT_GT(scrolled, 0);

    // Each look in turn, chosen by a tap on its choice.
    const struct {
        int choice;
        BoardSkin skin;
    } looks[] = {{1, BoardSkin::Prism}, {2, BoardSkin::HighContrast}, {0, BoardSkin::Solstice}};
    for (const auto& look : looks) {
        SCOPED_TRACE(look.choice);
        auto* choice = Page()->ThemeChooser()->Choices()[static_cast<std::size_t>(look.choice)].Get();
        ASSERT_NE(choice, nullptr);
        choice->Activate();
        for (int i = 0; i < 30; ++i) Frame();  // the new page's entrance
        EXPECT_EQ(context->frame->CurrentScreen(), ScreenId::ComponentControls);
        ASSERT_NE(Page(), nullptr);
        EXPECT_EQ(context->looks->Skin(), look.skin);
        EXPECT_EQ(Page()->ThemeChooser()->SelectedIndex(), look.choice);
        EXPECT_FLOAT_EQ(Page()->Scroll()->Position(), scrolled);
        EXPECT_TRUE(ChooserShown()) << "the chooser went off the page";
    }
}

}  // namespace
}  // namespace velmo::testing
