/*
 * Checks how an address becomes a storage key and which values get through to and from the string
 * store behind it. The tests hand a SecureSessionStore an in-memory storage, then look at both
 * sides: what the wrapper answers, and which entries and write calls reached the storage. Some
 * values are put into the storage directly, under the key from Scope, to see how a read treats
 * text the wrapper would have refused. The last test opens the desktop storage itself with no
 * session bus address set.
 */
#include "services/secure_session_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/secure_storage/memory_secure_storage.h"
#include "platform/secure_storage/secure_string_storage.h"

namespace velmo {
namespace {

TEST(SecureSessionStore, ScopeNormalisesOriginsAndSeparatesPaths) {
    const auto base = SecureSessionStore::Scope("https://api.example.test");
    ASSERT_TRUE(base);
    EXPECT_EQ(base->size(), 64u);
    EXPECT_EQ(base->find_first_not_of("0123456789abcdef"), std::string::npos);
    for (const char* same :
         {"https://api.example.test/", "https://api.example.test///", "HTTPS://API.Example.TEST",
          "https://api.example.test:443", "https://api.example.test/?q=1#frag"})
        EXPECT_EQ(SecureSessionStore::Scope(same), base) << same;
    for (const char* other : {"http://api.example.test", "https://api.example.test:8443",
                              "https://api.example.test/v2", "https://other.example.test"})
        EXPECT_NE(SecureSessionStore::Scope(other), base) << other;
    // Case folds in the scheme and host only; a path keeps its case, so /a and /A hold separate
    // sessions.
    EXPECT_NE(SecureSessionStore::Scope("https://api.example.test/a"),
              SecureSessionStore::Scope("https://api.example.test/A"));
    for (const char* invalid :
         {"", "api.example.test", "://x", "https://", "https://host:99999", "https://ho st", "1http://host"})
        EXPECT_FALSE(SecureSessionStore::Scope(invalid)) << invalid;
    // SHA-256 of the UTF-8 text "http://127.0.0.1:5188".
    EXPECT_EQ(SecureSessionStore::Scope("http://127.0.0.1:5188/"),
              "188b0b7b519acf0e9bfa84864924bb9c4ab3fc8b4fa5a1744575d179b4346fc1");
}

TEST(SecureSessionStore, ValueLimitIsCheckedBeforeTheStore) {
    platform::MemorySecureStorage storage;
    SecureSessionStore store(storage);
    const std::string scope = "https://api.example.test";
    EXPECT_TRUE(store.TryWrite(scope, std::string(SecureSessionStore::MaxValueBytes, 'a')));
    EXPECT_EQ(storage.WriteCount(), 1u);
    EXPECT_FALSE(store.TryWrite(scope, std::string(SecureSessionStore::MaxValueBytes + 1, 'a')));
    EXPECT_FALSE(store.TryWrite(scope, ""));
    EXPECT_EQ(storage.WriteCount(), 1u);  // refused without a call
    // The limit counts UTF-8 bytes: 32,768 two-byte letters fit exactly.
    std::string cyrillic;
    for (int i = 0; i < 32768; ++i) cyrillic += "\xd0\x96";
    EXPECT_TRUE(store.TryWrite(scope, cyrillic));
    // 32,768 letters of 2 bytes make 65,536 bytes; the added x makes 65,537 and is refused. The
    // read below shows that a refused write leaves the earlier value in place.
    EXPECT_FALSE(store.TryWrite(scope, cyrillic + "x"));
    EXPECT_EQ(store.TryRead(scope), cyrillic);
    // A value past the limit that reached the store some other way is damaged: it reads as none.
    storage.Write(*SecureSessionStore::Scope(scope), std::string(SecureSessionStore::MaxValueBytes + 1, '{'));
    EXPECT_FALSE(store.TryRead(scope));
}

TEST(SecureSessionStore, ReadWriteDeleteUnderTheScopeKey) {
    platform::MemorySecureStorage storage;
    SecureSessionStore store(storage);
    EXPECT_FALSE(store.TryRead("https://a.example.test"));
    EXPECT_TRUE(store.TryWrite("https://a.example.test/", R"({"a":1})"));
    EXPECT_EQ(store.TryRead("https://A.example.test"), R"({"a":1})");
    ASSERT_EQ(storage.Entries().size(), 1u);
    EXPECT_EQ(storage.Entries().begin()->first, SecureSessionStore::Scope("https://a.example.test"));
    EXPECT_TRUE(store.Delete("https://a.example.test"));
    EXPECT_FALSE(store.TryRead("https://a.example.test"));
    EXPECT_FALSE(store.TryWrite("not a uri", "x"));
    EXPECT_FALSE(store.Delete("not a uri"));

    // An empty stored text reads as nothing; a failing store answers false and none.
    storage.Write(*SecureSessionStore::Scope("https://b.example.test"), "");
    EXPECT_FALSE(store.TryRead("https://b.example.test"));
    storage.SetAvailable(false);
    EXPECT_FALSE(store.TryWrite("https://a.example.test", "x"));
    EXPECT_FALSE(store.TryRead("https://b.example.test"));
    EXPECT_FALSE(store.Delete("https://a.example.test"));
}

TEST(DesktopSecureStorage, WithoutASessionBusItIsUnavailable) {
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied because the text getenv points to may not survive the unsetenv below.
    const std::string keep = saved ? saved : "";
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    auto storage = platform::OpenDesktopSecureStorage();
    // Put back before the first assertion, since a failing ASSERT leaves the function at once and
    // later tests would run without the variable.
    if (saved) setenv("DBUS_SESSION_BUS_ADDRESS", keep.c_str(), 1);
    ASSERT_TRUE(storage);
    EXPECT_FALSE(storage->IsAvailable());
    EXPECT_FALSE(storage->Write("k", "v"));
    EXPECT_FALSE(storage->Read("k"));
    EXPECT_FALSE(storage->Delete("k"));
}

}  // namespace
}  // namespace velmo
