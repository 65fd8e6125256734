#pragma once
// The Russian plural rule by which callers pick one of the four catalogue forms of a counted word
// ("play.pip_one", "play.pip_ending_one", "play.pip_few", "play.pip_many").

#include <cstdint>
#include <string>
#include <string_view>

namespace velmo {

class RussianPlural {
public:
    // "_one" for 1; "_many" when the count ends in 11..14; "_ending_one" when it ends in 1; "_few"
    // when it ends in 2..4; otherwise "_many". Negative counts use their magnitude.
    static std::string_view Suffix(std::int64_t count) noexcept;

    // `prefix` followed by the suffix for `count`: Key("play.pip", 3) is "play.pip_few".
    static std::string Key(std::string_view prefix, std::int64_t count);
};

}  // namespace velmo
