// Precision input belongs to its app object: two apps showing one session each keep their own
// listening, so one closing its move panel leaves the other's panel following the session.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/auto_turn_finish.h"
#include "game_screen_fixture.h"
#include "game/scripted_session.h"
#include "shell/game_panel.h"
#include "shell/velmo_app.h"

namespace velmo::testing {
namespace {

// One whole app on its own fakes, run from inside a single test.
class AppRig : public GameScreenFixture {
public:
    void Start() { SetUp(); }
    void Stop() {
        if (app) {
            app->Match().Clear();
            app->Nav().ShowHomeScreen();
            if (app->Match().AutoFinish()) app->Match().AutoFinish()->Bind(nullptr, nullptr, nullptr);
        }
        TearDown();
    }
    void TestBody() override {}
    bool Skipped() { return IsSkipped(); }
    void Show(IMatchSession& session) {
        preferences.SetInt(GamePreferences::PrecisionInputKey, 1);
        GamePreferences::UseStore(&preferences);
        app->Match().Bind(&session);
        app->Nav().ShowGame();
        for (int i = 0; i < 20; ++i) Frame();
    }
    void Frames(int count) {
        GamePreferences::UseStore(&preferences);
        for (int i = 0; i < count; ++i) Step(0.05);
    }
    bool Has(const std::string& name) { return Named(name) != nullptr; }
    VelmoApp& App() { return *app; }
    PrecisionInput& Precision() { return Game().Precision(); }
};

BoardSnapshotPtr Choosing(std::vector<int> sources) {
    auto snapshot = std::make_shared<BoardSnapshot>();
    snapshot->InputEnabled = true;
    snapshot->Sources = std::move(sources);
    snapshot->SelectedPoint = -1;
    snapshot->AvailableDice = {6, 5};
    snapshot->FirstDie = 6;
    snapshot->SecondDie = 5;
    return snapshot;
}

TEST(PrecisionTwoApps, ClosingOneAppsPanelLeavesTheOtherFollowingTheSession) {
    ScriptedSession session;
    session.Confirmable = false;
    session.Current = Choosing({11, 2});
    auto first = std::make_unique<AppRig>();
    auto second = std::make_unique<AppRig>();
    first->Start();
    if (first->Skipped()) GTEST_SKIP();
    second->Start();
    first->Show(session);
    second->Show(session);
    ASSERT_EQ(first->Precision().precisionSession, &session);
    ASSERT_EQ(second->Precision().precisionSession, &session);
    ASSERT_TRUE(second->Has("Choose point 11"));

    // The first app closes its panel; the second still hears the session.
    first->App().Panel().CloseDialog();
    EXPECT_EQ(first->Precision().precisionSession, nullptr);
    session.Publish(Choosing({7, 4}));
    second->Frames(10);
    EXPECT_TRUE(second->Has("Choose point 7")) << "the second app's panel stopped following the session";
    EXPECT_FALSE(second->Has("Choose point 11"));

    second->Stop();
    first->Stop();
}

}  // namespace
}  // namespace velmo::testing
