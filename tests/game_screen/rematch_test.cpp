// Rematches between two phones over the local backend: an offer made on one phone's result card is
// presented on the other's Home, accepted there, and the new match (seats swapped, unranked) opens
// on both; the tracked offer is stored per backend and account with its expiry, survives a restart
// and opens the match once accepted; stored offers that lapsed or hold no usable id are deleted.
#include <gtest/gtest.h>

#include <regex>

#include "common/iso8601.h"
#include "game_screen/game_screen.h"
#include "game_screen/rematch_dialog.h"
#include "localisation/l.h"
#include "rematch_fixture.h"
#include "shell/game_framing_check.h"

namespace velmo::testing {
namespace {

// The phone's rematch dialog, with the coordinator it started.
RematchDialog& RematchOf(VelmoApp& app) {
    return GameAppScreens::Of(app).Game().Rematch();
}

using Rematch = RematchFixture;

std::string T(const char* key) {
    return L::T(key).Resolve();
}

TEST_F(Rematch, OfferedOnOnePhoneAcceptedOnTheOtherOpensTheNewMatchOnBoth) {
    PlayFinishedMatch();
    // The card of an unranked match offers the rematch in its primary action.
    ASSERT_EQ(a->TextOf("Play again"), T("social.rematch"));
    ASSERT_TRUE(a->Press("Play again"));
    ASSERT_NE(a->Named("Rematch"), nullptr);
    EXPECT_EQ(a->TextOf("Rematch status"), T("social.rematch_loading"));
    EXPECT_FALSE(a->Usable("Rematch action"));  // until the first state is in
    ASSERT_TRUE(RunUntil([&] { return a->Usable("Rematch action"); }));
    EXPECT_EQ(a->TextOf("Rematch action"), T("social.rematch_offer"));
    // The explanation shows once, as the subtitle; without an offer the status line adds nothing.
    EXPECT_EQ(a->TextOf("Game panel subtitle"), T("social.rematch_detail"));
    EXPECT_EQ(a->TextOf("Rematch status"), "");
    EXPECT_EQ(a->Named("Rematch decline"), nullptr);

    const std::int64_t before = a->clock.UtcNowUnixMs();
    ASSERT_TRUE(a->Press("Rematch action"));
    // While the command is out every button is shut.
    EXPECT_TRUE(RematchOf(*a->app).rematches->IsBusy());
    EXPECT_FALSE(a->Usable("Rematch action"));
    ASSERT_TRUE(RunUntil([&] { return a->TextOf("Rematch status") == T("social.rematch_waiting_detail"); }));
    EXPECT_EQ(a->TextOf("Rematch action"), T("social.rematch_waiting"));
    EXPECT_FALSE(a->Usable("Rematch action"));
    EXPECT_EQ(a->TextOf("Rematch decline"), T("social.rematch_cancel"));
    EXPECT_TRUE(a->Usable("Rematch decline"));
    const std::int64_t after = a->clock.UtcNowUnixMs();

    // The tracked offer on A's disk: the source under the backend-and-account key, and its local
    // expiry five minutes on, as UTC round-trip text.
    EXPECT_EQ(KeyA(), "social.rematch." + server.Origin() + "." + accountA);
    EXPECT_EQ(RematchOf(*a->app).rematches->Key(), KeyA());
    EXPECT_EQ(diskA.preferences.GetString(KeyA()), source);
    const std::string until = diskA.preferences.GetString(KeyA() + ".until");
    EXPECT_TRUE(std::regex_match(until, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{7}Z)"))) << until;
    const auto untilMs = Iso8601::TryParseUnixMs(until);
    ASSERT_TRUE(untilMs.has_value());
    EXPECT_GE(*untilMs, before + RematchCoordinator::TrackMilliseconds);
    EXPECT_LE(*untilMs, after + RematchCoordinator::TrackMilliseconds);
    EXPECT_EQ(Iso8601::FormatRoundTrip(*untilMs), until);

    // B idles on Home: the invitation is presented there as the rematch dialog.
    int incoming = 0;
    RematchOf(*b->app).rematches->Incoming.Subscribe([&](const SocialRematchState&) { ++incoming; });
    ASSERT_TRUE(RunUntil([&] { return b->TextOf("Rematch status") == T("social.rematch_incoming"); }));
    EXPECT_EQ(b->app->Frame().CurrentScreen(), ScreenId::Home);
    EXPECT_EQ(incoming, 1);
    ASSERT_TRUE(RunUntil([&] { return b->Usable("Rematch action"); }));
    EXPECT_EQ(b->TextOf("Rematch action"), T("social.rematch_accept"));
    EXPECT_EQ(b->TextOf("Rematch decline"), T("social.rematch_decline"));

    ASSERT_TRUE(b->Press("Rematch action"));
    // The acceptance answers the new match, which B opens at once.
    ASSERT_TRUE(RunUntil([&] { return b->app->Frame().CurrentScreen() == ScreenId::Game; }));
    // The dialog closed over Home as the match opened; the board takes the game's framing all the same.
    for (int i = 0; i < 30; ++i) b->Frame();
    EXPECT_TRUE(HasGameFraming(*b->app->Services().Board(), b->scene, Width, Height));
    const std::string rematch = b->app->Match().Online()->MatchId();
    EXPECT_TRUE(platform::Guid::IsCanonicalNonZero(rematch));
    EXPECT_NE(rematch, source);
    // A's watch reads the acceptance and opens the same match.
    ASSERT_TRUE(RunUntil([&] {
        return a->app->Frame().CurrentScreen() == ScreenId::Game && a->app->Match().Online()->HasMatch() &&
               a->app->Match().Online()->MatchId() == rematch;
    }));
    EXPECT_EQ(a->app->Match().ActiveMatch(), a->app->Match().Online().Get());
    // Same opponents, the seats swapped, the rating left alone; both phones get ready for it.
    ASSERT_TRUE(RunUntil(
        [&] {
            bool active = false;
            server.Exclusive([&] { active = store.Status(rematch) == "active"; });
            return active;
        },
        30));
    server.Exclusive([&] {
        const auto snapshot = store.Snapshot(rematch);
        EXPECT_EQ(snapshot->whiteId, accountB);
        EXPECT_EQ(snapshot->blackId, accountA);
        EXPECT_FALSE(snapshot->ranked);
        EXPECT_EQ(book.StateOf(source).status, "accepted");
    });
    // Neither phone tracks the finished invitation any longer.
    EXPECT_FALSE(RematchOf(*a->app).rematches->PendingSource());
    EXPECT_FALSE(RematchOf(*b->app).rematches->PendingSource());
    for (const std::string& key : {KeyA(), KeyA() + ".until"})
        EXPECT_FALSE(diskA.preferences.HasKey(key)) << key;
    for (const std::string& key : {KeyB(), KeyB() + ".until"})
        EXPECT_FALSE(diskB.preferences.HasKey(key)) << key;
    // The accepted invitation is never presented again.
    EXPECT_EQ(incoming, 1);
}

TEST_F(Rematch, ATrackedOfferSurvivesARestartAndOpensTheMatchOnceAccepted) {
    PlayFinishedMatch();
    bool offered = false;
    RematchOf(*a->app).rematches->Offer(source, [&](std::optional<SocialRematchState> state, UiText error) {
        offered = state && state->status == "offered" && !error;
    });
    ASSERT_TRUE(RunUntil([&] { return offered; }));
    const std::string until = diskA.preferences.GetString(KeyA() + ".until");

    RestartA();
    ASSERT_TRUE(RunUntil([&] { return RematchOf(*a->app).rematches->PendingSource().has_value(); }, 5));
    EXPECT_EQ(*RematchOf(*a->app).rematches->PendingSource(), source);
    EXPECT_EQ(diskA.preferences.GetString(KeyA()), source);
    EXPECT_EQ(diskA.preferences.GetString(KeyA() + ".until"), until);  // restored, not renewed

    // Another offer while one is tracked is refused on the device; the tracked one stands.
    std::optional<UiText> refusal;
    RematchOf(*a->app).rematches->Offer(platform::Guid::NewV4().ToString(),
                                        [&](std::optional<SocialRematchState> state, UiText error) {
                                            EXPECT_FALSE(state);
                                            refusal = error;
                                        });
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->Key(), "social.rematch_busy");
    EXPECT_EQ(*RematchOf(*a->app).rematches->PendingSource(), source);

    bool accepted = false;
    RematchOf(*b->app).rematches->Answer(source, true, [&](std::optional<SocialRematchState> state, UiText) {
        accepted = state && state->status == "accepted";
    });
    ASSERT_TRUE(RunUntil([&] {
        return accepted && a->app->Frame().CurrentScreen() == ScreenId::Game &&
               b->app->Frame().CurrentScreen() == ScreenId::Game;
    }));
    EXPECT_EQ(a->app->Match().Online()->MatchId(), b->app->Match().Online()->MatchId());
    EXPECT_FALSE(diskA.preferences.HasKey(KeyA()));
}

TEST_F(Rematch, StoredOffersThatLapsedOrHoldNoUsableIdAreDeleted) {
    // Every phone's clock starts at the same wall-clock instant.
    const std::int64_t now = platform::FakeClock::DefaultUtcStartUnixMs;
    const std::string valid = platform::Guid::NewV4().ToString();
    struct Case {
        const char* what;
        std::string source;
        std::string until;
    };
    const std::vector<Case> cases = {
        {"expired an hour ago", valid, Iso8601::FormatRoundTrip(now - 3600000)},
        {"expired just now", valid, Iso8601::FormatRoundTrip(now - 1)},
        {"not a GUID", "not-a-match", Iso8601::FormatRoundTrip(now + 60000)},
        {"an all-zero GUID", "00000000-0000-0000-0000-000000000000", Iso8601::FormatRoundTrip(now + 60000)},
        {"a path in place of the id", "../../me", Iso8601::FormatRoundTrip(now + 60000)},
        {"an unreadable expiry", valid, "tomorrow"},
        {"no expiry", valid, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        a.reset();
        diskA.preferences.SetString(KeyA(), c.source);
        if (!c.until.empty()) diskA.preferences.SetString(KeyA() + ".until", c.until);
        a = TurnOn(diskA, accountA);
        RunFor(3);
        EXPECT_FALSE(RematchOf(*a->app).rematches->PendingSource());
        EXPECT_FALSE(diskA.preferences.HasKey(KeyA()));
        EXPECT_FALSE(diskA.preferences.HasKey(KeyA() + ".until"));
    }
    // Nothing of it reached the backend.
    for (const auto& request : server.Requests())
        EXPECT_EQ(request.path.find("/rematch"), std::string::npos) << request.path;

    // A tracked offer whose local time runs out while the phone is on is forgotten too.
    a.reset();
    diskA.preferences.SetString(KeyA(), valid);
    diskA.preferences.SetString(KeyA() + ".until", Iso8601::FormatRoundTrip(now + 2000));
    a = TurnOn(diskA, accountA);
    RunFor(2);
    ASSERT_TRUE(RematchOf(*a->app).rematches->PendingSource().has_value());
    a->clock.Advance(3);
    RunFor(2);
    EXPECT_FALSE(RematchOf(*a->app).rematches->PendingSource());
    EXPECT_FALSE(diskA.preferences.HasKey(KeyA()));
}

TEST_F(Rematch, AStoredExpiryBeyondTheTrackingTimeLapsesWithIt) {
    // However far off the stored expiry, an offer is tracked no longer than a new one would be.
    const std::int64_t now = platform::FakeClock::DefaultUtcStartUnixMs;
    const std::int64_t track = RematchCoordinator::TrackMilliseconds;
    const struct {
        const char* what;
        std::string until;
        double lapsesAfterSeconds;
    } cases[] = {
        {"the end of time", "9999-12-31T23:59:59Z", track / 1000.0},
        {"a day ahead", Iso8601::FormatRoundTrip(now + 86400000), track / 1000.0},
        {"just inside the tracking time", Iso8601::FormatRoundTrip(now + track - 60000), track / 1000.0 - 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        a.reset();
        diskA.preferences.SetString(KeyA(), platform::Guid::NewV4().ToString());
        diskA.preferences.SetString(KeyA() + ".until", c.until);
        a = TurnOn(diskA, accountA);
        RunFor(2);
        ASSERT_TRUE(RematchOf(*a->app).rematches->PendingSource().has_value());
        a->clock.Advance(c.lapsesAfterSeconds - 10);
        RunFor(2);
        EXPECT_TRUE(RematchOf(*a->app).rematches->PendingSource().has_value());
        a->clock.Advance(15);
        // Until the poll in flight has come back; a few seconds of frames are far short of a day.
        EXPECT_TRUE(RunUntil([&] { return !RematchOf(*a->app).rematches->PendingSource(); }, 5));
        EXPECT_FALSE(diskA.preferences.HasKey(KeyA()));
    }
}

TEST(RematchStoredOffer, AStoredOfferIsReadOnlyWhenUsableAndNeverForLongerThanTheTrackingTime) {
    const std::int64_t now = platform::FakeClock::DefaultUtcStartUnixMs;
    const std::int64_t track = RematchCoordinator::TrackMilliseconds;
    const std::string id = "0f8fad5b-d9cb-469f-a165-70867728950e";
    const struct {
        const char* what;
        std::string source;
        std::string until;
        std::optional<std::int64_t> expiry;  // none: nothing is tracked
    } cases[] = {
        {"a minute ahead", id, Iso8601::FormatRoundTrip(now + 60000), now + 60000},
        {"exactly the tracking time ahead", id, Iso8601::FormatRoundTrip(now + track), now + track},
        {"a millisecond beyond it", id, Iso8601::FormatRoundTrip(now + track + 1), now + track},
        {"the end of time", id, "9999-12-31T23:59:59Z", now + track},
        {"braced upper-case id", "{0F8FAD5B-D9CB-469F-A165-70867728950E}",
         Iso8601::FormatRoundTrip(now + 1000), now + 1000},
        {"now", id, Iso8601::FormatRoundTrip(now), std::nullopt},
        {"the zero id", "00000000-0000-0000-0000-000000000000", Iso8601::FormatRoundTrip(now + 1000),
         std::nullopt},
        {"no id", "", Iso8601::FormatRoundTrip(now + 1000), std::nullopt},
        {"no expiry", id, "", std::nullopt},
        {"the dawn of time", id, "0001-01-01T00:00:00Z", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto stored = RematchCoordinator::ReadStoredOffer(c.source, c.until, now);
        ASSERT_EQ(stored.has_value(), c.expiry.has_value());
        if (!stored) continue;
        EXPECT_EQ(stored->source, id);
        EXPECT_EQ(stored->expiryMs, *c.expiry);
    }
}

TEST_F(Rematch, AnIncomingOfferIsPresentedOnceAndCanBeDeclined) {
    PlayFinishedMatch();
    // A leaves its card for Home; B offers.
    a->app->Nav().ShowHomeScreen();
    bool offered = false;
    RematchOf(*b->app).rematches->Offer(
        source, [&](std::optional<SocialRematchState> state, UiText) { offered = state.has_value(); });
    ASSERT_TRUE(RunUntil([&] { return offered; }));
    int incoming = 0;
    RematchOf(*a->app).rematches->Incoming.Subscribe([&](const SocialRematchState&) { ++incoming; });
    ASSERT_TRUE(RunUntil([&] { return a->Named("Rematch") != nullptr; }));
    EXPECT_EQ(incoming, 1);
    // Home again: the same invitation, still open, is not presented a second time.
    ASSERT_TRUE(a->Press("Rematch home"));
    EXPECT_EQ(a->Named("Rematch"), nullptr);
    const std::size_t asked = server.CountRequests("GET", "/api/v1/me/rematch");
    for (int i = 0; i < 300 && server.CountRequests("GET", "/api/v1/me/rematch") < asked + 2; ++i) RunFor(5);
    EXPECT_GE(server.CountRequests("GET", "/api/v1/me/rematch"), asked + 2);
    EXPECT_EQ(incoming, 1);
    EXPECT_EQ(a->Named("Rematch"), nullptr);

    // Opened by hand, the invitation can be declined; B's watch forgets it, its dialog says so.
    RematchOf(*b->app).ShowRematch(source);
    RematchOf(*a->app).ShowRematch(source);
    ASSERT_TRUE(RunUntil([&] { return a->Usable("Rematch decline"); }));
    ASSERT_TRUE(a->Press("Rematch decline"));
    ASSERT_TRUE(RunUntil([&] { return a->TextOf("Rematch status") == T("social.rematch_declined"); }));
    EXPECT_EQ(a->TextOf("Rematch action"), T("social.rematch"));
    EXPECT_FALSE(a->Usable("Rematch action"));
    EXPECT_EQ(a->Named("Rematch decline"), nullptr);
    ASSERT_TRUE(RunUntil([&] { return b->TextOf("Rematch status") == T("social.rematch_declined"); }));
    ASSERT_TRUE(RunUntil([&] { return !RematchOf(*b->app).rematches->PendingSource(); }));
    EXPECT_FALSE(diskB.preferences.HasKey(KeyB()));
    // A final status ends the dialog's polling.
    auto* poller = b->Named("Rematch")->GetComponent<RematchViewPoller>();
    ASSERT_NE(poller, nullptr);
    EXPECT_TRUE(poller->Stopped());
}

TEST_F(Rematch, AnOfferThatIsAcceptedAtOnceOpensTheMatchFromTheOfferReply) {
    // As the house opponent of the hand-run backend does.
    server.Exclusive([&] { book.AcceptOffersFor(accountB); });
    PlayFinishedMatch();
    ASSERT_TRUE(a->Press("Play again"));
    ASSERT_TRUE(RunUntil([&] { return a->Usable("Rematch action"); }));
    ASSERT_TRUE(a->Press("Rematch action"));
    // Still on the game screen behind the card: the new match replaces the finished one there.
    ASSERT_TRUE(RunUntil([&] { return a->app->Match().Online()->MatchId() != source; }));
    EXPECT_EQ(a->app->Frame().CurrentScreen(), ScreenId::Game);
    EXPECT_EQ(a->Named("Rematch"), nullptr);
    std::string expected;
    server.Exclusive([&] { expected = book.StateOf(source).matchId.value_or(""); });
    EXPECT_EQ(a->app->Match().Online()->MatchId(), expected);
    EXPECT_FALSE(diskA.preferences.HasKey(KeyA()));
}

TEST_F(Rematch, AnInvitationThatLapsesEndsTheDialogAndCanNoLongerBeAccepted) {
    PlayFinishedMatch();
    server.Exclusive([&] { book.OfferSeconds = 1; });
    bool offered = false;
    RematchOf(*b->app).rematches->Offer(
        source, [&](std::optional<SocialRematchState> state, UiText) { offered = state.has_value(); });
    ASSERT_TRUE(RunUntil([&] { return offered; }));
    ASSERT_TRUE(a->Press("Play again"));
    ASSERT_TRUE(RunUntil([&] { return a->TextOf("Rematch status") == T("social.rematch_expired"); }));
    EXPECT_EQ(a->TextOf("Rematch action"), T("social.rematch"));
    EXPECT_FALSE(a->Usable("Rematch action"));
    EXPECT_EQ(a->Named("Rematch decline"), nullptr);
    auto* poller = a->Named("Rematch")->GetComponent<RematchViewPoller>();
    ASSERT_NE(poller, nullptr);
    EXPECT_TRUE(poller->Stopped());
    // The offering phone's watch reads the lapse and forgets its offer.
    ASSERT_TRUE(RunUntil([&] { return !RematchOf(*b->app).rematches->PendingSource(); }));
    EXPECT_FALSE(diskB.preferences.HasKey(KeyB()));
    // An acceptance that comes too late is refused with the backend's reason, and nothing opens.
    std::optional<UiText> refusal;
    RematchOf(*a->app).rematches->Answer(source, true,
                                         [&](std::optional<SocialRematchState> state, UiText error) {
                                             EXPECT_FALSE(state);
                                             refusal = error;
                                         });
    ASSERT_TRUE(RunUntil([&] { return refusal.has_value(); }));
    EXPECT_EQ(refusal->Key(), "social.rematch_expired");
    EXPECT_EQ(a->app->Match().Online()->MatchId(), source);
}

}  // namespace
}  // namespace velmo::testing
