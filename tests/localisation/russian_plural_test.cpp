/*
 * Checks the key suffix that Russian plural rules give for a count.
 */
#include "localisation/russian_plural.h"

#include <gtest/gtest.h>

#include <utility>

namespace velmo {
namespace {

TEST(RussianPlural, SuffixTable) {
    // The last two digits matter: 21 and 101 take _ending_one, but 11 and 111 take _many. Only 1
    // itself takes _one, and -3 counts as 3.
    const std::pair<std::int64_t, std::string_view> table[] = {
        {1, "_one"},           {2, "_few"},    {3, "_few"},   {4, "_few"},         {22, "_few"},
        {104, "_few"},         {5, "_many"},   {11, "_many"}, {12, "_many"},       {14, "_many"},
        {20, "_many"},         {111, "_many"}, {0, "_many"},  {21, "_ending_one"}, {101, "_ending_one"},
        {1001, "_ending_one"}, {112, "_many"}, {-3, "_few"}};
    for (const auto& [count, suffix] : table) EXPECT_EQ(RussianPlural::Suffix(count), suffix) << count;
    EXPECT_EQ(RussianPlural::Key("play.pip", 3), "play.pip_few");
}

}  // namespace
}  // namespace velmo
