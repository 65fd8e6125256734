// The navigation rail of a section page with its tabs, on a screen of desktop density in every window
// shape: the rail, its back button and its tab labels are no smaller beside the page than in a
// window 720 pixels high, so that they are no harder to read in a large window than in a small one.
// Each shape is drawn to a PNG.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "localisation/l.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/offscreen_gl.h"
#include "platform/ui2d/text_label.h"
#include "platform/window/desktop_window.h"
#include "screens/window_shapes.h"
#include "shell/screen_id.h"
#include "shell/section_page.h"

namespace velmo::testing {
namespace {

// What a page's rail measures in interface units: its width, its back button's and every tab label's
// height.
struct RailSizes {
    float Rail = 0, Back = 0;
    std::vector<float> Labels;
};

RailSizes MeasureRail(SectionContext& context) {
    context.section->BeginMeta(ScreenId::Profile, L::Raw("Profile"), nullptr, true);
    for (int i = 0; i < 20; ++i) context.Frame();
    context.canvas.ForceLayout();
    const float unitsPerPixel = 1 / context.canvas.ScaleFactor();
    RailSizes sizes;
    for (auto [name, into] :
         {std::pair{"Section navigation", &sizes.Rail}, std::pair{"Meta back", &sizes.Back}}) {
        platform::ui2d::Node* node = context.Named(name);
        EXPECT_NE(node, nullptr) << name;
        if (node) *into = node->ScreenRect().Width * unitsPerPixel;
    }
    platform::ui2d::Node* icons = context.Named("Section icons");
    EXPECT_NE(icons, nullptr);
    if (!icons) return sizes;
    std::vector<platform::ui2d::TextLabel*> labels;
    icons->GetComponentsInChildren(labels);
    for (platform::ui2d::TextLabel* label : labels)
        if (label->GetNode().ActiveInHierarchy() && !label->Text().empty())
            sizes.Labels.push_back(label->GetNode().ScreenRect().Height * unitsPerPixel);
    return sizes;
}

class SectionRail : public WindowShapeFixture {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowShapeFixture::SetUp();
        if (IsSkipped()) return;
        std::string error;
        window = platform::DesktopWindow::Create(
            {.Title = "rail", .Width = GetParam().width, .Height = GetParam().height, .Hidden = true}, error);
        ASSERT_NE(window, nullptr) << error;
        ASSERT_TRUE(renderer.Initialize(error)) << error;
    }
    void ReleaseScreens() override { window.reset(); }

    std::unique_ptr<platform::DesktopWindow> window;
    platform::UiRenderer renderer;
};

TEST_P(SectionRail, TheRailKeepsItsSizeBesideThePage) {
    const WindowShape shape = GetParam();
    RailSizes small;
    {
        SectionContext smallWindow(std::nullopt, 1280, 720);
        small = MeasureRail(smallWindow);
    }
    ASSERT_GT(small.Rail, 0);
    ASSERT_FALSE(small.Labels.empty());
    const RailSizes here = MeasureRail(*context);
    EXPECT_GE(here.Rail, small.Rail - 0.5f) << shape.name;
    EXPECT_GE(here.Back, small.Back - 0.5f) << shape.name;
    ASSERT_EQ(here.Labels.size(), small.Labels.size());
    for (std::size_t i = 0; i < here.Labels.size(); ++i)
        EXPECT_GE(here.Labels[i], small.Labels[i] - 0.5f) << "tab label " << i;
    // Nor does it take more of the page than a rail does on a phone: 52 units of the page's 540.
    EXPECT_LE(here.Rail, 52 + 0.5f);

    for (int i = 0; i < 20; ++i) context->Frame();
    renderer.Clear(1, 0, 1, 1);
    renderer.Render(context->canvas.BuildDrawList(), context->canvas.Atlas());
    const auto pixels = platform::ReadFramebuffer(shape.width, shape.height);
    ASSERT_TRUE(
        platform::WritePng(std::string(VELMO_TEST_OUTPUT_ROOT) + "/section_rail_" + shape.name + ".png",
                           shape.width, shape.height, pixels));
}

// The windows larger than the one the others are measured against.
INSTANTIATE_TEST_SUITE_P(Shapes, SectionRail,
                         ::testing::Values(WindowShape{"Large", 1920, 1080}, WindowShape{"Tall", 960, 1080}),
                         WindowShapeName);

}  // namespace
}  // namespace velmo::testing
