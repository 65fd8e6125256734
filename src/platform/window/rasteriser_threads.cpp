#include "platform/window/rasteriser_threads.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace velmo::platform {

namespace {

// Measured on llvmpipe at 1280x720: four threads keep flights and computer moves well above 30 frames
// a second and draw a still frame for less processor time than one a core, which gains little wall
// time beyond four.
constexpr unsigned MostThreads = 4;

}  // namespace

int SoftwareRasteriserThreads(unsigned cores) {
    if (cores == 0) return static_cast<int>(MostThreads);
    return static_cast<int>(std::min(cores, MostThreads));
}

std::optional<std::string> SoftwareRasteriserThreadsSetting(const char* current, unsigned cores) {
    if (current && *current) return std::nullopt;
    return std::to_string(SoftwareRasteriserThreads(cores));
}

void ChooseSoftwareRasteriserThreads() {
    const auto setting =
        SoftwareRasteriserThreadsSetting(std::getenv("LP_NUM_THREADS"), std::thread::hardware_concurrency());
    if (setting) setenv("LP_NUM_THREADS", setting->c_str(), 1);
}

}  // namespace velmo::platform
