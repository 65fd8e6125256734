// The reactions picker's packing and the banners' timeline and placement as tables, and one banner
// on a canvas stepped by a fake clock: shown, restarted by a second reaction, held, faded and hidden;
// fitted beside a panel on either side and centred again without one.
#include <gtest/gtest.h>

#include <optional>

#include "common/preference_store.h"
#include "game/reaction_banner.h"
#include "game/reaction_picker.h"
#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "platform/core/fake_clock.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/node.h"
#include "support/interface_fonts.h"
#include "ui/game_preferences.h"
#include "ui/localized_text_label.h"
#include "ui/ui_elements.h"
#include "ui/ui_motion.h"

namespace velmo::testing {
namespace {

struct PackingCase {
    float width, height, target;
    bool packed;
    int rows;
    float rowHeight, contentHeight, labelSize;
    ReactionPicker::Box second, last;
};

TEST(ReactionPickerPacking, RowsFollowTheViewportAndTheTarget) {
    const PackingCase cases[] = {
        // Five rows of the target fit: one column at the target height.
        {285, 400, 72, false, 5, 72, 360, 21, {0, 72, 285, 72}, {0, 288, 285, 72}},
        // A short panel: two columns of three rows, 8 apart, the fifth row across the whole width.
        {285, 300, 72, true, 3, 72, 216, 17, {146.5f, 0, 138.5f, 72}, {0, 144, 285, 72}},
        // Shorter still: the rows share the height.
        {300, 150, 72, true, 3, 50, 150, 17, {154, 0, 146, 50}, {0, 100, 300, 50}},
        // A small target is raised to 64.
        {285, 400, 50, false, 5, 64, 320, 21, {0, 64, 285, 64}, {0, 256, 285, 64}},
        // Exactly five targets high is not short.
        {285, 360, 72, false, 5, 72, 360, 21, {0, 72, 285, 72}, {0, 288, 285, 72}},
    };
    for (const PackingCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << ", target " << c.target);
        const auto a = ReactionPicker::Arrange(c.width, c.height, c.target);
        EXPECT_EQ(a.Packed, c.packed);
        EXPECT_EQ(a.Columns, c.packed ? 2 : 1);
        EXPECT_EQ(a.Rows, c.rows);
        EXPECT_FLOAT_EQ(a.Gap, c.packed ? 8 : 0);
        EXPECT_FLOAT_EQ(a.RowHeight, c.rowHeight);
        EXPECT_FLOAT_EQ(a.ContentHeight, c.contentHeight);
        EXPECT_FLOAT_EQ(a.LabelSize, c.labelSize);
        for (auto [got, want] : {std::pair{a.Cells[1], c.second}, std::pair{a.Cells[4], c.last}}) {
            EXPECT_FLOAT_EQ(got.X, want.X);
            EXPECT_FLOAT_EQ(got.Y, want.Y);
            EXPECT_FLOAT_EQ(got.Width, want.Width);
            EXPECT_FLOAT_EQ(got.Height, want.Height);
        }
    }
}

struct FitCase {
    std::optional<float> edge;
    bool left;
    float x, scale;
};

TEST(ReactionBannerPlacement, CentredInTheSpaceBesideThePanelAndNeverGrown) {
    const FitCase cases[] = {
        {std::nullopt, false, 0, 1},
        {std::nullopt, true, 0, 1},
        // A panel on the right from x 100: the span ends 10 before it.
        {100, false, -195, 1},
        // A panel on the left up to x 300: 170 units remain, the bubble shrinks to fit with 8 spare.
        {300, true, 395, (170.0f - 8) / 242},
        // A panel over everything: nothing remains.
        {600, true, 480, 0},
        {-600, false, -480, 0},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.edge ? *c.edge : -1) << (c.left ? " left" : " right"));
        const auto fit = ReactionBanner::FitSpan(-480, 480, c.edge, c.left);
        EXPECT_FLOAT_EQ(fit.X, c.x);
        EXPECT_NEAR(fit.Scale, c.scale, 1e-6);
    }
}

struct PoseCase {
    double elapsed;
    bool own, reduced;
    float opacity, offset;
    bool visible;
};

TEST(ReactionBannerTimeline, SlidesInHoldsFiveSecondsAndFadesOut) {
    const PoseCase cases[] = {
        {0, true, false, 0, -7, true},  // the own bubble rises into place
        {0, false, false, 0, 7, true},  // the opponent's descends
        {0.08, true, false, 0.5f, -3.5f, true},
        {0.16, true, false, 1, 0, true},
        {3, false, false, 1, 0, true},
        {5.159, false, false, 1, 0, true},
        {5.25, true, false, 0.5f, 0, true},  // half-way through the 0.18 s fade
        {5.34, true, false, 0, 0, false},
        {0, true, true, 0, 0, true},  // reduced motion: no slide, tweens of 0.1 s
        {0.05, true, true, 0.5f, 0, true},
        {5.15, true, true, 0.5f, 0, true},
        {5.2, true, true, 0, 0, false},
    };
    for (const PoseCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.elapsed << (c.own ? " own" : " opponent") << (c.reduced ? " reduced" : ""));
        const auto pose = ReactionBanner::PoseAt(c.elapsed, c.own, c.reduced);
        EXPECT_NEAR(pose.Opacity, c.opacity, 1e-4);
        EXPECT_NEAR(pose.Offset, c.offset, 1e-4);
        EXPECT_EQ(pose.Visible, c.visible);
    }
}

TEST(ReactionBannerTimeline, SymbolsOfThePhrases) {
    EXPECT_EQ(ReactionBanner::Symbol("hello"), GlyphKind::Wave);
    EXPECT_EQ(ReactionBanner::Symbol("good_luck"), GlyphKind::Luck);
    EXPECT_EQ(ReactionBanner::Symbol("nice_move"), GlyphKind::Spark);
    EXPECT_EQ(ReactionBanner::Symbol("thanks"), GlyphKind::Heart);
    EXPECT_EQ(ReactionBanner::Symbol("good_game"), GlyphKind::FinishFlag);
    EXPECT_EQ(ReactionBanner::Symbol("shout"), GlyphKind::Chat);
}

class BannerOnCanvas : public ::testing::Test {
protected:
    void SetUp() override {
        if (auto missing = MissingInterfaceFonts()) GTEST_SKIP() << *missing;
        GameLocale::Initialize(UiLanguage::English, nullptr, true);
        GamePreferences::UseStore(&store);
        canvas.SetScreenSize(960, 540);
        canvas.SetClock(&clock);
        layer = &UiElements::Rect("Reaction announcements", canvas.Root());
        UiElements::Stretch(*layer);
        canvas.ForceLayout();
    }
    void TearDown() override { GamePreferences::UseStore(nullptr); }
    void RunFor(double seconds) {
        const int frames = static_cast<int>(seconds / step + 0.5);
        for (int i = 0; i < frames; ++i) {
            clock.BeginFrame();
            canvas.Update(static_cast<float>(step));
        }
    }

    static constexpr double step = 0.02;
    MemoryPreferenceStore store;
    platform::FakeClock clock{step};
    platform::ui2d::Canvas canvas{InterfaceFonts()};
    platform::ui2d::Node* layer = nullptr;
};

TEST_F(BannerOnCanvas, ASecondReactionRestartsTheSlideAndHoldsFromItself) {
    ReactionBanner& banner = ReactionBanner::Create(*layer, false);
    EXPECT_FALSE(banner.Showing());
    EXPECT_EQ(banner.GetNode().Name(), "Opponent reaction");

    banner.Show("hello", L::Raw("<b>House</b>"));
    RunFor(0.08);
    EXPECT_TRUE(banner.Showing());
    EXPECT_GT(banner.Opacity(), 0.2f);
    EXPECT_LT(banner.Opacity(), 0.8f);
    EXPECT_GT(banner.Body()->AnchoredPosition().y, 0);  // still coming down
    RunFor(1.92);                                       // 2 s in
    EXPECT_FLOAT_EQ(banner.Opacity(), 1);
    EXPECT_FLOAT_EQ(banner.Body()->AnchoredPosition().y, 0);
    EXPECT_EQ(banner.Phrase()->Text(), "Hello!");
    EXPECT_EQ(banner.Speaker()->Text(), "<b>House</b>");  // a name, never markup

    banner.Show("thanks", L::Raw("House"));
    RunFor(0.02);
    EXPECT_LT(banner.Opacity(), 0.5f);  // slid in again from the start
    EXPECT_EQ(banner.Phrase()->Text(), "Thanks");
    RunFor(5.0);  // 5.02 s after the second: 3 s past the first one's end
    EXPECT_TRUE(banner.Showing());
    EXPECT_FLOAT_EQ(banner.Opacity(), 1);
    RunFor(0.4);
    EXPECT_FALSE(banner.Showing());
}

TEST_F(BannerOnCanvas, FitsBesideAPanelOnEitherSideAndReturnsToTheCentre) {
    ReactionBanner& banner = ReactionBanner::Create(*layer, true);
    platform::ui2d::Node& frame = UiElements::Rect("Game panel frame", canvas.Root());
    UiElements::Box(frame, 660, 0, 300, 540);
    canvas.ForceLayout();
    banner.Show("good_game", L::T("common.you"));
    banner.FitBeside(&frame);
    EXPECT_FLOAT_EQ(banner.GetNode().AnchoredPosition().x, (-480.0f + 170) / 2);
    EXPECT_FLOAT_EQ(banner.GetNode().AnchoredPosition().y, 5);
    EXPECT_FLOAT_EQ(banner.GetNode().LocalScale().x, 1);

    // The panel moves to the left and widens: the bubble follows late in the frame and shrinks.
    GamePreferences::SetPanelLeft(true);
    UiElements::Box(frame, 0, 0, 800, 540);
    RunFor(0.02);
    EXPECT_FLOAT_EQ(banner.GetNode().AnchoredPosition().x, (330.0f + 480) / 2);
    EXPECT_NEAR(banner.GetNode().LocalScale().x, (150.0f - 8) / 242, 1e-5);

    banner.FitBeside(nullptr);
    EXPECT_FLOAT_EQ(banner.GetNode().AnchoredPosition().x, 0);
    EXPECT_FLOAT_EQ(banner.GetNode().LocalScale().x, 1);
}

}  // namespace
}  // namespace velmo::testing
