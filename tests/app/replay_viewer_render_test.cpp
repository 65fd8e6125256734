// The history and the replay viewer of the app object over a match that the test backend really
// played, in both languages, drawn through SDL's offscreen driver (the 2D layer; the PNGs stay in the
// build tree): the panel in its disc, the counts-only overlay, the timeline dragged to the last turn
// and played from there to the last frame, the timeline stopping playback, and the way back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/velmo_screens.h"
#include "backend/house_opponent.h"
#include "backend/match_routes.h"
#include "backend/match_store.h"
#include "backend/replay_routes.h"
#include "backend/test_backend.h"
#include "board/board_overlay.h"
#include "board/board_view.h"
#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/offscreen_gl.h"
#include "platform/ui2d/ui2d_test_support.h"
#include "platform/window/desktop_window.h"
#include "rules/heuristic_bot.h"
#include "screens/history/history_screen.h"
#include "screens/history/meta_replay_frame.h"
#include "screens/history/replay_panel_view.h"
#include "screens/history/replay_screen.h"
#include "screens/screen_render_fixture.h"
#include "shell/app/velmo_app.h"
#include "shell/backend_accounts.h"
#include "ui/icon_button.h"
#include "ui/localized_text_label.h"
#include "ui/primary_capsule.h"
#include "ui/sun_panel.h"
#include "ui/ui_control.h"
#include "ui/ui_slider.h"

namespace velmo::testing {
namespace {

// The opacity a control's drawing is shown at.
float VisualAlpha(const UiControl& control) {
    const auto* group =
        control.Visual() ? control.Visual()->GetComponent<platform::ui2d::AlphaGroup>() : nullptr;
    return group ? group->Alpha : -1;
}

class ReplayViewerRender : public ScreenRenderFixture, public ::testing::WithParamInterface<UiLanguage> {
protected:
    HistoryScreen& History() { return VelmoScreens::Of(*app).History(); }
    ReplayScreen& Replay() { return VelmoScreens::Of(*app).Replay(); }
    void AddRoutes() override {
        backend::RegisterMatchRoutes(server, store);
        backend::RegisterReplayRoutes(server, store);
    }
    UiLanguage Language() const override { return GetParam(); }
    void Draw(const std::string& name) { DrawPicture("screens_" + name + "_" + LanguageSuffix()); }
    std::string AppAccount() { return LastBearerAccount(server); }
    // A press and a drag on the screen, in pixels from the bottom-left corner.
    void Drag(platform::ui2d::Vec2 from, platform::ui2d::Vec2 to) {
        using platform::InputKind;
        using platform::ui2d::testing::Finger;
        canvas.HandleInput(Finger(InputKind::FingerDown, from.x, from.y));
        canvas.HandleInput(Finger(InputKind::FingerMove, (from.x + to.x) / 2, from.y));
        canvas.HandleInput(Finger(InputKind::FingerMove, to.x, to.y));
        canvas.HandleInput(Finger(InputKind::FingerUp, to.x, to.y));
    }
    std::string Resolved(const VelmoApp::Label& label) {
        return label.Get() ? label.Get()->Text() : "<none>";
    }
    std::string PlayText() {
        auto* capsule = dynamic_cast<PrimaryCapsule*>(Replay().replayPlay.Get());
        return capsule && capsule->Label() ? capsule->Label()->Text() : "<none>";
    }

    backend::MatchStore store{server.SigningKey()};
};

TEST_P(ReplayViewerRender, TheTimelineLeadsToTheLastTurnAndPlaybackToTheLastFrame) {
    History().ShowHistory();
    ASSERT_TRUE(RunUntil([&] { return server.CountRequests("GET", "/api/v1/matches/history") >= 1; }));
    const std::string self = AppAccount();
    ASSERT_FALSE(self.empty());
    std::string played;
    server.Exclusive([&] {
        store.SetSeatPlayer(self, [](const GameStatePtr& state, Dice dice) {
            return HeuristicBot::ChooseTurn(state, dice, BotDifficulty::Beginner);
        });
        const auto house = backend::HouseOpponent::Attach(server, store, BotDifficulty::Beginner, "Marta");
        store.Create(house, self);
        played = store.Create(self, house);
    });
    History().ShowHistory();
    ASSERT_TRUE(RunUntil([&] { return History().metaHistory.size() == 2; }));
    Draw("history");

    Replay().OpenReplay(played);
    ASSERT_TRUE(RunUntil([&] { return app->Frame().CurrentScreen() == ScreenId::Replay; }))
        << app->Frame().CurrentScreen();
    for (int i = 0; i < 30; ++i) Frame();  // the screen fades in before it takes input
    const int frames = static_cast<int>(Replay().metaFrames.size());
    const int turns = static_cast<int>(Replay().replayTurns.size());
    ASSERT_GT(turns, 4);
    const auto& last = *Replay().metaFrames.back();

    // The panel: in its disc, the counts-only overlay on the board, the first frame paused.
    ReplayPanelView* view = Replay().replayView.Get();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Sun(), nullptr);
    EXPECT_GT(view->Sun()->Radius(), 0);
    ASSERT_NE(app->Services().Board()->Overlay(), nullptr);
    EXPECT_TRUE(app->Services().Board()->Overlay()->CountsOnly);
    UiSlider* timeline = Replay().replayTimeline.Get();
    ASSERT_NE(timeline, nullptr);
    EXPECT_EQ(timeline->MaxValue(), static_cast<float>(turns - 1));
    EXPECT_TRUE(timeline->Interactable());
    EXPECT_EQ(timeline->Value(), 0);
    EXPECT_EQ(Resolved(Replay().metaReplayCounter),
              L::T("section.replay.turn", Replay().metaFrames[0]->turn, last.turn).Resolve());
    EXPECT_EQ(PlayText(), L::T("section.replay.play").Resolve());
    // At the start there is no previous turn: the button is disabled and looks it.
    EXPECT_FALSE(Replay().metaReplayBack->Interactable());
    EXPECT_TRUE(Replay().metaReplayNext->Interactable());
    EXPECT_LT(VisualAlpha(*Replay().metaReplayBack.Get()), 0.6f);
    EXPECT_EQ(VisualAlpha(*Replay().metaReplayNext.Get()), 1.0f);
    // The app played White in this match: the result is its own.
    const bool won = last.snapshot.WhiteOff == 15;
    EXPECT_EQ(view->Result()->GetComponent<LocalizedTextLabel>()->Text(),
              L::T(won ? "history.you_win" : "history.opponent_wins").Resolve());
    Draw("replay_viewer");

    // Dragging the handle past the track's right end picks the last turn start, shown at once.
    canvas.ForceLayout();
    const auto track = timeline->HandleArea()->ScreenRect();
    const platform::ui2d::Vec2 start{track.X + 1, track.Y + track.Height / 2};
    Drag(start, {track.X + track.Width + 40, start.y});
    EXPECT_EQ(timeline->Value(), static_cast<float>(turns - 1));
    EXPECT_EQ(Replay().metaFrame, Replay().replayTurns.back());
    EXPECT_FALSE(Replay().replayPlaying);
    ASSERT_NE(app->Services().Board()->CurrentSnapshot(), nullptr);
    ASSERT_NE(app->Services().Board()->CurrentSnapshot()->Presentation, nullptr);
    EXPECT_EQ(app->Services().Board()->CurrentSnapshot()->Presentation->Kind, BoardPresentationKind::Reset);

    // Play from there to the last frame.
    Replay().replayPlay->Activate();
    EXPECT_TRUE(Replay().replayPlaying);
    EXPECT_EQ(PlayText(), L::T("section.replay.pause").Resolve());
    ASSERT_TRUE(RunUntil([&] { return !Replay().replayPlaying; }, 120));
    EXPECT_EQ(Replay().metaFrame, frames - 1);
    EXPECT_TRUE(last.snapshot.WhiteOff == 15 || last.snapshot.BlackOff == 15);
    EXPECT_EQ(app->Services().Board()->CurrentSnapshot()->Points, last.snapshot.Points);
    EXPECT_EQ(PlayText(), L::T("section.replay.play").Resolve());
    EXPECT_FALSE(Replay().metaReplayNext->Interactable());
    EXPECT_LT(VisualAlpha(*Replay().metaReplayNext.Get()), 0.6f);
    EXPECT_EQ(VisualAlpha(*Replay().metaReplayBack.Get()), 1.0f);
    // The turn buttons keep apart and their labels, like the play label, keep to their boxes.
    canvas.ForceLayout();
    const auto previousBox = Replay().metaReplayBack->Rect().ScreenRect();
    const auto nextBox = Replay().metaReplayNext->Rect().ScreenRect();
    EXPECT_LE(previousBox.XMax(), nextBox.XMin() + 0.5f);
    for (UiControl* control :
         {Replay().metaReplayBack.Get(), Replay().metaReplayNext.Get(), Replay().replayPlay.Get()}) {
        std::vector<platform::ui2d::TextLabel*> labels;
        control->Rect().GetComponentsInChildren(labels, false);
        ASSERT_FALSE(labels.empty());
        for (auto* label : labels) {
            const auto box = label->GetNode().LocalRect();
            EXPECT_LE(label->Layout().Width, box.Width + 0.5f) << label->Text();
            EXPECT_LE(label->Layout().Height, box.Height + 0.5f) << label->Text();
            EXPECT_FALSE(platform::BreaksInsideWord(label->Shaped(), label->Layout())) << label->Text();
            EXPECT_LE(label->GetNode().ScreenRect().XMax(), control->Rect().ScreenRect().XMax() + 0.5f);
        }
    }
    EXPECT_EQ(timeline->Value(), static_cast<float>(turns - 1));
    EXPECT_EQ(Resolved(Replay().metaReplayCounter),
              L::T("section.replay.turn", last.turn, last.turn).Resolve());
    Draw("replay_viewer_end");

    // Play at the end starts over from frame 0; a tap on the timeline while playing stops it there.
    Replay().replayPlay->Activate();
    EXPECT_EQ(Replay().metaFrame, 0);
    EXPECT_TRUE(Replay().replayPlaying);
    canvas.ForceLayout();
    const platform::ui2d::Vec2 middle{track.X + track.Width / 2, start.y};
    canvas.HandleInput(platform::ui2d::testing::Finger(platform::InputKind::FingerDown, middle.x, middle.y));
    canvas.HandleInput(platform::ui2d::testing::Finger(platform::InputKind::FingerUp, middle.x, middle.y));
    EXPECT_FALSE(Replay().replayPlaying);
    const int picked = static_cast<int>(timeline->Value());
    EXPECT_GT(picked, 0);
    EXPECT_EQ(Replay().metaFrame, Replay().replayTurns[static_cast<std::size_t>(picked)]);

    // The back button leads to the history; the playback routine ends on its own.
    view->BackButton()->Activate();
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::History);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::History);
}

INSTANTIATE_TEST_SUITE_P(Languages, ReplayViewerRender,
                         ::testing::Values(UiLanguage::English, UiLanguage::Russian), [](const auto& info) {
                             return info.param == UiLanguage::English ? "English" : "Russian";
                         });

}  // namespace
}  // namespace velmo::testing
