/*
 * Checks both search limits at construction; without setters, an object stays within them
 * afterwards.
 */
#include "rules/bot_search_options.h"

#include "common/errors.h"

namespace velmo {

BotSearchOptions::BotSearchOptions(std::int32_t maxReplyNodes, std::int32_t maxRootCandidates)
    : maxReplyNodes(maxReplyNodes), maxRootCandidates(maxRootCandidates) {
    if (maxReplyNodes < 0 || maxReplyNodes > MaxReplyNodesLimit) {
        throw ArgumentOutOfRangeError("maxReplyNodes", "The reply-node budget must be 0..500000.");
    }
    // Zero is a valid budget but not a valid candidate count: (0, 1) passes, (0, 0) throws.
    if (maxRootCandidates < 1 || maxRootCandidates > MaxRootCandidatesLimit) {
        throw ArgumentOutOfRangeError("maxRootCandidates", "The number of root candidates must be 1..16.");
    }
}

}  // namespace velmo
