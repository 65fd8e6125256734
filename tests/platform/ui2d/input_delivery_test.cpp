// The topmost hit test (insets, alpha groups, clipping, activity) and the order in which pointer,
// drag, key and submit events reach the tree.
#include <gtest/gtest.h>

#include "platform/ui2d/canvas.h"
#include "platform/ui2d/graphic.h"
#include "support/interface_fonts.h"
#include "ui2d_test_support.h"

namespace velmo::platform::ui2d {
namespace {

using testing::Box;
using testing::Finger;
using testing::KeyPress;
using testing::Recorder;

// Drag events are left out, so a recorder with this mask doesn't take drags.
constexpr std::uint32_t Everything = PointerDownEvents | PointerUpEvents | PointerClickEvents |
                                     PointerEnterEvents | PointerExitEvents | SubmitEvents | SelectEvents;

// Recorders placed on nodes append "name:event" lines to the shared log, so comparing the log with
// a list checks both which events arrived and in what order.
class InputDeliveryTest : public ::testing::Test {
protected:
    // At this size one canvas unit is one screen pixel, which the conversion 540 - y in the tests
    // depends on.
    void SetUp() override { canvas.SetScreenSize(960, 540); }
    // A hit target at (x, y) from the top-left corner; screen y = 540 - canvas y.
    Node& Target(Node& parent, const std::string& name, float x, float y, float w, float h) {
        Node& node = Box(parent, name, x, y, w, h);
        // A plain box has no graphic and can't be hit; the image makes it a target.
        node.AddComponent<Image>();
        return node;
    }
    Canvas canvas{velmo::testing::InterfaceFonts()};
    std::vector<std::string> log;
};

TEST_F(InputDeliveryTest, TheLastDrawnTargetUnderThePointerWins) {
    Node& back = Target(canvas.Root(), "Back", 0, 0, 400, 400);
    Node& front = Target(canvas.Root(), "Front", 100, 100, 100, 100);
    EXPECT_EQ(canvas.HitTest({150, 540 - 150}), &front);
    EXPECT_EQ(canvas.HitTest({50, 540 - 50}), &back);
    // Siblings are drawn in order, so the first one lies underneath and Back now covers the point.
    front.SetAsFirstSibling();
    EXPECT_EQ(canvas.HitTest({150, 540 - 150}), &back);
    back.SetActive(false);
    EXPECT_EQ(canvas.HitTest({150, 540 - 150}), &front);
    // Back is already inactive, so with this target switched off nothing is left under the point.
    front.GetComponent<Image>()->SetRaycastTarget(false);
    EXPECT_EQ(canvas.HitTest({150, 540 - 150}), nullptr);
    EXPECT_EQ(canvas.HitTest({-5, -5}), nullptr);
}

struct InsetCase {
    glm::vec4 insets;  // left, bottom, right, top
    float x, y;        // screen point
    bool hit;
};

TEST_F(InputDeliveryTest, HitInsetsShrinkOrEnlargeTheHitArea) {
    Node& button = Target(canvas.Root(), "Button", 100, 100, 20, 60);  // x 100..120, screen y 380..440
    auto& image = *button.GetComponent<Image>();
    // Negative insets enlarge and positive ones shrink. A left inset of -38 moves the edge from
    // 100 to 62, so x 63 hits and 61 misses. With -76 on the left alone the area runs from 24 to
    // 120, so 25 hits and 125 misses. A bottom inset of -18 moves 380 down to 362, so 362.5 hits,
    // and an inset of 5 moves the left edge to 105, so 102 misses.
    for (const auto& c :
         {InsetCase{{0, 0, 0, 0}, 99, 400, false}, InsetCase{{-38, 0, -38, 0}, 63, 400, true},
          InsetCase{{-38, 0, -38, 0}, 61, 400, false}, InsetCase{{-76, 0, 0, 0}, 25, 400, true},
          InsetCase{{-76, 0, 0, 0}, 125, 400, false}, InsetCase{{0, -18, 0, -18}, 110, 362.5f, true},
          InsetCase{{5, 5, 5, 5}, 102, 400, false}}) {
        image.SetHitInsets(c.insets);
        EXPECT_EQ(canvas.HitTest({c.x, c.y}) == &button, c.hit) << c.insets.x << "," << c.x << "," << c.y;
    }
}

TEST_F(InputDeliveryTest, AGraphicThatDrawsNothingIsStillAHitTarget) {
    // An empty mesh builder gives a touch area that costs no drawing: no vertices and no draw
    // commands.
    struct Invisible : Graphic {
        void BuildMesh(Mesh&) override {}
    };
    Node& area = Box(canvas.Root(), "Area", 100, 100, 50, 50);
    auto& surface = area.AddComponent<Invisible>();
    // The area from 100 to 150 grows to 80 to 170 on both axes, which takes in the point at 85.
    surface.SetHitInsets({-20, -20, -20, -20});
    canvas.ForceLayout();
    EXPECT_TRUE(surface.GetMesh().Vertices.empty());
    EXPECT_EQ(canvas.HitTest({85, 540 - 85}), &area);  // in the enlarged margin
    EXPECT_TRUE(canvas.BuildDrawList().Commands.empty());
}

TEST_F(InputDeliveryTest, AGroupThatDoesNotBlockTouchesLetsThemThroughToWhatLiesBelow) {
    Node& below = Target(canvas.Root(), "Below", 0, 0, 300, 300);
    Node& overlay = Box(canvas.Root(), "Overlay", 0, 0, 300, 300);
    auto& group = overlay.AddComponent<AlphaGroup>();
    Node& caption = Target(overlay, "Caption", 0, 0, 300, 300);
    EXPECT_EQ(canvas.HitTest({150, 390}), &caption);
    // The caption sits inside the group and loses the hit through it, although its own image is
    // unchanged. The change counts from the next hit test, with no update in between.
    group.BlocksTouches = false;
    EXPECT_EQ(canvas.HitTest({150, 390}), &below);
    // A transparent group still blocks: alpha alone never changes the hit test.
    group.BlocksTouches = true;
    group.Alpha = 0;
    EXPECT_EQ(canvas.HitTest({150, 390}), &caption);
}

TEST_F(InputDeliveryTest, ClippedContentIsNotHitOutsideItsMask) {
    Node& mask = Box(canvas.Root(), "Mask", 100, 100, 100, 100);
    mask.AddComponent<RectClip>();
    // The content starts 50 to the left of the mask and covers screen x 50 to 350, but the mask
    // shows just 100 to 200. So x 75 lies on the content and still hits nothing.
    Node& content = Target(mask, "Content", -50, 0, 300, 100);
    EXPECT_EQ(canvas.HitTest({150, 390}), &content);
    EXPECT_EQ(canvas.HitTest({75, 390}), nullptr);
}

TEST_F(InputDeliveryTest, ATapDeliversEnterDownSelectUpClickExitInOrder) {
    Node& button = Target(canvas.Root(), "Button", 100, 100, 100, 100);
    button.AddComponent<Recorder>(log, Everything);
    canvas.HandleInput(Finger(InputKind::FingerDown, 150, 390));
    // The finger slips by 2 px on each axis between press and release, which still counts as a
    // tap.
    canvas.HandleInput(Finger(InputKind::FingerUp, 152, 388));
    // Selection comes before the down event, so a down handler already finds its node selected.
    // The exit at the end doesn't clear the selection.
    EXPECT_EQ(log, (std::vector<std::string>{"Button:enter", "Button:select", "Button:down", "Button:up",
                                             "Button:click", "Button:exit"}));
    EXPECT_EQ(canvas.Selected(), &button);
}

TEST_F(InputDeliveryTest, EventsBubbleToTheNearestAncestorThatHandlesThem) {
    // The button has no graphic, so the pointer can hit just its child. The child handles nothing,
    // and both events climb to the button.
    Node& button = Box(canvas.Root(), "Button", 100, 100, 100, 100);
    button.AddComponent<Recorder>(log, PointerDownEvents | PointerClickEvents);
    Target(button, "Visual", 0, 0, 100, 100);  // the hit graphic is a child
    canvas.HandleInput(Finger(InputKind::FingerDown, 150, 390));
    canvas.HandleInput(Finger(InputKind::FingerUp, 150, 390));
    EXPECT_EQ(log, (std::vector<std::string>{"Button:down", "Button:click"}));
}

TEST_F(InputDeliveryTest, ReleasingElsewhereOrWithAnotherButtonGivesNoPrimaryClick) {
    Node& a = Target(canvas.Root(), "A", 0, 0, 100, 100);
    Node& b = Target(canvas.Root(), "B", 200, 0, 100, 100);
    a.AddComponent<Recorder>(log,
                             PointerDownEvents | PointerUpEvents | PointerClickEvents | PointerExitEvents);
    b.AddComponent<Recorder>(log, PointerClickEvents);
    canvas.HandleInput(Finger(InputKind::FingerDown, 50, 490));
    canvas.HandleInput(Finger(InputKind::FingerMove, 250, 490));
    canvas.HandleInput(Finger(InputKind::FingerUp, 250, 490));
    // The up goes to the node that was pressed, even though the finger is now over B. A click
    // needs press and release on the same target, so neither node gets one.
    EXPECT_EQ(log, (std::vector<std::string>{"A:down", "A:exit", "A:up"}));
    log.clear();
    canvas.HandleInput(Finger(InputKind::FingerDown, 50, 490, MouseFinger, 2));
    canvas.HandleInput(Finger(InputKind::FingerUp, 50, 490, MouseFinger, 2));
    // Button 2 does produce a click, but the event carries its button, which the recorder writes
    // as "click2"; a handler can tell it from a primary click.
    EXPECT_EQ(log, (std::vector<std::string>{"A:down", "A:up", "A:click2"}));
}

TEST_F(InputDeliveryTest, ADragOverAThresholdGoesToTheDragHandlerAndCancelsTheClick) {
    Node& list = Target(canvas.Root(), "List", 0, 0, 400, 400);
    list.AddComponent<Recorder>(log, DragEvents);
    Node& row = Target(list, "Row", 0, 0, 400, 50);
    row.AddComponent<Recorder>(log, PointerDownEvents | PointerUpEvents | PointerClickEvents);
    canvas.HandleInput(Finger(InputKind::FingerDown, 100, 520));
    canvas.HandleInput(Finger(InputKind::FingerMove, 100, 515));  // 5 px: still a tap
    canvas.HandleInput(Finger(InputKind::FingerMove, 100, 505));  // 15 px: a drag
    canvas.HandleInput(Finger(InputKind::FingerMove, 100, 480));
    canvas.HandleInput(Finger(InputKind::FingerUp, 100, 520));
    // The move to 505 crosses the threshold and causes three entries: the list begins the drag,
    // the row's press ends with an up, and the first drag follows. The move to 480 adds the second
    // drag. The release is back at the starting point over the row, yet no click comes, because
    // the drag has cancelled it.
    EXPECT_EQ(log, (std::vector<std::string>{"Row:down", "List:begindrag", "Row:up", "List:drag", "List:drag",
                                             "List:enddrag"}));
}

TEST_F(InputDeliveryTest, TwoFingersAreTrackedApart) {
    Node& a = Target(canvas.Root(), "A", 0, 0, 100, 100);
    Node& b = Target(canvas.Root(), "B", 200, 0, 100, 100);
    a.AddComponent<Recorder>(log, PointerDownEvents | PointerClickEvents);
    b.AddComponent<Recorder>(log, PointerDownEvents | PointerClickEvents);
    canvas.HandleInput(Finger(InputKind::FingerDown, 50, 490, 1));
    canvas.HandleInput(Finger(InputKind::FingerDown, 250, 490, 2));
    EXPECT_TRUE(canvas.AnyPointerDown());
    // The fingers lift in the opposite order to their presses, so each click shows that the
    // release was matched by finger and not by the latest press.
    canvas.HandleInput(Finger(InputKind::FingerUp, 250, 490, 2));
    canvas.HandleInput(Finger(InputKind::FingerUp, 50, 490, 1));
    EXPECT_EQ(log, (std::vector<std::string>{"A:down", "B:down", "B:click", "A:click"}));
    EXPECT_FALSE(canvas.AnyPointerDown());
}

TEST_F(InputDeliveryTest, EnterSubmitsTheSelectedNodeAndATapElsewhereDeselectsIt) {
    Node& button = Target(canvas.Root(), "Button", 0, 0, 100, 100);
    button.AddComponent<Recorder>(log, Everything);
    // This target handles no events; pressing it is enough to take the selection away from the
    // button.
    Target(canvas.Root(), "Empty", 300, 0, 100, 100);
    canvas.SetSelected(&button);
    canvas.HandleInput(KeyPress(Key::Enter));
    canvas.HandleInput(Finger(InputKind::FingerDown, 350, 490));
    EXPECT_EQ(log, (std::vector<std::string>{"Button:select", "Button:submit", "Button:deselect"}));
    EXPECT_EQ(canvas.Selected(), nullptr);
}

TEST_F(InputDeliveryTest, AGroupThatRefusesInteractionKeepsItsSelectablesFromTakingTheFocus) {
    Node& panel = Box(canvas.Root(), "Panel", 0, 0, 200, 200);
    auto& group = panel.AddComponent<AlphaGroup>();
    Node& button = Target(panel, "Button", 0, 0, 100, 100);
    auto& recorder = button.AddComponent<Recorder>(log, Everything);
    group.Interactable = false;
    // The recorder's own state is untouched: the answer comes from the group on its parent.
    EXPECT_FALSE(recorder.IsInteractable());
    canvas.HandleInput(Finger(InputKind::FingerDown, 50, 490));
    EXPECT_EQ(canvas.Selected(), nullptr);
    group.Interactable = true;
    EXPECT_TRUE(recorder.IsInteractable());
}

TEST_F(InputDeliveryTest, LosingTheWindowCancelsHeldFingersWithoutAClick) {
    Node& button = Target(canvas.Root(), "Button", 0, 0, 100, 100);
    button.AddComponent<Recorder>(log, PointerDownEvents | PointerUpEvents | PointerClickEvents);
    canvas.HandleInput(Finger(InputKind::FingerDown, 50, 490));
    InputEvent lost;
    lost.Kind = InputKind::FocusLost;
    canvas.HandleInput(lost);
    // The press was already ended by the lost focus, so this late release finds nothing to finish
    // and adds no second up.
    canvas.HandleInput(Finger(InputKind::FingerUp, 50, 490));
    EXPECT_EQ(log, (std::vector<std::string>{"Button:down", "Button:up"}));
}

TEST_F(InputDeliveryTest, AHandlerMayDestroyTheNodeItRunsOn) {
    Node& button = Target(canvas.Root(), "Button", 0, 0, 100, 100);
    struct SelfDestruct : Component {
        std::uint32_t HandledEvents() const override { return PointerClickEvents | PointerUpEvents; }
        // Destroys the node during the up event, while the click of the same release is still due.
        // The node and its components must therefore stay usable until delivery is over; the log
        // shows that the recorder still gets its click.
        void OnPointerUp(PointerEvent&) override { GetNode().Destroy(); }
    };
    button.AddComponent<SelfDestruct>();
    button.AddComponent<Recorder>(log, PointerClickEvents);
    canvas.HandleInput(Finger(InputKind::FingerDown, 50, 490));
    canvas.HandleInput(Finger(InputKind::FingerUp, 50, 490));
    // The node is expected to be gone from the tree once an update has run, not straight after
    // Destroy.
    canvas.Update(0.016f);
    EXPECT_EQ(canvas.Root().ChildCount(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"Button:click"}));
}

}  // namespace
}  // namespace velmo::platform::ui2d
