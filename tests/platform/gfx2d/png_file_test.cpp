// PNG files: what is written reads back pixel for pixel; what is not a PNG reads as nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/gfx2d/ui_renderer.h"

namespace velmo::platform {
namespace {

// Gives each test a scratch folder under the system temp directory, made before the body runs and
// removed with its contents afterwards.
class PngFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("velmo-png-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

TEST_F(PngFileTest, WrittenPixelsReadBackExactly) {
    std::vector<std::uint8_t> pixels;
    // Rows go in order, four bytes a pixel, so (4, 2) is 200, 200, 7, 251. No two pixels match, so
    // swapped rows or columns would show, and alpha below 255 must survive too.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            pixels.insert(pixels.end(),
                          {static_cast<std::uint8_t>(x * 50), static_cast<std::uint8_t>(y * 100), 7,
                           static_cast<std::uint8_t>(255 - x)});
    ASSERT_TRUE(WritePng(folder / "a.png", 5, 3, pixels));
    const auto bitmap = ReadPng(folder / "a.png");
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width, 5);
    EXPECT_EQ(bitmap->Height, 3);
    EXPECT_EQ(bitmap->Rgba, pixels);
}

TEST_F(PngFileTest, BadInputGivesNothingAndBadRequestsWriteNothing) {
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // ReadPng opens it.
    std::ofstream(folder / "fake.png") << "not a picture at all";
    EXPECT_EQ(ReadPng(folder / "fake.png"), nullptr);
    EXPECT_EQ(ReadPng(folder / "missing.png"), nullptr);
    // 4 x 4 pixels at four bytes each need 64 bytes, not 10.
    EXPECT_FALSE(WritePng(folder / "short.png", 4, 4, std::vector<std::uint8_t>(10)));
    EXPECT_FALSE(std::filesystem::exists(folder / "short.png"));
    // The buffer size is right for one pixel, leaving the missing parent folders as the reason to
    // fail.
    EXPECT_FALSE(WritePng(folder / "no" / "such" / "folder.png", 1, 1, std::vector<std::uint8_t>(4)));
}

}  // namespace
}  // namespace velmo::platform
