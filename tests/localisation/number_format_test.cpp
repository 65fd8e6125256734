// Number formatting edge cases that the catalogue's own formats do not reach.

#include "localisation/number_format.h"

#include <gtest/gtest.h>

#include <string>

#include "localisation/ui_culture.h"

namespace velmo {
namespace {

TEST(NumberFormat, CustomFormatsWithMoreFractionPlacesThanAnyDoubleNeedsStayExact) {
    const auto& english = UiCulture::English();
    for (const int places : {1099, 1100, 1101, 1500}) {
        SCOPED_TRACE(places);
        const std::string zeros(static_cast<std::size_t>(places), '0');
        EXPECT_EQ(NumberFormat::Format(0.5, "0." + zeros, english), "0.5" + zeros.substr(1));
        EXPECT_EQ(NumberFormat::Format(-2.25, "0." + zeros, english), "-2.25" + zeros.substr(2));
        EXPECT_EQ(
            NumberFormat::Format(0.5, "0." + std::string(static_cast<std::size_t>(places), '#'), english),
            "0.5");
        // The smallest double has 1074 fraction digits, all of them kept.
        const auto tiny = NumberFormat::Format(4.9406564584124654e-324, "0." + zeros, english);
        ASSERT_EQ(tiny.size(), 2u + static_cast<std::size_t>(places));
        EXPECT_EQ(tiny.substr(0, 2 + 323), "0." + std::string(323, '0'));
        EXPECT_EQ(tiny.substr(2 + 323, 5), "49406");
    }
}

}  // namespace
}  // namespace velmo
