// The backend forgets the sign-in in the middle of a ranked match (every token it issued stops
// working, as after a restart): the player is told, no linking sheet opens, and the match is opened
// again after the next sign-in when the backend still has it for that account, or the player is
// told that it could not be restored.
#include <gtest/gtest.h>

#include "app/velmo_screens.h"
#include "game_screen/online_game_fixture.h"
#include "screens/account/email_access_screen.h"
#include "services/velmo_api_client.h"
#include "sessions/online_match_controller.h"
#include "shell/game_panel.h"

namespace velmo::testing {
namespace {

class ForgottenSession : public OnlineGameFixture {
protected:
    // A ranked match under way, then the backend forgets every session between two fetches.
    void ForgetDuringTheMatch() {
        BeginAgainstHouse(false);
        OnlineMatchController& session = *app->Match().Online();
        ASSERT_TRUE(
            RunUntil([&] { return session.Document() && session.Document()->status == "active"; }, 20));
        account = *app->Services().Api()->Account()->id;
        server.Exclusive([&] {
            server.Auth().ExpireAccessTokens();
            server.Auth().ExpireRefreshTokens();
        });
        session.ResumeConnection();  // the next fetch, at once
        ASSERT_TRUE(RunUntil([&] { return !app->Services().Api()->Account(); }, 20));
        Frame();
    }
    std::string account;
};

TEST_F(ForgottenSession, ThePlayerIsToldAndTheMatchOpensAgainAfterSigningInToTheSameProfile) {
    ForgetDuringTheMatch();
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::Home);
    ASSERT_NE(Named("Session ended"), nullptr) << "the player was not told";
    EXPECT_EQ(Named("Email access"), nullptr) << "a sheet the player did not ask for opened";
    EXPECT_NE(Named("Session ended match"), nullptr);
    EXPECT_FALSE(app->Match().Online()->HasMatch());

    // "Sign in" opens the e-mail sign-in (not the linking of a new guest).
    ASSERT_TRUE(Tap("Sign in again"));
    ASSERT_NE(Named("Email access"), nullptr);
    ASSERT_TRUE(VelmoScreens::Of(*app).EmailAccess().emailAccess);
    EXPECT_FALSE(VelmoScreens::Of(*app).EmailAccess().emailAccess->LinkCurrent);

    // Signed in again to the same profile: the match is back on the game screen and playable.
    SessionReply again;
    server.Exclusive([&] { again = server.Auth().IssueSession(account); });
    app->Panel().CloseDialog();
    app->Services().Api()->Adopt(again, true);
    ASSERT_TRUE(RunUntil(
        [&] { return app->Frame().CurrentScreen() == ScreenId::Game && app->Match().Online()->HasMatch(); },
        20));
    EXPECT_EQ(app->Match().Online()->MatchId(), matchId);
    EXPECT_EQ(app->Match().ActiveMatch(), app->Match().Online().Get());
    ASSERT_TRUE(RunUntil(
        [&] {
            return app->Match().Online()->Document() && app->Match().Online()->Document()->status == "active";
        },
        20))
        << app->Match().Online()->Status();
    EXPECT_EQ(Named("Match not restored"), nullptr);
}

TEST_F(ForgottenSession, AMatchTheBackendNoLongerHasForThePlayerIsReportedAsNotRestored) {
    struct Case {
        const char* name;
        bool sameAccount;  // else a new guest
    };
    for (const Case& c : {Case{"another profile", false}, Case{"the match is gone", true}}) {
        SCOPED_TRACE(c.name);
        ForgetDuringTheMatch();
        ASSERT_NE(Named("Session ended"), nullptr);
        // The pins of the match for its account, kept while it may still be restored.
        const std::string reference = "velmo.match." + app->Services().Api()->BaseUrl() + "." + account;
        const std::string pins[] = {reference + "." + matchId + ".commitment",
                                    reference + "." + matchId + ".nonce"};
        for (const auto& pin : pins) ASSERT_TRUE(preferences.HasKey(pin)) << pin;
        app->Panel().CloseDialog();
        Frame();
        if (c.sameAccount)
            server.Script(
                "GET", "/api/v1/matches/" + matchId + "/snapshot",
                backend::ScriptedReply{.status = 404, .problemCode = "match_not_found", .times = -1});
        SessionReply again;
        server.Exclusive([&] {
            again = c.sameAccount ? server.Auth().IssueSession(account) : server.Auth().CreateGuest();
        });
        app->Services().Api()->Adopt(again, true);
        ASSERT_TRUE(RunUntil([&] { return Named("Match not restored") != nullptr; }, 20));
        EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::Home);
        EXPECT_FALSE(app->Match().Online()->HasMatch());
        EXPECT_FALSE(app->Match().Online()->TryResume(*app->Services().Api()))
            << "the lost match would be offered again";
        // The account that lost the match keeps nothing to verify it with; another profile's
        // loss says nothing of the first account's match, whose pins stay for its return.
        for (const auto& pin : pins) EXPECT_EQ(preferences.HasKey(pin), !c.sameAccount) << pin;
        app->Panel().CloseDialog();
        server.ClearScripts();
        Frame();
    }
}

// A snapshot reply that arrives but cannot be read says nothing of whether the backend still has
// the match: after the next sign-in the match is neither reported lost nor forgotten.
TEST_F(ForgottenSession, AnUnreadableSnapshotReplyForgetsNothing) {
    ForgetDuringTheMatch();
    ASSERT_NE(Named("Session ended"), nullptr);
    app->Panel().CloseDialog();
    Frame();
    const std::string reference = "velmo.match." + app->Services().Api()->BaseUrl() + "." + account;
    server.Script(
        "GET", "/api/v1/matches/" + matchId + "/snapshot",
        backend::ScriptedReply{.body = std::string(4000, ' '), .times = -1, .cutBodyAfterBytes = 100});
    SessionReply again;
    server.Exclusive([&] { again = server.Auth().IssueSession(account); });
    app->Services().Api()->Adopt(again, true);
    ASSERT_TRUE(RunUntil(
        [&] { return server.CountRequests("GET", "/api/v1/matches/" + matchId + "/snapshot") >= 3; }, 20));
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(Named("Match not restored"), nullptr);
    EXPECT_EQ(preferences.GetString(reference), matchId);
    EXPECT_TRUE(preferences.HasKey(reference + "." + matchId + ".nonce"));
    server.ClearScripts();
}

}  // namespace
}  // namespace velmo::testing
