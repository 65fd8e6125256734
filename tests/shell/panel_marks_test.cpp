// The marks drawn on the game panel's disc read against the disc in every skin: the offline setup's
// level ring is OnWall blended over Wall, and the ranked queue's dot meter fades its dots over Wall.
#include <gtest/gtest.h>

#include <string>

#include "app/velmo_screens.h"
#include "home/ranked_queue.h"
#include "platform/ui2d/node.h"
#include "shell/app_fixture.h"
#include "shell/game_panel.h"
#include "ui/shape_graphics.h"
#include "ui/shape_mesh.h"
#include "ui/theme_catalog.h"
#include "ui/ui_theme.h"

namespace velmo::testing {
namespace {

// The fixture creates the app and runs two frames, so the test starts with a canvas it can search
// by node name.
class PanelMarks : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // A skip raised in the base set-up only leaves that function, so this one has to return as
        // well before it creates the app.
        if (IsSkipped()) return;
        Create();
        Frame();
        Frame();
    }
    // Searches depth first, a parent before its children, and passes over a node that is not
    // active in the hierarchy, so a hidden node of the same name is never returned. Null when
    // nothing matches.
    static platform::ui2d::Node* FindNamed(platform::ui2d::Node& root, const std::string& name) {
        if (root.Name() == name && root.ActiveInHierarchy()) return &root;
        for (int i = 0; i < root.ChildCount(); ++i)
            if (auto* found = FindNamed(root.Child(i), name)) return found;
        return nullptr;
    }
    // Null both when no shown node has the name and when that node lacks a T, so one ASSERT_NE in
    // the test covers both.
    template <typename T>
    T* Shape(const std::string& name) {
        auto* node = FindNamed(canvas.Root(), name);
        return node ? node->GetComponent<T>() : nullptr;
    }
};

TEST_F(PanelMarks, TheLevelRingAndTheQueueMeterSitOnTheDisc) {
    for (int s = 0; s < BoardSkinCount; ++s) {
        const auto skin = static_cast<BoardSkin>(s);
        SCOPED_TRACE(s);
        // The skin is set before either panel opens, and the expected colours come from the
        // palette read after it, so each pass compares against its own skin.
        UiTheme::Set(skin);
        const UiPalette& palette = UiTheme::Palette();
        app->Home().Offline().ChooseComputer();
        app->Nav().ShowOfflineSetup(UiText());
        Frame();
        Ring* ring = Shape<Ring>("Level outline");
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->SurfaceRole(), UiRole::Wall);
        EXPECT_EQ(ring->GetColor(), ShapeMesh::SurfaceBlend(palette.OnWall(), palette.Wall(), 0.65f));
        app->Panel().CloseDialog();

        VelmoScreens::Of(*app).Queue().ShowQueuePanel();
        Frame();
        DotMeter* meter = Shape<DotMeter>("Queue progress");
        ASSERT_NE(meter, nullptr);
        EXPECT_EQ(meter->SurfaceRole(), UiRole::Wall) << "the empty dots fade over the page, not the disc";
        EXPECT_EQ(meter->GetColor(), palette.OnWall());
        app->Panel().CloseDialog();
    }
    // The theme is static state that outlives the fixture, so Solstice is put back for the tests
    // that follow.
    UiTheme::Set(BoardSkin::Solstice);
}

}  // namespace
}  // namespace velmo::testing
