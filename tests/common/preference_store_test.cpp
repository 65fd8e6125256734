/*
 * Checks that MemoryPreferenceStore holds one value per key, of the kind written last, and returns
 * the caller's default for a missing key or another kind.
 */
#include "common/preference_store.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(MemoryPreferenceStore, KindsDefaultsAndDelete) {
    MemoryPreferenceStore store;
    EXPECT_FALSE(store.HasKey("board-skin"));
    EXPECT_EQ(store.GetInt("board-skin", 1), 1);
    store.SetInt("board-skin", 3);
    EXPECT_EQ(store.GetInt("board-skin", 1), 3);
    EXPECT_EQ(store.GetString("board-skin", "x"), "x");  // an int read as a string takes the default
    store.SetString("board-skin", "text");
    // The string has replaced the int 3, so the default 7 comes back.
    EXPECT_EQ(store.GetInt("board-skin", 7), 7);
    EXPECT_EQ(store.GetString("board-skin"), "text");
    store.DeleteKey("board-skin");
    EXPECT_FALSE(store.HasKey("board-skin"));
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(store.SaveCount(), 1);
}

}  // namespace
}  // namespace velmo
