// The software rasteriser's thread count: the choice from the machine's cores and the environment,
// and the window's start putting it in force before its GL context exists.
#include <SDL2/SDL.h>
#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "platform/offscreen_gl.h"
#include "platform/window/desktop_window.h"
#include "platform/window/rasteriser_threads.h"

namespace velmo::platform {
namespace {

struct CoresCase {
    unsigned Cores;
    int Threads;
};

class ThreadsForCores : public ::testing::TestWithParam<CoresCase> {};

TEST_P(ThreadsForCores, NeverMoreThanTheMachineHasNorMoreThanPaysOff) {
    EXPECT_EQ(SoftwareRasteriserThreads(GetParam().Cores), GetParam().Threads);
}

// 0: the system does not say how many cores there are.
INSTANTIATE_TEST_SUITE_P(RasteriserThreads, ThreadsForCores,
                         ::testing::Values(CoresCase{0, 4}, CoresCase{1, 1}, CoresCase{2, 2}, CoresCase{4, 4},
                                           CoresCase{8, 4}, CoresCase{15, 4}, CoresCase{64, 4}));

struct SettingCase {
    const char* Current;  // null: unset
    unsigned Cores;
    std::optional<std::string> Setting;
};

class SettingForEnvironment : public ::testing::TestWithParam<SettingCase> {};

TEST_P(SettingForEnvironment, ThePlayersOwnValueStands) {
    EXPECT_EQ(SoftwareRasteriserThreadsSetting(GetParam().Current, GetParam().Cores), GetParam().Setting);
}

INSTANTIATE_TEST_SUITE_P(
    RasteriserThreads, SettingForEnvironment,
    ::testing::Values(SettingCase{nullptr, 15, "4"}, SettingCase{nullptr, 2, "2"}, SettingCase{"", 15, "4"},
                      SettingCase{"", 1, "1"}, SettingCase{"12", 15, std::nullopt},
                      SettingCase{"0", 15, std::nullopt},
                      // Mesa falls back to a thread a core on a value it cannot read; still the player's.
                      SettingCase{"many", 15, std::nullopt}));

// The rasteriser's threads in this process, by the names Mesa gives them.
int LlvmpipeThreads() {
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return -1;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind("llvmpipe-", 0) == 0) ++count;
    }
    closedir(tasks);
    return count;
}

// The rasteriser's threads once they are all up: Mesa starts them with the context, and each takes
// its name as it begins to run, so the count is read until it has held for a fifth of a second.
int SettledLlvmpipeThreads() {
    int count = LlvmpipeThreads(), held = 0;
    for (int i = 0; i < 300 && held < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const int now = LlvmpipeThreads();
        held = now == count && now > 0 ? held + 1 : 0;
        count = now;
    }
    return count;
}

// In a child process of its own (Mesa reads the variable once a process): the start with the given
// LP_NUM_THREADS (null: unset), then what it left there and how many threads the rasteriser drew with.
[[noreturn]] void StartAndReport(const char* value) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    if (value)
        setenv("LP_NUM_THREADS", value, 1);
    else
        unsetenv("LP_NUM_THREADS");
    std::string error;
    auto window =
        DesktopWindow::Create({.Title = "threads", .Width = 64, .Height = 64, .Hidden = true}, error);
    if (!window) {
        std::fprintf(stderr, "no window: %s\n", error.c_str());
        std::exit(1);
    }
    using GetString = const unsigned char* (*)(unsigned);
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* renderer = get_string ? get_string(0x1F01 /* GL_RENDERER */) : nullptr;
    const char* left = std::getenv("LP_NUM_THREADS");
    std::fprintf(stderr, "renderer %s; LP_NUM_THREADS=%s; llvmpipe threads %d;\n",
                 renderer ? reinterpret_cast<const char*>(renderer) : "?", left ? left : "(unset)",
                 SettledLlvmpipeThreads());
    std::exit(0);
}

struct StartCase {
    const char* Name;
    const char* Value;  // null: unset
    bool Chosen;        // whether the game's choice is in force rather than the value
};

class WindowStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(WindowStart, TheCountIsInForceWhenTheContextIsMade) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string count =
        GetParam().Chosen ? std::to_string(SoftwareRasteriserThreads(std::thread::hardware_concurrency()))
                          : std::string(GetParam().Value);
    EXPECT_EXIT(StartAndReport(GetParam().Value), ::testing::ExitedWithCode(0),
                "LP_NUM_THREADS=" + count + "; llvmpipe threads " + count + ";");
}

INSTANTIATE_TEST_SUITE_P(RasteriserThreads, WindowStart,
                         ::testing::Values(StartCase{"Unset", nullptr, true}, StartCase{"Empty", "", true},
                                           StartCase{"PlayersThree", "3", false},
                                           StartCase{"PlayersOne", "1", false}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace velmo::platform
