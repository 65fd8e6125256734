// The game screen's flows that continue past the first step: a lesson restarted from the game menu
// opens on its brief again, a plain game restarted from it starts as any new game does, a look
// previewed when a match opens gives way to the saved look whole (board, skin and interface theme),
// and the HUD disc moves back from its expanded place when a panel over the game closes; the menu's rows
// that lead out of the game ask the rules reference and the sound switch's owner.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "board/board_overlay.h"
#include "common/event.h"
#include "game/game_hud.h"
#include "game_screen/game_screen_set.h"
#include "game_screen_fixture.h"
#include "rules/cosmetic_look.h"
#include "shell/game_panel.h"
#include "shell/look_keeper.h"
#include "sound/velmo_audio.h"
#include "ui/board_caption.h"
#include "ui/sun_panel.h"
#include "ui/theme_catalog.h"
#include "ui/ui_factory.h"
#include "ui/ui_theme.h"

namespace velmo::testing {
namespace {

class GameMenuFlows : public GameScreenFixture {
protected:
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Step();
    }
    // Time played in frames of 50 ms.
    void Play(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.05) Step(0.05);
    }
    bool BriefShown() {
        BoardOverlay* overlay = app->Services().Board() ? app->Services().Board()->Overlay() : nullptr;
        return overlay && overlay->CaptionText() != nullptr;
    }
};

TEST_F(GameMenuFlows, RestartingALessonFromTheMenuShowsItsBriefAgain) {
    app->Nav().StartLesson(2, false);
    Frames(20);
    ASSERT_TRUE(app->Match().Training()->IsLesson());
    ASSERT_FALSE(BriefShown()) << "the lesson started without its brief";
    ASSERT_TRUE(Tap("Menu game"));
    ASSERT_TRUE(Tap("Restart match"));
    ASSERT_TRUE(Tap("Confirm restart"));
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::Game);
    EXPECT_EQ(app->Panel().Open(), nullptr);
    EXPECT_EQ(app->Match().Training()->LessonIndex(), 2);
    EXPECT_TRUE(BriefShown()) << "the restarted lesson skipped its brief";
}

TEST_F(GameMenuFlows, StartingAPlainGameAgainGoesThroughTheGuardedStart) {
    // Against the computer and on one device: the restart is the new game's own start.
    for (const bool hotseat : {false, true}) {
        SCOPED_TRACE(hotseat ? "two players" : "computer");
        StartLocal(BotDifficulty::Beginner, hotseat);
        Play(6);
        const GameStatePtr before = app->Match().Training()->State();
        ASSERT_TRUE(before);
        // Where the app stood each time the session changed.
        std::vector<ScreenId> seen;
        ScopedSubscription<> changes(app->Match().Training()->Changed(),
                                     [&] { seen.push_back(app->Frame().CurrentScreen()); });
        ASSERT_TRUE(Tap("Menu game"));
        ASSERT_TRUE(Tap("Restart match"));
        seen.clear();
        ASSERT_TRUE(Tap("Confirm restart"));
        ASSERT_FALSE(seen.empty()) << "the session did not start again";
        EXPECT_EQ(seen.front(), ScreenId::Starting) << "the new game began under the old game screen";
        EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::Game);
        EXPECT_EQ(app->Panel().Open(), nullptr);
        EXPECT_EQ(app->Match().ActiveMatch(), app->Match().Training().Get());
        EXPECT_EQ(app->Match().Training()->Hotseat(), hotseat);
        EXPECT_NE(app->Match().Training()->State(), before);
        EXPECT_EQ(app->Match().Training()->State()->Ply(), 0);
    }
}

TEST_F(GameMenuFlows, ARestartedLessonsGoalIsDrawnOnTheBoardForItsTime) {
    // How the lesson stood when it was restarted: without a brief, with its brief still up, with its
    // brief faded long ago.
    struct Case {
        const char* name;
        bool brief;
        double before;  // seconds played before the restart
    };
    for (const Case& c :
         {Case{"no brief", false, 0.5}, Case{"brief still up", true, 1.0}, Case{"brief gone", true, 6.0}}) {
        SCOPED_TRACE(c.name);
        app->Nav().StartLesson(2, c.brief);
        Play(c.before);
        ASSERT_TRUE(Tap("Menu game"));
        ASSERT_TRUE(Tap("Restart match"));
        ASSERT_TRUE(Tap("Confirm restart"));
        BoardCaption* caption = app->Services().Board() && app->Services().Board()->Overlay()
                                    ? app->Services().Board()->Overlay()->Caption()
                                    : nullptr;
        ASSERT_NE(caption, nullptr);
        const platform::ui2d::Node& shown = caption->GetNode();
        // Past the screen's fade-in, the goal is whole and inside the window for the rest of its time.
        Play(0.4);
        for (double t = 0.4; t < 2.1; t += 0.2) {
            SCOPED_TRACE(t);
            ASSERT_NE(app->Services().Board()->Overlay()->CaptionText(), nullptr);
            EXPECT_TRUE(shown.ActiveInHierarchy());
            EXPECT_GT(platform::ui2d::EffectiveAlpha(shown), 0.95f);
            const auto r = shown.ScreenRect();
            EXPECT_GT(r.Width, 100);
            EXPECT_GE(r.X, 0);
            EXPECT_LE(r.X + r.Width, 1280);
            EXPECT_GE(r.Y, 0);
            EXPECT_LE(r.Y + r.Height, 720);
            Play(0.2);
        }
        // And then it goes.
        Play(1.5);
        EXPECT_LT(platform::ui2d::EffectiveAlpha(shown), 0.05f);
    }
}

TEST_F(GameMenuFlows, OpeningAMatchDuringAPreviewShowsTheSavedLookWhole) {
    app->Looks().SaveLook(CosmeticLook::Default().WithCollection(CosmeticLook::BoardId(BoardSkin::Solstice)),
                          false);
    const BoardSkin saved = app->Looks().Skin();
    // Each way into a screen that ends a preview: the game screen and Home.
    const std::pair<const char*, std::function<void()>> entries[] = {
        {"game", [&] { StartLocal(BotDifficulty::Beginner, false); }},
        {"home", [&] { app->Nav().ShowHomeScreen(); }},
    };
    for (const auto& [name, open] : entries) {
        SCOPED_TRACE(name);
        app->Looks().PreviewCosmetic(CosmeticSlot::Board, CosmeticLook::BoardId(BoardSkin::Obsidian));
        ASSERT_EQ(app->Looks().Skin(), BoardSkin::Obsidian);
        ASSERT_EQ(UiTheme::CurrentSkin(), BoardSkin::Obsidian);
        open();
        Frames(3);
        EXPECT_FALSE(app->Looks().PreviewLook());
        EXPECT_FALSE(app->Looks().PreviewSkin());
        EXPECT_EQ(app->Looks().Skin(), saved);
        EXPECT_EQ(UiTheme::CurrentSkin(), saved);
        ASSERT_TRUE(app->Frame().Ui());
        EXPECT_EQ(app->Frame().Ui()->Theme().Id, saved);
        ASSERT_TRUE(app->Services().Board()->CurrentLook());
        EXPECT_EQ(*app->Services().Board()->CurrentLook(), *app->Looks().SavedLook());
    }
}

// The disc comes back to the HUD's own place and size, which follow the side column and the safe
// inset: in a wide window, in one narrower than 4:3 and beside a cutout.
TEST_F(GameMenuFlows, TheHudDiscMovesBackFromExpandedWhenAPanelCloses) {
    struct Window {
        const char* name;
        int width, height;
        float rightInset;
    };
    for (const Window& w : {Window{"wide", 1280, 720, 0}, Window{"narrow", 960, 1080, 0},
                            Window{"cutout", 1280, 720, 90}, Window{"narrow with a cutout", 960, 1080, 60}}) {
        SCOPED_TRACE(w.name);
        device.Width = w.width;
        device.Height = w.height;
        device.Safe = {0, 0, static_cast<float>(w.width) - w.rightInset, static_cast<float>(w.height)};
        canvas.SetScreenSize(w.width, w.height);
        app->Services().Board()->ViewCamera()->SetPixelSize(w.width, w.height);
        StartLocal(BotDifficulty::Beginner, false);
        Frames(20);
        SunPanel* sun = app->Match().Hud()->Sun();
        ASSERT_NE(sun, nullptr);
        const glm::vec2 collapsedCenter = sun->Center();
        const float collapsedRadius = sun->Radius();
        ASSERT_TRUE(Tap("Menu game"));
        ASSERT_NE(app->Panel().Open(), nullptr);
        app->Panel().CloseDialog();
        // At once after closing the disc stands at its expanded place, larger and further in ...
        EXPECT_GT(sun->Radius(), collapsedRadius + 1);
        // ... and slides back to where the HUD put it.
        Frames(30);
        EXPECT_NEAR(sun->Radius(), collapsedRadius, 0.01f);
        EXPECT_LT(glm::distance(sun->Center(), collapsedCenter), 0.01f);
        // Where the HUD lays it out again by itself, it stays.
        app->Match().Hud()->Refresh();
        Frames(2);
        EXPECT_NEAR(sun->Radius(), collapsedRadius, 0.01f);
    }
}

TEST_F(GameMenuFlows, TheMenusRowsOutOfTheGameAskTheirOwners) {
    StartLocal(BotDifficulty::Beginner, false);
    Frames(20);  // the screen fades in before it takes taps
    GameScreenSet& screens = GameScreenSet::Of(*app);
    const std::string key(VelmoAudio::SoundEnabledKey);
    // The sound switch is stored (and asked of the settings' owner) each way; the rules open the
    // reference.
    struct Row {
        const char* name;
        std::string asked;
        int stored;  // the sound preference afterwards
    };
    for (const Row& row : {Row{"Match sound", "SetAudioPreference " + key + " off", 0},
                           Row{"Match sound", "SetAudioPreference " + key + " on", 1},
                           Row{"Match rules", "ShowRulesReference", 1}}) {
        SCOPED_TRACE(row.asked);
        if (Named(row.name) == nullptr) {
            ASSERT_TRUE(Tap("Menu game"));
        }
        const std::size_t before = screens.Opened.size();
        ASSERT_TRUE(Tap(row.name));
        ASSERT_EQ(screens.Opened.size(), before + 1) << "one row, one request";
        EXPECT_EQ(screens.LastOpened(), row.asked);
        EXPECT_EQ(preferences.GetInt(key, -1), row.stored);
    }
}

}  // namespace
}  // namespace velmo::testing
