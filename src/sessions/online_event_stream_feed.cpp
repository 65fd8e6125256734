/*
 * Adapts a MatchEventStream to the feed the session polls, and builds the opener that creates one
 * stream per match. The adapter owns its stream and disposes of it on destruction.
 */
#include "sessions/online_event_stream_feed.h"

#include "common/errors.h"
#include "services/velmo_api_client.h"

namespace velmo {

MatchEventStreamFeed::MatchEventStreamFeed(std::unique_ptr<MatchEventStream> stream)
    : stream(std::move(stream)) {
    // The parameter has been moved from by now, so the check must read the member.
    if (!this->stream) throw ArgumentNullError("stream");
}

MatchEventStreamFeed::~MatchEventStreamFeed() {
    // A session that disposes of the feed before releasing it causes a second Dispose here, so the
    // stream has to accept repeated calls.
    stream->Dispose();
}

OnlineEventFeedOpener MatchEventStreamFeed::Opener(VelmoApiClient& client, std::string origin,
                                                   MatchStreamTiming timing) {
    return [&client, origin = std::move(origin), timing](
               const std::string& matchId, std::int64_t afterSequence) -> std::unique_ptr<OnlineEventFeed> {
        if (origin.empty())
            return std::make_unique<MatchEventStreamFeed>(
                MatchEventStream::Open(client, matchId, afterSequence, timing));
        // Reads the identity at the time it is called, so a renewed token is picked up; without an
        // account id or token it yields no credentials.
        auto credentials = [&client]() -> std::optional<StreamCredentials> {
            auto identity = client.CurrentIdentity();
            if (identity.accountId.empty() || identity.accessToken.empty()) return std::nullopt;
            return StreamCredentials{identity.accountId, identity.accessToken};
        };
        return std::make_unique<MatchEventStreamFeed>(
            MatchEventStream::Open(origin, credentials, matchId, afterSequence,
                                   MatchEventStream::AllowsDevelopmentTransport, timing));
    };
}

}  // namespace velmo
