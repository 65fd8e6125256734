// Account preference sync against the local backend: guests stay on the device, linking uploads,
// a fresh device downloads, the newest local edit wins, failures retry later.

#include "services/account_preference_sync.h"

#include <gtest/gtest.h>

#include "api_client_fixture.h"
#include "backend/preference_routes.h"
#include "common/preference_store.h"
#include "localisation/l.h"
#include "platform/core/component_host.h"
#include "services/account_preference_sync_owner.h"
#include "services/wire_json.h"

namespace velmo {
namespace {

using backend::ScriptedReply;

// Runs a real AccountPreferenceSync between a fake owner, an in-memory store and a loopback
// backend. A test signs in, sometimes plants stored text or a scripted reply, then calls Start and
// runs frames. The frames move a fake clock, which decides when the sync checks the account,
// uploads or retries, while replies take real time. Outcomes are read from the backend's request
// log, from the pending and saved copies kept per account id, and from the applies the owner
// recorded.
constexpr const char* Route = "/api/v1/me/preferences";

// The app object's side: device preferences it reports, and every apply it was asked for.
struct FakeOwner : IAccountPreferenceOwner {
    MetaPreferences ReadDevicePreferences() override { return device; }
    // A stale request is turned away before anything is recorded, so applied holds just the
    // applies that were current when asked for. The value also becomes the device's own, so a
    // later ReadDevicePreferences reports the account's copy.
    void ApplyAccountPreferences(const MetaPreferences& value, bool fromPending,
                                 std::function<bool()> stillCurrent,
                                 std::function<void(UiText)> completed) override {
        if (!stillCurrent()) return;
        applied.push_back({value, fromPending});
        device = value;
        if (completeAtOnce)
            completed(L::T("settings.applied"));
        else
            later = [completed, stillCurrent] {
                // The guard is asked again when the stored callback runs, since the sync or its
                // account may have gone after the apply began.
                if (stillCurrent()) completed(L::T("settings.applied"));
            };
    }
    struct Applied {
        MetaPreferences value;
        bool fromPending;
    };
    MetaPreferences device{.boardSkin = "solstice",
                           .checkerSkin = "classic",
                           .diceSkin = "ivory",
                           .avatarId = "fox",
                           .badgeId = "",
                           .soundEnabled = true,
                           .musicEnabled = true,
                           .hapticsEnabled = true,
                           .reducedMotion = false};
    std::vector<Applied> applied;
    bool completeAtOnce = true;
    // Empty until an apply runs with completeAtOnce off, so wait for an entry in applied before
    // calling it. A further apply overwrites it.
    std::function<void()> later;
};

// The host owns the sync, and the base TearDown resets the host before the members below are
// destroyed, so the store and the owner outlive the component that uses them.
class AccountPreferenceSyncTest : public testing::ComponentApiFixture {
protected:
    AccountPreferenceSync& Start() {
        sync = host->AddComponent<AccountPreferenceSync>(preferences);
        // Subscribed before Initialize, so changes raised during start-up count too. Tests that
        // expect silence therefore take the count after Start.
        sync->Changed.Subscribe([this] { ++changes; });
        sync->Initialize(client.get(), owner);
        return *sync;
    }

    // One frame of the app: components, then the client's exchanges.
    void Frame() override {
        host->Step();
        client->Update();
        // With frameStep at 0 the fake clock stands still. FramesUntil still ends, by its
        // five-second real limit, but FramesFor would loop forever, as it waits for this clock.
        clock.Advance(frameStep);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // Needs a signed-in client. Take a copy before ClearSession if the id is wanted afterwards.
    std::string Id() const { return *client->Account()->id; }
    std::string StatusKey() const { return std::string(sync->Status().Key()); }
    std::size_t Puts() const { return server.CountRequests("PUT", Route); }
    std::size_t Gets() const { return server.CountRequests("GET", Route); }
    std::vector<std::string> PutBodies() const {
        std::vector<std::string> bodies;
        for (const auto& request : server.Requests())
            if (request.method == "PUT" && request.path == Route) bodies.push_back(request.body);
        return bodies;
    }

    // Signs in to a new e-mail-linked account whose backend copy is `initial` (defaults if none).
    void SignInLinked(std::optional<MetaPreferences> initial = std::nullopt) {
        SessionReply session;
        server.Exclusive([&] {
            const auto id = server.Auth().CreateLinkedAccount("player@example.com");
            if (initial) routes->initial[id] = ToJson(*initial);
            session = server.Auth().IssueSession(id);
        });
        client->Adopt(session, false);
    }
    // Links the signed-in guest by e-mail; the client learns it from a fresh session.
    void LinkGuest() {
        SessionReply session;
        server.Exclusive([&] {
            server.Auth().LinkEmail(Id(), "guest@example.com");
            session = server.Auth().IssueSession(Id());
        });
        client->Adopt(session, false);
    }

    MemoryPreferenceStore preferences;
    FakeOwner owner;
    platform::WeakHandle<AccountPreferenceSync> sync;
    int changes = 0;
};

TEST_F(AccountPreferenceSyncTest, AGuestsEditStaysOnTheDevice) {
    SignInGuest();
    Start();
    EXPECT_EQ(StatusKey(), "section.sync.device");
    owner.device.soundEnabled = false;
    // Both copies are written at once, with no frame run. For a guest the pending copy creates no
    // debt, so IsPending stays false although the key exists.
    sync->NotifyLocalChange();
    const auto expected = ToJson(owner.device);
    EXPECT_EQ(preferences.GetString(AccountPreferenceSync::PendingKey(Id())), expected);
    EXPECT_EQ(preferences.GetString(AccountPreferenceSync::SavedKey(Id())), expected);
    EXPECT_EQ(StatusKey(), "section.sync.device");
    EXPECT_FALSE(sync->IsPending());
    // One second outlasts the half-second identity check plus the 0.4 s send delay, 0.9 s
    // together, so a wrongly scheduled request would have come due by now.
    FramesFor(1.0);
    EXPECT_EQ(Puts() + Gets(), 0u);
}

TEST_F(AccountPreferenceSyncTest, LinkingTheGuestUploadsTheDevicePreferencesVerbatim) {
    SignInGuest();
    Start();
    owner.device.musicEnabled = false;
    sync->NotifyLocalChange();
    FramesFor(0.2);

    LinkGuest();
    // Set without NotifyLocalChange, so the stored pending text still says solstice. The upload is
    // expected to say obsidian, which shows that linking reads the device afresh instead of
    // sending the guest's stored text.
    owner.device.boardSkin = "obsidian";  // what the device holds when the link is noticed
    // Noticed by the half-second identity check and sent 0.4 s later: with the clock stopped after
    // that, the upload must still arrive.
    EXPECT_TRUE(sync->IsPending());
    FramesFor(0.5 + 0.4 + 0.05);
    // The 0.95 s just run leaves a 0.05 s margin. Stopping here means an upload scheduled any
    // later could never come due, and the wait below would fail.
    frameStep = 0;
    ASSERT_TRUE(FramesUntil([&] { return Puts() == 1; }));
    frameStep = 0.01;
    ASSERT_TRUE(FramesUntil([&] { return !preferences.HasKey(AccountPreferenceSync::PendingKey(Id())); }));
    EXPECT_EQ(PutBodies(), std::vector<std::string>{ToJson(owner.device)});
    EXPECT_EQ(Gets(), 0u);
    ASSERT_EQ(owner.applied.size(), 1u);
    EXPECT_FALSE(owner.applied[0].fromPending);
    EXPECT_EQ(owner.applied[0].value.boardSkin, "obsidian");
    // The upload was confirmed, then the applied reply reported its own text.
    EXPECT_EQ(StatusKey(), "settings.applied");
    EXPECT_FALSE(sync->IsPending());
}

TEST_F(AccountPreferenceSyncTest, AStoredTextIsSentExactlyAsStored) {
    SignInLinked();
    // Spacing and key order that a re-serialisation would change.
    const std::string stored = "{ \"musicEnabled\": false, \"boardSkin\": \"celadon\" }";
    preferences.SetString(AccountPreferenceSync::PendingKey(Id()), stored);
    Start();
    ASSERT_TRUE(FramesUntil([&] { return Puts() == 1 && !sync->IsPending(); }));
    EXPECT_EQ(PutBodies(), std::vector<std::string>{stored});
    // The pending copy was applied at the identity check, before the upload.
    ASSERT_GE(owner.applied.size(), 1u);
    EXPECT_TRUE(owner.applied[0].fromPending);
    EXPECT_EQ(owner.applied[0].value.boardSkin, "celadon");
}

TEST_F(AccountPreferenceSyncTest, AFreshDeviceDownloadsAndAppliesTheAccountsCopy) {
    MetaPreferences remote = owner.device;
    remote.diceSkin = "prism";
    remote.hapticsEnabled = false;
    SignInLinked(remote);
    Start();
    EXPECT_EQ(StatusKey(), "section.sync.loading");
    EXPECT_TRUE(sync->IsPending());
    owner.completeAtOnce = false;
    ASSERT_TRUE(FramesUntil([&] { return !owner.applied.empty(); }));
    EXPECT_EQ(Gets(), 1u);
    EXPECT_EQ(Puts(), 0u);
    // The downloaded copy is saved without waiting for the owner to finish applying it.
    EXPECT_EQ(preferences.GetString(AccountPreferenceSync::SavedKey(Id())), ToJson(remote));
    EXPECT_FALSE(preferences.HasKey(AccountPreferenceSync::PendingKey(Id())));
    EXPECT_EQ(owner.applied[0].value.diceSkin, "prism");
    EXPECT_FALSE(owner.applied[0].fromPending);
    // The look is still being applied; its completion sets the final text.
    EXPECT_EQ(StatusKey(), "section.sync.appearance");
    owner.later();
    EXPECT_EQ(StatusKey(), "settings.applied");
    FramesFor(1.0);
    EXPECT_EQ(Gets(), 1u);  // nothing owed: no periodic refresh
}

TEST_F(AccountPreferenceSyncTest, AnApplyThatFinishesAfterTheSyncIsGoneChangesNothing) {
    SignInLinked();
    Start();
    owner.completeAtOnce = false;
    ASSERT_TRUE(FramesUntil([&] { return !owner.applied.empty(); }));
    const int before = changes;
    sync->Destroy();
    // Lets the host finish removing the component; the empty handle then proves it is gone before
    // the late callback runs.
    host->Step();
    ASSERT_FALSE(sync);
    owner.later();  // the late completion finds no sync and does nothing
    EXPECT_EQ(changes, before);
}

TEST_F(AccountPreferenceSyncTest, AnEditDuringAnUploadWinsOverItsReply) {
    SignInLinked();
    Start();
    ASSERT_TRUE(FramesUntil([&] { return Gets() == 1 && !sync->IsPending(); }));
    owner.applied.clear();

    // passThrough lets the real route answer after the delay, which leaves the first upload open
    // long enough for the second edit.
    server.Script("PUT", Route, ScriptedReply{.delaySeconds = 0.3, .passThrough = true});
    owner.device.boardSkin = "first";
    sync->NotifyLocalChange();
    EXPECT_EQ(StatusKey(), "section.sync.pending");
    ASSERT_TRUE(FramesUntil([&] { return Puts() == 1; }));
    owner.device.boardSkin = "second";
    sync->NotifyLocalChange();
    const auto secondText = ToJson(owner.device);
    ASSERT_TRUE(FramesUntil([&] { return Puts() == 2; }));
    ASSERT_TRUE(FramesUntil([&] { return !sync->IsPending(); }));
    // The first reply was neither stored nor applied.
    EXPECT_EQ(PutBodies().back(), secondText);
    // Two uploads but one apply: the newer edit made the first reply out of date.
    ASSERT_EQ(owner.applied.size(), 1u);
    EXPECT_EQ(owner.applied[0].value.boardSkin, "second");
    EXPECT_EQ(preferences.GetString(AccountPreferenceSync::SavedKey(Id())), secondText);
}

TEST_F(AccountPreferenceSyncTest, AFailedExchangeRetriesFifteenSecondsLater) {
    SignInLinked();
    // The scripted reply serves a single request, so the retry below reaches the real route and
    // succeeds.
    server.Script("GET", Route, ScriptedReply{.status = 500});
    Start();
    ASSERT_TRUE(FramesUntil([&] { return StatusKey() == "section.sync.failed"; }));
    EXPECT_EQ(Gets(), 1u);
    // Coarser steps cover 14 s in about 140 frames instead of 1400. The finer step comes back for
    // the last second before the retry at 15 s.
    frameStep = 0.1;
    FramesFor(14.0);
    EXPECT_EQ(Gets(), 1u);
    frameStep = 0.01;
    ASSERT_TRUE(FramesUntil([&] { return Gets() == 2 && !sync->IsPending(); }));
    EXPECT_EQ(owner.applied.size(), 1u);

    // A failed upload keeps the pending copy; a local edit brings the retry forward.
    server.Script("PUT", Route, ScriptedReply{.status = 503});
    sync->NotifyLocalChange();
    ASSERT_TRUE(FramesUntil([&] { return StatusKey() == "section.sync.failed"; }));
    EXPECT_TRUE(preferences.HasKey(AccountPreferenceSync::PendingKey(Id())));
    FramesFor(0.2);
    owner.device.reducedMotion = true;
    // The edit comes about 0.2 s after the failure, so the upload is due at about 0.8 s instead of
    // waiting for the 15 s retry.
    sync->NotifyLocalChange();
    // Sent 0.6 s after the edit: with the clock stopped after that, the upload must still arrive.
    FramesFor(0.65);
    frameStep = 0;
    ASSERT_TRUE(FramesUntil([&] { return Puts() == 2; }));
}

TEST_F(AccountPreferenceSyncTest, SigningOutDuringAnExchangeTouchesNothing) {
    SignInLinked();
    Start();
    ASSERT_TRUE(FramesUntil([&] { return !sync->IsPending(); }));
    const auto id = Id();
    const auto saved = preferences.GetString(AccountPreferenceSync::SavedKey(id));
    owner.applied.clear();
    server.Script("PUT", Route, ScriptedReply{.delaySeconds = 0.3, .passThrough = true});
    owner.device.avatarId = "owl";
    sync->NotifyLocalChange();
    const auto pendingText = preferences.GetString(AccountPreferenceSync::PendingKey(id));
    ASSERT_TRUE(FramesUntil([&] { return Puts() == 1; }));
    client->ClearSession();
    EXPECT_EQ(StatusKey(), "section.sync.device");
    const int changesBefore = changes;
    // Long enough for a half-second identity check to run after the sign-out; that must not raise
    // Changed either.
    FramesFor(0.6);
    EXPECT_EQ(changes, changesBefore);
    EXPECT_TRUE(owner.applied.empty());
    // The pending copy survives under the old account's key, so the edit isn't lost and can be
    // uploaded when that account is back.
    EXPECT_EQ(preferences.GetString(AccountPreferenceSync::PendingKey(id)), pendingText);
    EXPECT_NE(preferences.GetString(AccountPreferenceSync::SavedKey(id)), saved);  // the local edit's copy
    EXPECT_EQ(preferences.GetString(AccountPreferenceSync::SavedKey(id)), pendingText);
}

TEST_F(AccountPreferenceSyncTest, AnUnchangedIdentityCheckDoesNothing) {
    SignInGuest();
    Start();
    const int before = changes;
    const auto saves = preferences.SaveCount();
    FramesFor(2.0);
    EXPECT_EQ(changes, before);
    EXPECT_EQ(preferences.SaveCount(), saves);
}

TEST_F(AccountPreferenceSyncTest, AnUnreadableStoredCopyIsDeleted) {
    SignInLinked();
    preferences.SetString(AccountPreferenceSync::SavedKey(Id()), "{\"soundEnabled\":\"loud\"");
    Start();
    // Deleted within Start, before any frame. The sync then owes a download, as on a fresh device.
    EXPECT_FALSE(preferences.HasKey(AccountPreferenceSync::SavedKey(Id())));
    EXPECT_TRUE(owner.applied.empty());
    ASSERT_TRUE(FramesUntil([&] { return Gets() == 1 && !sync->IsPending(); }));
}

TEST_F(AccountPreferenceSyncTest, AnUnreadablePendingCopyFailsTheExchangeWithoutARequest) {
    SignInLinked();
    Start();
    ASSERT_TRUE(FramesUntil([&] { return !sync->IsPending(); }));
    // Written behind the sync's back after the identity was taken on.
    preferences.SetString(AccountPreferenceSync::PendingKey(Id()), "not json");
    sync->NotifyLocalChange();  // writes a fresh pending copy, so break it again
    preferences.SetString(AccountPreferenceSync::PendingKey(Id()), "not json");
    ASSERT_TRUE(FramesUntil([&] { return StatusKey() == "section.sync.failed"; }));
    // The text is parsed before sending, so a broken pending copy ends as a failed exchange and
    // never reaches the backend. It is kept, unlike a broken saved copy found at Start.
    EXPECT_EQ(Puts(), 0u);
    EXPECT_TRUE(preferences.HasKey(AccountPreferenceSync::PendingKey(Id())));
}

TEST(AccountPreferenceSyncForget, DeletesBothCopiesOfAnAccountOnly) {
    MemoryPreferenceStore store;
    store.SetString(AccountPreferenceSync::PendingKey("a"), "{}");
    store.SetString(AccountPreferenceSync::SavedKey("a"), "{}");
    store.SetString(AccountPreferenceSync::SavedKey("b"), "{}");
    // An empty id is ignored: nothing is deleted and nothing is saved.
    AccountPreferenceSync::ForgetAccount(store, "");
    EXPECT_EQ(store.SaveCount(), 0);
    EXPECT_TRUE(store.HasKey(AccountPreferenceSync::PendingKey("a")));
    AccountPreferenceSync::ForgetAccount(store, "a");
    EXPECT_FALSE(store.HasKey(AccountPreferenceSync::PendingKey("a")));
    EXPECT_FALSE(store.HasKey(AccountPreferenceSync::SavedKey("a")));
    EXPECT_TRUE(store.HasKey(AccountPreferenceSync::SavedKey("b")));
    // Both deletions share one save, and setting values counts as none.
    EXPECT_EQ(store.SaveCount(), 1);
    // Pins the key format. Changing it would leave copies already on devices under keys no longer
    // read.
    EXPECT_EQ(AccountPreferenceSync::PendingKey("x"), "preferences.pending.v1.x");
    EXPECT_EQ(AccountPreferenceSync::SavedKey("x"), "preferences.saved.v1.x");
}

}  // namespace
}  // namespace velmo
