#pragma once
// The online session's live feed over the match event stream of the service client.

#include <memory>
#include <string>

#include "services/match_event_stream.h"
#include "sessions/online_event_feed.h"

namespace velmo {

class VelmoApiClient;

class MatchEventStreamFeed final : public OnlineEventFeed {
public:
    explicit MatchEventStreamFeed(std::unique_ptr<MatchEventStream> stream);
    ~MatchEventStreamFeed() override;

    bool Connected() const override { return stream->Connected(); }
    double SilenceSeconds() const override { return stream->SilenceSeconds(); }
    bool TryRead(std::string& message) override { return stream->TryRead(message); }
    bool TakeResyncRequired() override { return stream->TakeResyncRequired(); }
    void Reconnect() override { stream->Reconnect(); }
    void AcknowledgeSnapshot(std::int64_t sequence) override { stream->AcknowledgeSnapshot(sequence); }
    void Dispose() override { stream->Dispose(); }

    // Opens the stream of a match at the client's API origin (or at `origin` when given) for the
    // account signed in now; the client keeps the account and token readable from the stream's
    // worker. The client must outlive every feed it opens.
    static OnlineEventFeedOpener Opener(VelmoApiClient& client, std::string origin = {},
                                        MatchStreamTiming timing = MatchStreamTiming::System());

private:
    std::unique_ptr<MatchEventStream> stream;
};

}  // namespace velmo
