/*
 * Checks how asset names resolve to files across an ordered list of root folders. The fixture
 * writes two roots and one folder outside them to disk, then installs the roots through a static
 * call, so the setting outlives the fixture unless TearDown resets it. Lookups go by name with an
 * optional extension, and the first root that has the file wins.
 */
#include "platform/core/resources.h"

#include <gtest/gtest.h>

#include "platform/core/atomic_file.h"
#include "platform/core/temp_folder.h"

namespace velmo::platform {
namespace {

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Put(assets.Path() / "AppConfig.json", "{\"apiBaseUrl\":\"https://x\"}");
        Put(assets.Path() / "Legal" / "ThirdPartyNotices.txt", "\xEF\xBB\xBFNotices");
        // The explicit length of 6 keeps the zero byte and the one after it; a plain literal would
        // end at "RIFF".
        Put(assets.Path() / "Audio" / "checker.wav", std::string("RIFF\0\1", 6));
        Put(assets.Path() / "plain", "no extension");
        Put(outside.Path() / "secret.txt", "outside the assets");
        Put(fallback.Path() / "Only" / "InFallback.txt", "second root");
        // The first root has this name too, so reading "shadowed" would mean that the roots were
        // searched in the wrong order.
        Put(fallback.Path() / "AppConfig.json", "shadowed");
        Resources::SetRoots({assets.Path(), fallback.Path()});
    }
    void TearDown() override { Resources::SetRoots({}); }

    static void Put(const std::filesystem::path& path, std::string_view bytes) {
        ASSERT_TRUE(AtomicFile::Write(path, bytes));
    }

    TempFolder assets;
    TempFolder outside;
    TempFolder fallback;
};

TEST_F(ResourcesTest, LoadsByNameWithOrWithoutExtension) {
    EXPECT_EQ(Resources::LoadText("AppConfig"), "{\"apiBaseUrl\":\"https://x\"}");
    EXPECT_EQ(Resources::LoadText("AppConfig.json"), "{\"apiBaseUrl\":\"https://x\"}");
    EXPECT_EQ(Resources::LoadText("Legal/ThirdPartyNotices"), "Notices");  // byte-order mark dropped
    EXPECT_EQ(Resources::LoadBytes("Legal/ThirdPartyNotices"), "\xEF\xBB\xBFNotices");
    EXPECT_EQ(Resources::LoadBytes("Audio/checker"), std::string("RIFF\0\1", 6));
    EXPECT_EQ(Resources::LoadText("plain"), "no extension");
    EXPECT_EQ(Resources::LoadText("Only/InFallback"), "second root");
    EXPECT_EQ(Resources::FindFile("Audio/checker"), assets.Path() / "Audio" / "checker.wav");
    EXPECT_FALSE(Resources::LoadText("Missing").has_value());
    EXPECT_FALSE(Resources::LoadText("Legal").has_value());      // a folder is not a resource
    EXPECT_FALSE(Resources::LoadText("appconfig").has_value());  // names are case-sensitive
}

TEST_F(ResourcesTest, BadNamesNameNothing) {
    // When the two temporary folders share a parent, this path leads to a file that exists, so the
    // refusal can't be put down to a missing file.
    const auto escape = "../" + outside.Path().filename().string() + "/secret";
    const std::string bad[] = {
        "",
        escape,
        "Legal/../AppConfig",
        "..",
        "./AppConfig",
        "Legal/./ThirdPartyNotices",
        "/etc/passwd",
        outside.Path().string() + "/secret",
        "Legal//ThirdPartyNotices",
        "Legal/",
        "Legal\\ThirdPartyNotices",
        "App Config",
        "AppConfig\n",
        std::string("AppConfig\0.json", 15),
        "Légal/Notices",
        "~/AppConfig",
        std::string(600, 'a'),
    };
    for (const auto& name : bad) {
        EXPECT_FALSE(Resources::IsValidName(name)) << name;
        EXPECT_FALSE(Resources::LoadText(name).has_value()) << name;
        EXPECT_FALSE(Resources::LoadBytes(name).has_value()) << name;
    }
    // Dots are accepted within a longer segment, as in "...hidden"; the names refused above have
    // segments that are exactly "." or "..".
    for (std::string_view good :
         {"AppConfig", "Legal/ThirdPartyNotices", "Fonts/Ui/golos-text_400.woff2", "a-b_c.d/E9", "...hidden"})
        EXPECT_TRUE(Resources::IsValidName(good)) << good;
}

TEST(ResourcesDefaults, NextToTheExecutableThenTheBuildTreeThenTheSourceTree) {
    // An empty list brings back the default roots rather than leaving nothing to search.
    Resources::SetRoots({});
    const auto roots = Resources::Roots();
    ASSERT_EQ(roots.size(), 3u);
    // This link names the running binary, so the expected root doesn't depend on the working
    // directory.
    EXPECT_EQ(roots[0], std::filesystem::read_symlink("/proc/self/exe").parent_path() / "assets");
    for (const auto& root : roots) EXPECT_EQ(root.filename(), "assets") << root;
    EXPECT_NE(roots[1], roots[2]);
}

}  // namespace
}  // namespace velmo::platform
