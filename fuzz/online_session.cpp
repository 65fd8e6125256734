// The whole online session against the local backend: one input gives, separated by zero bytes, a
// snapshot body (empty: the backend's own), an events page (empty: the backend's own), stream
// messages (separated by byte 1) and the player's gestures (one byte each). The first byte's low bit
// signs the snapshot again with this run's key. Texts may hold the placeholders of
// online_fuzz_harness.h.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "online_fuzz_harness.h"

using namespace velmo;

namespace {

std::vector<std::string_view> Split(std::string_view text, char separator, std::size_t most) {
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < most) {
        const auto end = text.find(separator);
        if (end == std::string_view::npos) break;
        parts.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    parts.push_back(text);
    return parts;
}

void Gesture(fuzzing::OnlineFuzz& fuzz, std::uint8_t byte) {
    auto& session = fuzz.Session();
    const int argument = byte >> 3;
    switch (byte & 7) {
        case 0:
            session.PressPoint(argument % 26 - 1);
            break;
        case 1:
            session.Confirm();
            break;
        case 2:
            session.Undo();
            break;
        case 3:
            session.SelectDie(argument % 7);
            break;
        case 4:
            if (!session.PendingMoveChoices().empty()) {
                const auto& choices = session.PendingMoveChoices();
                const std::string id = choices[static_cast<std::size_t>(argument) % choices.size()].Id();
                session.ChooseMoveChoice(id);
            } else {
                session.CancelSelection();
            }
            break;
        case 5:
            fuzz.PlayFirstLegalTurn();
            break;
        case 6:
            fuzz.RunFrames(argument % 8 + 1);
            break;
        default:
            if (argument == 31)
                session.Resign();
            else
                session.MoveFromTo(argument % 24, (argument * 7) % 25 - 1);
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::OnlineFuzz fuzz;
    if (size == 0 || !fuzz.NewMatch()) return 0;
    const auto parts = Split(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), '\0', 4);
    if (!parts[0].empty()) {
        std::string body = fuzz.Fill(std::string(parts[0]));
        if (data[0] & 1) body = fuzz.Signed(body);
        fuzz.server.Script("GET", fuzz.Path("/snapshot"), backend::ScriptedReply{.body = body, .times = -1});
    }
    if (parts.size() > 1 && !parts[1].empty())
        fuzz.server.Script("GET", fuzz.Path("/events"),
                           backend::ScriptedReply{.body = fuzz.Fill(std::string(parts[1])), .times = -1});
    if (parts.size() > 2 && !parts[2].empty())
        for (auto message : Split(parts[2], '\1', 64))
            fuzz.messages.push_back(fuzz.Fill(std::string(message)));
    fuzz.Session().ResumeConnection();
    if (parts.size() > 3)
        for (std::uint8_t byte : parts[3].substr(0, 64)) {
            Gesture(fuzz, byte);
            fuzz.Frame();
            fuzz.CheckSession();
        }
    fuzz.RunFrames(20);
    fuzz.CheckSession();
    return 0;
}
