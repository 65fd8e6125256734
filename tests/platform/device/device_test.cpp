// Density with its fallback.
#include "platform/device/device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>

namespace velmo::platform {
namespace {

// Each row pairs a density query and a dpi with the density ResolveDensity must return. One loop
// checks them in turn and prints the name of a row that fails.
struct DensityCase {
    const char* name;
    std::function<float()> query;
    float dpi;
    float expected;
};

// The fallback rows expect dpi / 160 but at least 1: 480 gives 3, 100 gives 1 rather than 0.625.
TEST(DeviceTest, DensityFallsBackOnAnyFailureOfTheQuery) {
    const DensityCase cases[] = {
        {"answer", [] { return 2.75f; }, 440, 2.75f},
        {"zero is used as it is", [] { return 0.0f; }, 440, 0.0f},
        {"throws", []() -> float { throw std::runtime_error("bridge"); }, 480, 3.0f},
        {"throws anything", []() -> float { throw 7; }, 100, 1.0f},
        {"not a number", [] { return std::nanf(""); }, 320, 2.0f},
        {"no query, no dpi", nullptr, 0, 1.0f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(ResolveDensity(c.query, c.dpi), c.expected) << c.name;
}

}  // namespace
}  // namespace velmo::platform
