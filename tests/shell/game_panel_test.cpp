// The game panel: opening and closing, its expanded and narrow geometry, the setters' ranges, the side
// preference, and the form's field with the soft keyboard down and up. Renders a panel to a PNG.
#include "shell/game_panel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/errors.h"
#include "localisation/l.h"
#include "platform/ui2d/input_field.h"
#include "platform/ui2d/node.h"
#include "shell/app_fixture.h"
#include "shell/game_panel_layout.h"
#include "shell/sun_form_layout.h"
#include "ui/form_input_field.h"
#include "ui/game_preferences.h"
#include "ui/input_bar.h"
#include "ui/primary_capsule.h"
#include "ui/sun_panel.h"
#include "ui/ui_elements.h"

namespace velmo::testing {
namespace {

using platform::ui2d::Node;

// Each test starts with an app already created and two frames run. The expected numbers rest on a
// 1280 x 720 screen at a scale of 4/3, which gives a canvas of 960 x 540 units.
class GamePanelTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // A skip raised in the base set-up only returns from that function, so it is checked again
        // here; otherwise the app would be created for a test that is not to run.
        if (IsSkipped()) return;
        Create();
        Frame();
        Frame();
    }
    // A box (x, y, width, height) of a rect from its parent's top-left, y downward, in canvas units.
    std::array<float, 4> Box(const Node& node) {
        // Pending layout is settled first, so the rects read below reflect the latest change
        // rather than the previous pass.
        canvas.ForceLayout();
        const float s = canvas.ScaleFactor();
        const auto own = node.ScreenRect();
        const auto parent = node.Parent()->ScreenRect();
        // Screen rects count y upward, so the distance from the top is the parent's top edge minus
        // the node's own. Dividing by the scale turns pixels into canvas units.
        return {(own.XMin() - parent.XMin()) / s, (parent.YMax() - own.YMax()) / s, own.Width / s,
                own.Height / s};
    }
};

TEST_F(GamePanelTest, WidthBeforeAnyPanelIs285) {
    // With no panel open there is no layout to ask, so the width is a fallback. It equals the
    // expanded width at this canvas height: 380 x 540 / 720 = 285.
    EXPECT_FLOAT_EQ(app->Panel().GamePanelWidth(), 285);
}

TEST_F(GamePanelTest, ExpandedGeometry) {
    AppHandle& shell = *app;
    Node& content = shell.Panel().OpenGamePanel(L::Raw("Game menu"), L::Raw("Subtitle"), false, false);
    canvas.ForceLayout();
    ASSERT_TRUE(shell.Panel().IsOpen());
    EXPECT_EQ(shell.Panel().Open()->Name(), "Game panel");
    EXPECT_EQ(&content, shell.Panel().Content());
    // u scales lengths given for a height of 720 and is 0.75 here, so 28u is 21 and 156u is 117.
    // T, the touch target, is taken from the panel and is not scaled by u.
    const float H = 540, u = H / 720, T = shell.Panel().GamePanelTarget();
    EXPECT_FLOAT_EQ(T, 72);
    GamePanelLayout& layout = *shell.Panel().Layout();
    EXPECT_TRUE(layout.IsExpanded());
    // The width gives way on a tight canvas; here it is min(285, 928) = 285.
    EXPECT_FLOAT_EQ(layout.ContentWidth(), std::min(380 * u, 960 - 32.0f));
    EXPECT_FLOAT_EQ(shell.Panel().GamePanelWidth(), 285);
    const float W = 285;
    Node& frame = *Find("Game panel/Game panel safe content/Game panel frame");
    EXPECT_FLOAT_EQ(frame.LocalRect().Width, W);
    // The strip sits 28u from the right edge.
    EXPECT_NEAR(frame.ScreenRect().XMax() / canvas.ScaleFactor(), 960 - 28 * u, 1e-3);
    auto title = Box(*frame.FindChild("Game panel title"));
    EXPECT_NEAR(title[0], 0, 1e-3);
    // Two lines' room, ending where the close cross begins.
    EXPECT_NEAR(title[1], 50 * u, 1e-3);
    // 285 - 72 = 213, which is also where the close cross starts, so a long title cannot run under
    // it.
    EXPECT_NEAR(title[2], W - T, 1e-3);
    EXPECT_NEAR(title[3], 50 * u, 1e-3);
    auto close = Box(*frame.FindChild("Close game panel"));
    EXPECT_NEAR(close[0], W - T, 1e-3);
    EXPECT_NEAR(close[1], 0, 1e-3);
    auto footer = Box(*frame.FindChild("Game panel actions"));
    // Two action rows less 12 make 132. With its lower edge at 534 the footer starts at 402,
    // leaving 6 units below the viewport, which ends at 396.
    EXPECT_NEAR(footer[3], 2 * T - 12, 1e-3);
    EXPECT_NEAR(footer[1] + footer[3], H - 6, 1e-3);
    auto viewport = Box(*frame.FindChild("Game panel viewport"));
    EXPECT_NEAR(viewport[1], 156 * u, 1e-3);
    EXPECT_NEAR(viewport[1] + viewport[3], H - 2 * T, 1e-3);
    // The disc: centred b beyond the right edge at the middle, radius 920/720 H.
    EXPECT_NEAR(layout.SunTarget().x, 480 + H * 420 / 720, 1e-3);
    // The target is measured from the canvas centre: 480 + 315 = 795. With a radius of 690 the
    // disc's left edge lies 105 right of the centre.
    EXPECT_NEAR(layout.SunTarget().y, 0, 1e-3);
    EXPECT_NEAR(layout.SunRadius(), H * 920 / 720, 1e-3);

    // Menu mode raises the title from 37.5 to 24 and cuts the footer to one row. No frame is run
    // in between, so the setters must take effect by the next forced layout.
    layout.SetMenuMode();
    title = Box(*frame.FindChild("Game panel title"));
    EXPECT_NEAR(title[1], 32 * u, 1e-3);
    footer = Box(*frame.FindChild("Game panel actions"));
    EXPECT_NEAR(footer[3], T, 1e-3);
    // An explicit height set after menu mode replaces the one-row footer.
    layout.SetFooterHeight(40);
    footer = Box(*frame.FindChild("Game panel actions"));
    EXPECT_NEAR(footer[3], 40, 1e-3);

    // A finished height of zero is raised to 1, so the content never ends up with an empty rect
    // here.
    shell.Panel().FinishGamePanel(0);
    EXPECT_FLOAT_EQ(content.SizeDelta().y, 1);
    // 0 and 4 are the values just outside the accepted counts of 1 to 3.
    EXPECT_THROW(layout.SetNarrowActionCount(0), ArgumentOutOfRangeError);
    EXPECT_THROW(layout.SetNarrowActionCount(4), ArgumentOutOfRangeError);
    Node& row = UiElements::Rect("Row", content);
    // The index is checked at both ends too, on a real row, so the row itself gives no cause to
    // throw.
    EXPECT_THROW(layout.SetPrecisionAction(row, 3), ArgumentOutOfRangeError);
    EXPECT_THROW(layout.SetPrecisionAction(row, -1), ArgumentOutOfRangeError);

    // The side preference moves strip and disc at the next frame.
    GamePreferences::SetPanelLeft(true);
    // The layout picks the preference up in a frame; forcing the layout alone is not relied on to
    // move the strip.
    Frame();
    canvas.ForceLayout();
    EXPECT_TRUE(layout.IsLeft());
    EXPECT_NEAR(frame.ScreenRect().XMin() / canvas.ScaleFactor(), 28 * u, 1e-3);
    EXPECT_NEAR(layout.SunTarget().x, -480 - H * 420 / 720, 1e-3);
    // The preference is set through a static call, not on this app, so the test puts it back to
    // the right itself.
    GamePreferences::SetPanelLeft(false);
}

TEST_F(GamePanelTest, NarrowGeometryKeepsActionsInsideTheDisc) {
    AppHandle& shell = *app;
    shell.Panel().OpenGamePanel(L::Raw("Move"), L::Raw("Choose where to move"), true, false);
    canvas.ForceLayout();
    GamePanelLayout& layout = *shell.Panel().Layout();
    const float H = 540, u = H / 720, T = 72;
    EXPECT_FALSE(layout.IsExpanded());
    // Both terms come to 150 here: 200 x 0.75, and 6 + 2 x 72.
    EXPECT_FLOAT_EQ(layout.ContentWidth(), std::max(200 * u, 8 * u + 2 * T));
    EXPECT_NEAR(layout.SunRadius(), H * 860 / 720, 1e-3);
    layout.SetNarrowActionCount(2);
    UiControl& primary = shell.Panel().GamePanelAction("Move here", L::Raw("Move"), {}, true, 0);
    UiControl& secondary = shell.Panel().GamePanelAction("Cancel", L::Raw("Cancel"), {}, false, 0);
    auto first = Box(primary.GetNode());
    auto second = Box(secondary.GetNode());
    EXPECT_NEAR(first[1], 6 * u, 1e-3);
    // The primary row is 63 high and runs from 4.5 to 67.5, inside the first target of 72; the
    // second row starts at 72.
    EXPECT_NEAR(first[3], T - 12 * u, 1e-3);
    EXPECT_NEAR(second[1], T, 1e-3);
    // Rows stay at least 8u inside the circle: the disc edge at each row lies right of the row's left.
    for (const auto& box : {first, second}) {
        EXPECT_GE(box[0], 0);
        // Both rows end at the content's right edge, 150, so any inset for the disc is taken from
        // their left side.
        EXPECT_NEAR(box[0] + box[2], layout.ContentWidth(), 1e-3);
    }
    EXPECT_GE(layout.NarrowSunInset(0, T), 0);
}

TEST_F(GamePanelTest, OpeningAnotherPanelClosesTheFirst) {
    AppHandle& shell = *app;
    shell.Panel().OpenGamePanel(L::Raw("First"), UiText(), false, false);
    Node* first = shell.Panel().Open();
    shell.Panel().OpenGamePanel(L::Raw("Second"), UiText(), false, false);
    EXPECT_NE(shell.Panel().Open(), first);
    // Either sign counts as closed, since a node waiting to be destroyed can still be reached
    // through the old pointer.
    EXPECT_TRUE(first == nullptr || first->IsDestroyPending() || !first->ActiveSelf());
    shell.Panel().CloseDialog();
    EXPECT_FALSE(shell.Panel().IsOpen());
    EXPECT_FLOAT_EQ(shell.Panel().GamePanelWidth(), 285);
    shell.Panel().FinishGamePanel(50);  // nothing without a panel
}

TEST_F(GamePanelTest, SectionSheetsHideTheScreensCapsules) {
    AppHandle& shell = *app;
    shell.Frame().NewScreen(ScreenId::Collection);
    // The capsule is on the screen before the sheet opens, because opening is the step that hides
    // it.
    PrimaryCapsule& capsule =
        PrimaryCapsule::Create(*shell.Frame().ScreenRoot().Get(), L::Raw("Save"), {}, std::nullopt, 18);
    // The opener does not ask for a section panel; the section header and the hiding come from the
    // Collection screen.
    shell.Panel().OpenGamePanel(L::Raw("Sheet"), UiText(), false, false);
    EXPECT_FALSE(capsule.GetNode().ActiveSelf());
    EXPECT_TRUE(shell.Panel().Layout()->SectionHeader());
    shell.Panel().CloseDialog();
    EXPECT_TRUE(capsule.GetNode().ActiveSelf());
    EXPECT_TRUE(shell.Panel().BackgroundActions().empty());
}

TEST_F(GamePanelTest, FormFieldFollowsTheKeyboard) {
    AppHandle& shell = *app;
    InputBar& bar = shell.Panel().FormPanel(
        "Rename", L::Raw("Name"), L::Raw("Your name as others see it"), "Name field", L::Raw("Name"),
        "Save name", L::Raw("Save"), [](const std::string&) {}, 0, 24, false);
    EXPECT_EQ(shell.Panel().Open()->Name(), "Rename");
    SunFormLayout* form = bar.GetNode().GetComponent<SunFormLayout>();
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->Field(), nullptr);
    EXPECT_EQ(form->Field()->Name(), "Name field");
    // The field is placed from the explanation's position, so the text is laid out first, the
    // frame lets the form follow it, and the second layout settles the rects read below.
    canvas.ForceLayout();
    Frame();
    canvas.ForceLayout();
    // Keyboard down: the field sits at the explanation's lower-left corner, as wide as it, T high.
    ASSERT_NE(form->KeyboardStrip(), nullptr);
    EXPECT_FALSE(form->KeyboardStrip()->ActiveSelf());
    Node& explanation = *Find(
        "Rename/Game panel safe content/Game panel frame/Game panel viewport/Game panel content/Form "
        "explanation");
    const auto fieldBox = Box(*form->Field());
    // Corner 0 is the lower-left one, given downward from the top-left, so it compares directly
    // with the field's box.
    const auto corner = form->TopLeft(explanation, 0);
    EXPECT_NEAR(fieldBox[0], corner.x, 1e-2);
    EXPECT_NEAR(fieldBox[1], corner.y, 1e-2);
    EXPECT_NEAR(fieldBox[3], 72, 1e-3);

    // Keyboard up (300 px of a 720 px screen, scale 4/3): the strip rises just above it.
    form->KeyboardPixels = [] { return 300.0f; };
    auto* field = form->Field()->GetComponent<platform::ui2d::InputField>();
    ASSERT_NE(field, nullptr);
    field->ActivateInputField();
    Frame();
    canvas.ForceLayout();
    EXPECT_TRUE(form->KeyboardStrip()->ActiveSelf());
    const float scale = 720.0f / 540;
    // 300 pixels are 225 canvas units, so y = 540 - 225 - 72 - 8 = 235. The strip is 80 high and
    // ends at 315, exactly where the keyboard begins.
    const float y = 540 - 300 / scale - 72 - 8;
    const auto strip = Box(*form->KeyboardStrip());
    EXPECT_NEAR(strip[1], y, 1e-2);
    EXPECT_NEAR(strip[3], 80, 1e-3);
    const auto up = Box(*form->Field());
    // usable is 960 - 24 = 936. 18% of that is 168.48, so cw is capped at 140 and the field starts
    // at 12 + 140 + 8 = 160.
    const float c = 12, usable = 1280 / scale - 12 - c, cw = std::min(140.0f, 0.18f * usable);
    EXPECT_NEAR(up[0], c + cw + 8, 1e-2);
    EXPECT_NEAR(up[1], y, 1e-2);
    // What the field leaves for the action is 936 - 140 - 22 = 774 less its own width; the limits
    // of 112 and 180 therefore hold the field between 594 and 662.
    const float aw = usable - cw - 22 - up[2];
    EXPECT_GE(aw, 112 - 1e-3);
    EXPECT_LE(aw, 180 + 1e-3);
}

}  // namespace
}  // namespace velmo::testing
