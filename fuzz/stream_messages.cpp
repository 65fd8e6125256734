// Messages of the match event stream as the network may deliver them, through the online session's
// per-frame pump. Messages are separated by a zero byte and may hold the placeholders of
// online_fuzz_harness.h. One match serves many inputs; a new one starts when it ends.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "online_fuzz_harness.h"

using namespace velmo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::OnlineFuzz fuzz;
    static bool active = false;
    auto& session = fuzz.Session();
    if (!active || !session.HasMatch() || session.IsFinished() || session.IsHalted()) {
        active = fuzz.NewMatch();
        if (!active) return 0;
    }
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (true) {
        const auto end = rest.find('\0');
        fuzz.messages.push_back(fuzz.Fill(std::string(rest.substr(0, end))));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    for (int frame = 0; frame < 4; ++frame) {
        const auto before = fuzz.messages.size();
        fuzz.Frame();
        // At most a frame's share of messages is taken each frame.
        FUZZ_CHECK(before - fuzz.messages.size() <=
                   static_cast<std::size_t>(OnlineMatchController::MaxMessagesPerFrame));
        fuzz.CheckSession();
    }
    fuzz.messages.clear();
    return 0;
}
