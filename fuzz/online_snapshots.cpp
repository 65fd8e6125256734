// Match snapshots as the backend may send them, through the online session's fetch, checks and
// publishing. The first byte's low bit signs the snapshot again with this run's key, so that seeds
// reach the checks after the signatures; the rest is the body, with the placeholders of
// online_fuzz_harness.h.

#include <cstddef>
#include <cstdint>
#include <string>

#include "online_fuzz_harness.h"

using namespace velmo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::OnlineFuzz fuzz;
    if (size == 0 || !fuzz.NewMatch()) return 0;
    std::string body = fuzz.Fill(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    if (data[0] & 1) body = fuzz.Signed(body);
    fuzz.server.Script("GET", fuzz.Path("/snapshot"), backend::ScriptedReply{.body = body, .times = -1});
    fuzz.Session().ResumeConnection();
    for (int frame = 0; frame < 30; ++frame) {
        fuzz.Frame();
        fuzz.CheckSession();
    }
    fuzz.PlayFirstLegalTurn();
    fuzz.RunFrames(10);
    fuzz.CheckSession();
    return 0;
}
