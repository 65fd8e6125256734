// The replay panel on a stepped clock: the disc and the column on either side and beside a notch,
// text rows cut 12 u inside the disc, the boxes of the controls, a new layout only when the size or
// the safe area changed, and every control wired to its callback (the timeline with its value).
#include "screens/history/replay_panel_view.h"

#include <gtest/gtest.h>

#include <utility>

#include <string>
#include <vector>

#include "localisation/l.h"
#include "ui/controls_test_support.h"
#include "ui/icon_button.h"
#include "ui/localized_text_label.h"
#include "ui/sun_panel.h"
#include "ui/ui_control.h"
#include "ui/ui_slider.h"

namespace velmo {
namespace {

using platform::ui2d::Node;
using platform::ui2d::Rect;

class ReplayPanelViewTest : public testing::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        device.Width = 960;
        device.Height = 540;
        device.Safe = {0, 0, 960, 540};
    }
    ReplayPanelView& Build() {
        view = &ReplayPanelView::Build(
            canvas.Root(), L::T("history.you_win"), [this] { calls.push_back("history"); },
            [this] { calls.push_back("support"); }, [this] { calls.push_back("previous"); },
            [this] { calls.push_back("next"); }, [this] { calls.push_back("toggle"); },
            [this](float v) { calls.push_back("seek " + std::to_string(static_cast<int>(v))); }, &device);
        Frame();
        canvas.ForceLayout();
        return *view;
    }
    // A node's rectangle in the panel's own space (the panel fills the 960 x 540 screen, one unit a pixel).
    Rect InPanel(const Node& node) {
        Rect r = node.ScreenRect();
        r.X -= 480;
        r.Y -= 270;
        return r;
    }
    // The rectangle from the column's top-left corner, y downward.
    Rect InColumn(const Node& node) {
        const Rect column = view->Frame()->ScreenRect();
        const Rect r = node.ScreenRect();
        return {r.X - column.X, column.YMax() - r.YMax(), r.Width, r.Height};
    }

    ReplayPanelView* view = nullptr;
    std::vector<std::string> calls;
};

TEST_F(ReplayPanelViewTest, TheDiscAndColumnFollowTheSideAndTheSafeMarginAndRowsStayInsideTheDisc) {
    struct Case {
        bool left;
        float safeLeft, safeRight;  // pixels cut off on each side
    };
    const Case cases[] = {{false, 0, 0}, {true, 0, 0}, {false, 0, 48}, {true, 60, 0}, {true, 0, 48}};
    const float u = 540.0f / 720;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left ? "left" : "right") + " safe " + std::to_string(c.safeLeft) + "/" +
                     std::to_string(c.safeRight));
        GamePreferences::SetPanelLeft(c.left);
        device.Safe = {c.safeLeft, 0, 960 - c.safeLeft - c.safeRight, 540};
        if (view) view->GetNode().Destroy();
        Build();
        const float inset = c.left ? c.safeLeft : c.safeRight;
        const SunPanel& sun = *view->Sun();
        EXPECT_NEAR(sun.Radius(), 860 * u, 1e-3);
        EXPECT_NEAR(sun.Center().x, c.left ? -480 + inset - 620 * u : 480 - inset + 620 * u, 1e-3);
        EXPECT_NEAR(sun.Center().y, 0, 1e-3);
        const Rect column = InPanel(*view->Frame());
        EXPECT_NEAR(column.Width, 208 * u, 1e-3);
        EXPECT_NEAR(column.Height, 540, 1e-3);
        EXPECT_NEAR(column.X, c.left ? -480 + inset + 16 * u : 480 - inset - 16 * u - 208 * u, 1e-3);

        // Text rows: from their top, the column's width less what lies beyond the disc (12 u in).
        struct Row {
            const Node* node;
            float top, height;
        };
        const Row rows[] = {{view->Heading(), 104, 42},
                            {view->Result(), 148, 44},
                            {&view->Detail.Get()->GetNode(), 198, 94},
                            {&view->Counter.Get()->GetNode(), 302, 40}};
        bool anyCut = false;
        for (const Row& row : rows) {
            const Rect box = InColumn(*row.node);
            const Rect r = InPanel(*row.node);
            EXPECT_NEAR(box.Y, row.top * u, 1e-3);
            EXPECT_NEAR(box.Height, row.height * u, 1e-3);
            const float top = r.YMax(), bottom = r.Y;
            if (c.left) {
                const float edge = std::min(sun.RightEdgeAt(top), sun.RightEdgeAt(bottom)) - 12 * u;
                EXPECT_NEAR(box.X, 0, 1e-3);
                EXPECT_NEAR(r.X + r.Width, std::min(column.X + column.Width, edge), 1e-2);
                anyCut = anyCut || r.Width < column.Width - 0.5f;
            } else {
                const float edge = std::max(sun.LeftEdgeAt(top), sun.LeftEdgeAt(bottom)) + 12 * u;
                EXPECT_NEAR(r.X, std::max(column.X, edge), 1e-2);
                EXPECT_NEAR(r.X + r.Width, column.X + column.Width, 1e-2);
                anyCut = anyCut || r.Width < column.Width - 0.5f;
            }
        }
        EXPECT_TRUE(anyCut) << "the disc's curve cuts the rows near the top";

        // The controls' boxes in the column.
        struct Box {
            const Node* node;
            float x, y, w, h;
        };
        const Box boxes[] = {
            {view->Back(), c.left ? -8.0f : 0.0f, 0, 96, 96},
            {view->Help(), c.left ? 88.0f : 108.0f, 0, c.left ? 120.0f : 100.0f, 96},
            {&view->Timeline.Get()->GetNode(), 0, 350, 208, 96},
        };
        for (const Box& b : boxes) {
            const Rect r = InColumn(*b.node);
            EXPECT_NEAR(r.X, b.x * u, 1e-3) << b.node->Name();
            EXPECT_NEAR(r.Y, b.y * u, 1e-3) << b.node->Name();
            EXPECT_NEAR(r.Width, b.w * u, 1e-3) << b.node->Name();
            EXPECT_NEAR(r.Height, b.h * u, 1e-3) << b.node->Name();
        }
        // The turn buttons share their row's part inside the disc (12 u in), half each, and the play
        // capsule takes its own row's part: none crosses the disc's curved edge.
        const auto span = [&](float top, float height) {
            const float rowTop = column.Y + column.Height - top * u, rowBottom = rowTop - height * u;
            if (c.left) {
                const float edge = std::min(sun.RightEdgeAt(rowTop), sun.RightEdgeAt(rowBottom)) - 12 * u;
                return std::pair<float, float>{column.X, std::min(column.X + column.Width, edge)};
            }
            const float edge = std::max(sun.LeftEdgeAt(rowTop), sun.LeftEdgeAt(rowBottom)) + 12 * u;
            return std::pair<float, float>{std::max(column.X, edge), column.X + column.Width};
        };
        const auto turns = span(496, 96);
        const Rect previous = InPanel(view->Previous.Get()->Rect()), next = InPanel(view->Next.Get()->Rect());
        EXPECT_NEAR(previous.X, turns.first, 1e-2);
        EXPECT_NEAR(previous.X + previous.Width, next.X, 1e-2);
        EXPECT_NEAR(next.X + next.Width, turns.second, 1e-2);
        EXPECT_NEAR(previous.Width, next.Width, 1e-2);
        EXPECT_NEAR(InColumn(view->Previous.Get()->Rect()).Y, 496 * u, 1e-3);
        EXPECT_NEAR(InColumn(view->Previous.Get()->Rect()).Height, 96 * u, 1e-3);
        const auto playRow = span(616, 80);
        const Rect play = InPanel(view->Play.Get()->Rect());
        EXPECT_NEAR(play.X, playRow.first, 1e-2);
        EXPECT_NEAR(play.X + play.Width, playRow.second, 1e-2);
        EXPECT_NEAR(InColumn(view->Play.Get()->Rect()).Y, 616 * u, 1e-3);
        EXPECT_NEAR(InColumn(view->Play.Get()->Rect()).Height, 80 * u, 1e-3);
        // On the right the back arrow moves in by 16 u.
        EXPECT_NEAR(view->BackButton()->Icon()->GetNode().AnchoredPosition().x, c.left ? 0 : 16 * u, 1e-3);
    }
}

TEST_F(ReplayPanelViewTest, ARowBeyondTheDiscKeepsOneUnitAndNeverAnEndlessPosition) {
    for (bool left : {false, true}) {
        GamePreferences::SetPanelLeft(left);
        if (view) view->GetNode().Destroy();
        Build();
        Node& text = *view->Result();
        const float u = 540.0f / 720;
        // Far below the disc's bottom (the disc ends 860 u below the middle).
        view->PlaceSunText(text, 2000 * u, 40 * u, left ? 12 : 792, 208 * u, u, left);
        canvas.ForceLayout();
        const Rect r = InColumn(text);
        EXPECT_NEAR(r.Width, 1, 1e-3) << left;
        EXPECT_TRUE(std::isfinite(r.X)) << left;
        EXPECT_LE(r.X + r.Width, 208 * u + 1e-3) << left;
    }
}

TEST_F(ReplayPanelViewTest, ItLaysOutAgainOnlyWhenTheSizeOrTheSafeAreaChanged) {
    Build();
    const int built = view->LayoutCount();
    Frame(5);
    EXPECT_EQ(view->LayoutCount(), built);
    device.Safe = {0, 0, 900, 540};
    Frame();
    EXPECT_EQ(view->LayoutCount(), built + 1);
    canvas.ForceLayout();
    EXPECT_NEAR(InPanel(*view->Frame()).X, 480 - 60 - 12 - 156, 1e-3);
    canvas.SetScreenSize(1200, 540);
    Frame();
    EXPECT_EQ(view->LayoutCount(), built + 2);
    Frame(3);
    EXPECT_EQ(view->LayoutCount(), built + 2);
}

TEST_F(ReplayPanelViewTest, EveryControlRunsItsCallbackAndTheTimelineSeeksByValue) {
    Build();
    Frame(30);
    view->BackButton()->Activate();
    view->Help()->GetComponent<UiControl>()->Activate();
    view->Previous->Activate();
    view->Next->Activate();
    view->Play->Activate();
    UiSlider& timeline = *view->Timeline.Get();
    EXPECT_TRUE(timeline.WholeNumbers());
    EXPECT_EQ(timeline.MinValue(), 0);
    timeline.SetRange(0, 6);
    // A tap at the right end of the track picks the last turn.
    canvas.ForceLayout();
    const Rect track = timeline.HandleArea()->ScreenRect();
    Tap(track.X + track.Width - 1, track.Y + track.Height / 2);
    timeline.SetValue(2, false);  // placed by the panel's owner: no seek
    EXPECT_EQ(calls,
              (std::vector<std::string>{"history", "support", "previous", "next", "toggle", "seek 6"}));
    EXPECT_EQ(view->Detail->Text(), "");
    EXPECT_FALSE(view->Detail->RichText());
}

}  // namespace
}  // namespace velmo
