// The real game executable under SDL's offscreen driver: Home shows by the second frame, a screenshot
// of it shows the board (its middle is not one flat colour), and Escape on Home ends the game with
// status 0.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "platform/gfx2d/ui_renderer.h"
#include "platform/ui2d/graphic.h"

namespace velmo {
namespace {

struct RunResult {
    int status = -1;
    std::string output;
};

// Mesa's drivers leave allocations behind when the game closes its GL context (see offscreen_gl.h);
// leak checks of a sanitizer build are off for the game's process, every other check stays on.
RunResult RunCommand(const std::string& command) {
    RunResult result;
    FILE* pipe = popen(("ASAN_OPTIONS=detect_leaks=0 " + command).c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe)) result.output += buffer.data();
    const int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

TEST(AppSmoke, HomeScreenshotAndEscape) {
    const std::filesystem::path root(VELMO_TEST_OUTPUT_ROOT);
    const std::filesystem::path home = root / "smoke" / "home.png";
    const std::filesystem::path data = root / "smoke" / "data";
    std::filesystem::remove(home);
    std::filesystem::create_directories(data);
    const std::string command = "env HOME='" + data.string() + "' XDG_DATA_HOME='" + data.string() +
                                "' SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy VELMO_SMOKE_REPORT=1 "
                                "VELMO_SMOKE_ESCAPE_AFTER=2.5 VELMO_SMOKE_CAPTURE='" +
                                home.string() + "' timeout 60 '" + VELMO_APP_EXECUTABLE + "' 2>&1";
    const RunResult run = RunCommand(command);
    EXPECT_EQ(run.status, 0) << run.output;

    std::smatch match;
    ASSERT_TRUE(std::regex_search(run.output, match, std::regex("VELMO screen Home at frame ([0-9]+)")))
        << run.output;
    EXPECT_LE(std::stoi(match[1]), 2) << run.output;
    EXPECT_NE(run.output.find("VELMO screenshot requested: " + home.string()), std::string::npos)
        << run.output;

    auto picture = platform::ReadPng(home);
    ASSERT_NE(picture, nullptr) << home;
    // The board's region (the middle of the window) has many colours, not one.
    std::set<std::uint32_t> colours;
    const int w = picture->Width, h = picture->Height;
    for (int y = h / 4; y < 3 * h / 4; y += 7)
        for (int x = w / 4; x < 3 * w / 4; x += 7) {
            const std::uint8_t* p = &picture->Rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            colours.insert(static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]));
        }
    EXPECT_GT(colours.size(), 3u);
}

TEST(AppSmoke, CorruptPreferencesAndSaveLeaveTheGameRunning) {
    const std::filesystem::path data = std::filesystem::path(VELMO_TEST_OUTPUT_ROOT) / "smoke" / "corrupt";
    const std::filesystem::path folder = data / "velmo";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(folder);
    for (const char* name : {"preferences.json", "training-v1.json"}) {
        std::FILE* file = std::fopen((folder / name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("{\"cut short", file);
        std::fclose(file);
    }
    const RunResult run =
        RunCommand("env XDG_DATA_HOME='" + data.string() + "' HOME='" + data.string() +
                   "' SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy VELMO_SMOKE_REPORT=1 "
                   "VELMO_SMOKE_ESCAPE_AFTER=1.5 timeout 60 '" VELMO_APP_EXECUTABLE "' 2>&1");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("VELMO screen Home"), std::string::npos) << run.output;
}

TEST(AppSmoke, CaptureOutsideTheTestOutputIsRefused) {
    const std::string command =
        std::string("env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ") +
        "VELMO_SMOKE_ESCAPE_AFTER=1.5 VELMO_SMOKE_CAPTURE=/tmp/velmo-smoke-outside.png "
        "HOME='" +
        std::string(VELMO_TEST_OUTPUT_ROOT) + "/smoke/data' timeout 60 '" + VELMO_APP_EXECUTABLE + "' 2>&1";
    std::filesystem::remove("/tmp/velmo-smoke-outside.png");
    const RunResult run = RunCommand(command);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(std::filesystem::exists("/tmp/velmo-smoke-outside.png"));
    EXPECT_NE(run.output.find("screenshot refused"), std::string::npos) << run.output;
}

// A display no server answers at must not leave the game running unseen on SDL's windowless
// driver: it says what it says when no display is named, and stops.
TEST(AppSmoke, WithoutADisplayItSaysSo) {
    // An X display number nothing serves on this machine.
    int free = 90;
    while (free < 200 && (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(free)) ||
                          std::filesystem::exists("/tmp/.X" + std::to_string(free) + "-lock")))
        ++free;
    ASSERT_LT(free, 200);
    const std::string runtime = std::string(VELMO_TEST_OUTPUT_ROOT) + "/smoke/runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const struct {
        const char* name;
        std::string environment;
        std::string detail;
    } cases[] = {
        {"no display named", "-u DISPLAY -u WAYLAND_DISPLAY", "DISPLAY and WAYLAND_DISPLAY are not set"},
        {"an X display with no server", "-u WAYLAND_DISPLAY DISPLAY=:" + std::to_string(free),
         "no display server answers at DISPLAY=:" + std::to_string(free)},
        {"a Wayland display with no compositor",
         "-u DISPLAY WAYLAND_DISPLAY=velmo-nobody XDG_RUNTIME_DIR='" + runtime + "'",
         "no display server answers at WAYLAND_DISPLAY=velmo-nobody"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // env takes its unsets before its assignments.
        const RunResult run =
            RunCommand("env -u SDL_VIDEODRIVER " + c.environment + " SDL_AUDIODRIVER=dummy timeout 30 '" +
                       VELMO_APP_EXECUTABLE + "' 2>&1");
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(
            run.output.find("Velmo needs a display to open its window, and none was found (" + c.detail +
                            "). Start it from a desktop session, or set SDL_VIDEODRIVER=offscreen"),
            std::string::npos)
            << run.output;
    }
}

}  // namespace
}  // namespace velmo
