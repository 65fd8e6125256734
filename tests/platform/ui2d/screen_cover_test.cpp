// Whether the 2D layer hides the whole screen, so the 3D scene under it need not be drawn.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/ui2d/canvas.h"
#include "platform/ui2d/draw_list.h"
#include "platform/ui2d/graphic.h"
#include "platform/ui2d/node.h"
#include "support/interface_fonts.h"
#include "ui2d_test_support.h"

namespace velmo::platform::ui2d {
namespace {

using testing::Box;

// A page stretched over the whole canvas, with a solid background of `colour`.
Graphic& Page(Node& root, Color colour) {
    Node& page = root.CreateChild("Page");
    // Follows the parent's size, so the page covers the screen only when its parent does.
    page.SetAnchors({0, 0}, {1, 1});
    page.SetSizeDelta({0, 0});
    Graphic& graphic = page.AddComponent<Graphic>();
    graphic.SetColor(colour);
    return graphic;
}

// Each case gets a fresh canvas, and the verdict is read from the finished draw list, where clips,
// group fading and inactive nodes have had their effect.
TEST(ScreenCoverTest, OnlyASolidOpaqueRectangleOverTheWholeScreenCovers) {
    struct Case {
        const char* name;
        std::function<void(Node&)> build;
        bool covers;
    };
    const Case cases[] = {
        {"nothing", [](Node&) {}, false},
        {"an opaque page", [](Node& root) { Page(root, {0.9f, 0.9f, 0.8f, 1}); }, true},
        {"an opaque page under a panel", [](Node& root) {
             Page(root, {0.9f, 0.9f, 0.8f, 1});
             // The translucent panel is drawn over the page and does not undo its cover.
             Box(root, "Panel", 100, 100, 200, 100).AddComponent<Graphic>().SetColor({1, 0, 0, 0.5f});
         }, true},
        {"a see-through page", [](Node& root) { Page(root, {0.9f, 0.9f, 0.8f, 0.98f}); }, false},
        {"an opaque page faded by its group", [](Node& root) {
             Graphic& page = Page(root, {0.9f, 0.9f, 0.8f, 1});
             // The page's own colour stays opaque; the group's 0.5 alone makes it see-through.
             page.GetNode().AddComponent<AlphaGroup>().Alpha = 0.5f;
         }, false},
        {"an opaque panel short of the edges", [](Node& root) {
             // The canvas is 960 units wide and the panel spans 1 to 959, so a strip of one unit
             // stays open on each side.
             Box(root, "Panel", 1, 0, 958, 540).AddComponent<Graphic>().SetColor({1, 1, 1, 1});
         }, false},
        {"an opaque picture", [](Node& root) {
             Node& page = root.CreateChild("Picture");
             page.SetAnchors({0, 0}, {1, 1});
             page.SetSizeDelta({0, 0});
             auto bitmap = std::make_shared<Bitmap>();
             bitmap->Width = bitmap->Height = 1;
             // One fully opaque white pixel: even then a picture does not count as cover, only a
             // solid fill does.
             bitmap->Rgba = {255, 255, 255, 255};
             page.AddComponent<Image>().SetBitmap(bitmap);
         }, false},
        {"an opaque page inside a clip", [](Node& root) {
             Node& clip = Box(root, "Clip", 0, 0, 480, 540);
             clip.AddComponent<RectClip>();
             Page(clip, {1, 1, 1, 1}).GetNode().SetAnchors({0, 0}, {1, 1});
             Graphic& wide = clip.CreateChild("Wide").AddComponent<Graphic>();
             // The anchors span twice the clip's 480 units, the full 960 of the canvas, but the
             // clip lets only the left half show.
             wide.GetNode().SetAnchors({0, 0}, {2, 1});
             wide.SetColor({1, 1, 1, 1});
         }, false},
        {"an inactive page", [](Node& root) { Page(root, {1, 1, 1, 1}).GetNode().SetActive(false); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas{velmo::testing::InterfaceFonts()};
        // The scale is 720 / 540, about 1.33, and the canvas stays 960 by 540 units, which the
        // boxes above rely on.
        canvas.SetScreenSize(1280, 720);
        c.build(canvas.Root());
        canvas.ForceLayout();
        EXPECT_EQ(CoversScreenOpaquely(canvas.BuildDrawList()), c.covers);
    }
}

}  // namespace
}  // namespace velmo::platform::ui2d
