// Every reply record of the backend, read as the client reads it: the first byte picks the record,
// the rest is the body. Whatever reads must write and read back to the same text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "services/api_records.h"
#include "services/meta_records.h"
#include "services/play_diagnostics.h"
#include "services/wire_json.h"
#include "sessions/online_match_records.h"

using namespace velmo;

namespace {

// The check starts from the first written text, not from the body, because the body may differ in
// spacing and still hold the same record.
template <typename T>
void Read(std::string_view body) {
    // Bare-array replies are read under their key, as the client reads them.
    std::optional<T> record;
    // The choice is made at compile time: a type without WrapKey never compiles the wrapped
    // branch, so it needs no such member.
    if constexpr (requires { T::WrapKey; })
        record = ParseWrappedArray<T>(T::WrapKey, body);
    else
        record = ParseRecord<T>(body);
    // A body that does not parse is an ordinary outcome here, not a failure.
    if (!record) return;
    const auto written = ToJson(*record);
    // ParseRecord serves the wrapped types here as well, so ToJson must write them in the form it
    // reads, not as the bare array the body held.
    const auto again = ParseRecord<T>(written);
    FUZZ_CHECK(again.has_value());
    // Comparing texts needs no equality operator on the record types, and a field lost or changed
    // in the second reading shows as a difference.
    FUZZ_CHECK(ToJson(*again) == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The remainder runs from 0 to 23, so byte 25 picks case 1 and byte 47 picks 23, which has no
    // case of its own and goes to the default. A new record needs a larger divisor as well as a
    // case, and changing the divisor changes which record many saved inputs reach.
    switch (data[0] % 24) {
        case 0:
            Read<ApiAccount>(body);
            break;
        case 1:
            Read<SessionReply>(body);
            break;
        case 2:
            Read<EmailChallengeReply>(body);
            break;
        case 3:
            Read<ConfigurationReply>(body);
            break;
        case 4:
            Read<QueueReply>(body);
            break;
        case 5:
            Read<PositionReply>(body);
            break;
        case 6:
            Read<MatchReply>(body);
            break;
        case 7:
            Read<MatchEventsReply>(body);
            break;
        case 8:
            Read<ApiProblem>(body);
            break;
        case 9:
            Read<ApiConfiguration>(body);
            break;
        case 10:
            Read<MetaReplayPage>(body);
            break;
        case 11:
            Read<MetaHistoryPage>(body);
            break;
        case 12:
            Read<MetaRankingList>(body);
            break;
        case 13:
            Read<MetaRanking>(body);
            break;
        case 14:
            Read<MetaFriends>(body);
            break;
        case 15:
            Read<MetaFriendRequests>(body);
            break;
        case 16:
            Read<MetaInviteStatus>(body);
            break;
        case 17:
            Read<MetaBlockedContactsPage>(body);
            break;
        case 18:
            Read<MetaPreferences>(body);
            break;
        case 19:
            Read<SocialReactionPage>(body);
            break;
        case 20:
            Read<StreamEnvelope>(body);
            break;
        case 21:
            Read<SocialFrame>(body);
            break;
        case 22:
            Read<PlayDiagnostics::Reply>(body);
            break;
        // Only remainder 23 arrives here while the cases cover 0 to 22; removing one of them would
        // send its inputs here too.
        default:
            Read<MetaInviteReceipt>(body);
            break;
    }
    return 0;
}
