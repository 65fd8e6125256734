// The game's display switches over an in-memory store.
#include "ui/game_preferences.h"

#include <gtest/gtest.h>

#include "common/preference_store.h"

namespace velmo {
namespace {

// Points the static preferences at a fresh in-memory store for each test and counts the change
// events they raise. Tests write through the setters, then compare the raw stored number, the
// count of saves and the count of changes. Store and subscription outlive a test unless removed,
// so TearDown takes both away before the members they refer to are destroyed.
class GamePreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        GamePreferences::UseStore(&store);
        subscription = GamePreferences::Changed().Subscribe([this] { ++changes; });
    }
    void TearDown() override {
        GamePreferences::Changed().Unsubscribe(subscription);
        GamePreferences::UseStore(nullptr);
    }
    MemoryPreferenceStore store;
    SubscriptionId subscription = 0;
    int changes = 0;
};

// One row for each switch: its key in the store, its static getter and setter, and what it reads
// while the key is absent.
struct SwitchCase {
    std::string_view key;
    bool (*get)();
    void (*set)(bool);
    bool fallback;
};

TEST_F(GamePreferencesTest, EachSwitchHasItsKeyAndDefault) {
    const SwitchCase cases[] = {
        {"game.move-hints", GamePreferences::MoveHints, GamePreferences::SetMoveHints, true},
        {"game.home-bottom", GamePreferences::HomeBottom, GamePreferences::SetHomeBottom, false},
        {"game.precision-input", GamePreferences::PrecisionInput, GamePreferences::SetPrecisionInput, false},
        {"game.panel-left", GamePreferences::PanelLeft, GamePreferences::SetPanelLeft, false},
        {"game.show-pips", GamePreferences::ShowPips, GamePreferences::SetShowPips, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.get(), c.fallback) << c.key;
        c.set(!c.fallback);
        // The fallback of -1 tells a key that was never written from a stored 0.
        EXPECT_EQ(store.GetInt(c.key, -1), c.fallback ? 0 : 1) << c.key;
        EXPECT_EQ(c.get(), !c.fallback) << c.key;
    }
    // Five switches were each flipped once, and each flip raises one change and makes one save.
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(store.SaveCount(), 5);
}

TEST_F(GamePreferencesTest, WritingTheValueAlreadyStoredDoesNothing) {
    GamePreferences::SetShowPips(true);  // absent: stored, saved, raised
    EXPECT_EQ(store.GetInt("game.show-pips"), 1);
    EXPECT_EQ(changes, 1);
    GamePreferences::SetShowPips(true);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(store.SaveCount(), 1);
}

TEST_F(GamePreferencesTest, AnythingButOneReadsOffAndIsKeptWhenWritingOff) {
    // 2 already reads as off, so writing off changes nothing and leaves the 2. Writing on differs
    // from what is read and replaces it with 1.
    store.SetInt("game.move-hints", 2);
    EXPECT_FALSE(GamePreferences::MoveHints());
    GamePreferences::SetMoveHints(false);
    EXPECT_EQ(store.GetInt("game.move-hints"), 2);
    EXPECT_EQ(changes, 0);
    GamePreferences::SetMoveHints(true);
    EXPECT_EQ(store.GetInt("game.move-hints"), 1);
    EXPECT_EQ(changes, 1);
}

TEST_F(GamePreferencesTest, MigrateDeletesTheRetiredSwitchOnlyWhenPresent) {
    GamePreferences::Migrate();
    EXPECT_EQ(store.SaveCount(), 0);
    store.SetInt("hud-hidden", 1);
    GamePreferences::Migrate();
    EXPECT_FALSE(store.HasKey("hud-hidden"));
    // Setting the key directly does not save, so the single save is the migration's own.
    EXPECT_EQ(store.SaveCount(), 1);
}

TEST_F(GamePreferencesTest, WithoutAStoreSwitchesReadTheirDefaults) {
    GamePreferences::UseStore(nullptr);
    // With nowhere to put it the write is dropped without a change event, and the getter below
    // still gives its default.
    GamePreferences::SetHomeBottom(true);
    EXPECT_FALSE(GamePreferences::HomeBottom());
    EXPECT_TRUE(GamePreferences::ShowPips());
    EXPECT_EQ(changes, 0);
}

}  // namespace
}  // namespace velmo
