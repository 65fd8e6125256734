#pragma once
// Limits of the expert's search.

#include <cstdint>

namespace velmo {

class BotSearchOptions {
public:
    static constexpr std::int32_t DefaultMaxReplyNodes = 24000;
    static constexpr std::int32_t DefaultMaxRootCandidates = 8;
    static constexpr std::int32_t MaxReplyNodesLimit = 500000;
    static constexpr std::int32_t MaxRootCandidatesLimit = 16;

    // The defaults (24000 reply nodes, 8 root candidates).
    BotSearchOptions() noexcept = default;
    // `maxReplyNodes` 0..500000 and `maxRootCandidates` 1..16; otherwise ArgumentOutOfRangeError
    // naming "maxReplyNodes" (checked first) or "maxRootCandidates".
    BotSearchOptions(std::int32_t maxReplyNodes, std::int32_t maxRootCandidates);

    // Node budget shared by the whole reply search.
    std::int32_t MaxReplyNodes() const noexcept { return maxReplyNodes; }
    // How many of the best turns the reply search examines.
    std::int32_t MaxRootCandidates() const noexcept { return maxRootCandidates; }

private:
    std::int32_t maxReplyNodes = DefaultMaxReplyNodes;
    std::int32_t maxRootCandidates = DefaultMaxRootCandidates;
};

}  // namespace velmo
