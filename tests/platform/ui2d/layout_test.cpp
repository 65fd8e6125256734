// Anchored layout on the scaled canvas, the tree, activity hooks and deferred destruction.
#include <gtest/gtest.h>

#include "common/errors.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/graphic.h"
#include "platform/ui2d/node.h"
#include "support/interface_fonts.h"
#include "ui2d_test_support.h"

namespace velmo::platform::ui2d {
namespace {

using testing::Box;

struct ScreenCase {
    int width, height;
    float scale, canvasWidth;
};

TEST(LayoutTest, TheCanvasKeepsItsHeightAndScalesToTheScreenHeight) {
    for (const auto& c :
         {ScreenCase{960, 540, 1, 960}, ScreenCase{1920, 1080, 2, 960}, ScreenCase{2400, 1080, 2, 1200},
          ScreenCase{1280, 1024, 1024.0f / 540, 1280 * 540.0f / 1024}}) {
        Canvas canvas{velmo::testing::InterfaceFonts()};
        canvas.SetScreenSize(c.width, c.height);
        EXPECT_FLOAT_EQ(canvas.ScaleFactor(), c.scale);
        EXPECT_FLOAT_EQ(canvas.Size().x, c.canvasWidth);
        EXPECT_FLOAT_EQ(canvas.Size().y, 540);
        // A box 10 units from the top-left corner lands 10 * scale pixels from the screen's top-left.
        Node& box = Box(canvas.Root(), "Box", 10, 20, 100, 40);
        const Rect screen = box.ScreenRect();
        EXPECT_NEAR(screen.XMin(), 10 * c.scale, 1e-3);
        EXPECT_NEAR(screen.YMax(), c.height - 20 * c.scale, 1e-3);
        EXPECT_NEAR(screen.Width, 100 * c.scale, 1e-3);
        EXPECT_NEAR(screen.Height, 40 * c.scale, 1e-3);
    }
}

TEST(LayoutTest, EachCanvasKeepsItsOwnLayoutStampAndAMovedTreeIsLaidOutInItsNewCanvas) {
    Canvas small{velmo::testing::InterfaceFonts()}, large{velmo::testing::InterfaceFonts()};
    small.SetScreenSize(960, 540);
    large.SetScreenSize(1920, 1080);
    const auto largeStamp = large.LayoutStamp();
    Node& box = Box(small.Root(), "Box", 10, 20, 100, 40);
    box.SetSizeDelta({120, 40});
    EXPECT_EQ(large.LayoutStamp(), largeStamp);  // changes on one canvas leave the other alone
    EXPECT_NEAR(box.ScreenRect().Width, 120, 1e-3);
    // Laid out on the small canvas, moved to the large one: its cached rectangle must not survive,
    // whatever the two stamps happen to read.
    box.SetParent(large.Root());
    EXPECT_NEAR(box.ScreenRect().Width, 240, 1e-3);
    // Detached, the tree counts its own changes; back on a canvas it follows that canvas's scale.
    auto owned = box.Detach();
    owned->SetSizeDelta({50, 40});
    EXPECT_NEAR(owned->LocalRect().Width, 50, 1e-3);
    Node& back = small.Root().AddChild(std::move(owned));
    EXPECT_NEAR(back.ScreenRect().Width, 50, 1e-3);
}

TEST(LayoutTest, AnchorsPivotAndOffsetsPlaceTheRectangleInItsParent) {
    Canvas canvas{velmo::testing::InterfaceFonts()};
    canvas.SetScreenSize(1920, 1080);
    Node& panel = canvas.Root().CreateChild("Panel");
    panel.SetSizeDelta({400, 200});  // centred, anchors at the middle
    // Stretched with insets: offsets (10, 20) and (-30, -40).
    Node& inner = panel.CreateChild("Inner");
    inner.SetAnchors({0, 0}, {1, 1});
    inner.SetSizeDelta({0, 0});
    inner.SetOffsetMin({10, 20});
    inner.SetOffsetMax({-30, -40});
    const Rect r = inner.LocalRect();
    EXPECT_FLOAT_EQ(r.Width, 360);
    EXPECT_FLOAT_EQ(r.Height, 140);
    EXPECT_FLOAT_EQ(inner.OffsetMin().x, 10);
    EXPECT_FLOAT_EQ(inner.OffsetMax().y, -40);
    // The box's corner sits at (panel left + 10, panel bottom + 20) on the canvas.
    const Rect screen = inner.ScreenRect();
    EXPECT_FLOAT_EQ(screen.XMin(), (480 - 200 + 10) * 2.0f);
    EXPECT_FLOAT_EQ(screen.YMin(), (270 - 100 + 20) * 2.0f);
    // A corner box: anchors and pivot at the lower right, 22 left and 20 up.
    Node& corner = panel.CreateChild("Corner");
    corner.SetAnchors({1, 0}, {1, 0});
    corner.SetPivot({1, 0});
    corner.SetAnchoredPosition({-22, 20});
    corner.SetSizeDelta({50, 30});
    const Rect c = corner.ScreenRect();
    EXPECT_FLOAT_EQ(c.XMax(), (480 + 200 - 22) * 2.0f);
    EXPECT_FLOAT_EQ(c.YMin(), (270 - 100 + 20) * 2.0f);
    // Scale applies around the pivot and to everything below.
    panel.SetLocalScale({0.5f, 0.5f});
    EXPECT_FLOAT_EQ(inner.ScreenRect().Width, 360.0f);
    EXPECT_FLOAT_EQ(inner.PixelsPerUnit(), 1.0f);
    // One screen pixel in local units, as shape fringes need it.
    auto& graphic = inner.AddComponent<Image>();
    EXPECT_FLOAT_EQ(graphic.PixelSize(), 1.0f);  // 2 px per canvas unit, halved by the panel's scale
    panel.SetLocalScale({1, 1});
    EXPECT_FLOAT_EQ(graphic.PixelSize(), 0.5f);
    // SetSize keeps the anchors.
    inner.SetSize({100, 50});
    EXPECT_FLOAT_EQ(inner.LocalRect().Width, 100);
    EXPECT_EQ(inner.AnchorMax(), Vec2(1, 1));
}

TEST(LayoutTest, ResizingTheScreenMovesEveryRectangle) {
    Canvas canvas{velmo::testing::InterfaceFonts()};
    canvas.SetScreenSize(960, 540);
    Node& box = Box(canvas.Root(), "Box", 0, 0, 960, 540);
    EXPECT_FLOAT_EQ(box.ScreenRect().Width, 960);
    canvas.SetScreenSize(1920, 1080);
    EXPECT_FLOAT_EQ(box.ScreenRect().Width, 1920);
}

class HookLog : public Component {
public:
    explicit HookLog(std::vector<std::string>& log) : log(&log) {}
    ~HookLog() override { log->push_back(GetNode().Name() + ":gone"); }

protected:
    void OnEnable() override { log->push_back(GetNode().Name() + ":enable"); }
    void OnDisable() override { log->push_back(GetNode().Name() + ":disable"); }
    void OnDestroy() override { log->push_back(GetNode().Name() + ":destroy"); }
    void OnRectSizeChanged() override { log->push_back(GetNode().Name() + ":size"); }

private:
    std::vector<std::string>* log;
};

TEST(LayoutTest, ActivityRunsEnableAndDisableHooksDownTheTree) {
    std::vector<std::string> log;
    Canvas canvas{velmo::testing::InterfaceFonts()};
    Node& parent = canvas.Root().CreateChild("Parent");
    Node& child = parent.CreateChild("Child");
    child.AddComponent<HookLog>(log);
    EXPECT_EQ(log, (std::vector<std::string>{"Child:enable"}));
    parent.SetActive(false);
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_TRUE(child.ActiveSelf());
    child.SetActive(false);
    parent.SetActive(true);  // the child stays off by itself
    child.SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"Child:enable", "Child:disable", "Child:enable"}));
    // A component disabled by hand gets no hook when its node turns off.
    child.GetComponent<HookLog>()->SetEnabled(false);
    parent.SetActive(false);
    EXPECT_EQ(log.back(), "Child:disable");
    EXPECT_EQ(log.size(), 4u);
}

TEST(LayoutTest, SizeHooksRunWhenARectangleChangesSize) {
    std::vector<std::string> log;
    Canvas canvas{velmo::testing::InterfaceFonts()};
    Node& box = Box(canvas.Root(), "Box", 0, 0, 100, 100);
    box.AddComponent<HookLog>(log);
    canvas.ForceLayout();
    log.clear();
    box.SetAnchoredPosition({5, 5});  // a move is no size change
    canvas.ForceLayout();
    EXPECT_TRUE(log.empty());
    box.SetSizeDelta({120, 100});
    canvas.ForceLayout();
    EXPECT_EQ(log, (std::vector<std::string>{"Box:size"}));
}

TEST(LayoutTest, DestroyWaitsForTheEndOfTheUpdateAndHandlesThenReadNull) {
    std::vector<std::string> log;
    Canvas canvas{velmo::testing::InterfaceFonts()};
    Node& screen = canvas.Root().CreateChild("Screen");
    Node& row = screen.CreateChild("Row");
    row.AddComponent<HookLog>(log);
    Handle<Node> handle(&screen);
    Handle<Node> rowHandle(&row);
    screen.Destroy();
    EXPECT_NE(handle.Get(), nullptr);  // still there for code that runs in this frame
    EXPECT_TRUE(screen.IsDestroyPending());
    canvas.Update(0.016f);
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_EQ(rowHandle.Get(), nullptr);
    EXPECT_EQ(canvas.Root().ChildCount(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"Row:enable", "Row:disable", "Row:destroy", "Row:gone"}));
}

TEST(LayoutTest, SiblingOrderFindAndReparenting) {
    Canvas canvas{velmo::testing::InterfaceFonts()};
    Node& a = canvas.Root().CreateChild("A");
    Node& b = canvas.Root().CreateChild("B");
    Node& c = a.CreateChild("C");
    EXPECT_EQ(canvas.Root().Find("A/C"), &c);
    EXPECT_EQ(canvas.Root().Find("A/X"), nullptr);
    b.SetAsFirstSibling();
    EXPECT_EQ(&canvas.Root().Child(0), &b);
    EXPECT_EQ(a.SiblingIndex(), 1);
    c.SetParent(b);
    EXPECT_EQ(c.Parent(), &b);
    EXPECT_EQ(a.ChildCount(), 0);
    EXPECT_THROW(b.SetParent(c), velmo::ArgumentError);
    EXPECT_EQ(c.GetCanvas(), &canvas);
    auto detached = c.Detach();
    EXPECT_EQ(detached->GetCanvas(), nullptr);
}

}  // namespace
}  // namespace velmo::platform::ui2d
