#pragma once
// OnlineEventFeed: what the online session needs of a match's live event stream. The session polls
// it once per frame; the stream's own threads never reach the session.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace velmo {

class OnlineEventFeed {
public:
    virtual ~OnlineEventFeed() = default;

    // A connection is open now.
    virtual bool Connected() const = 0;
    // Seconds since the connection opened or last delivered a whole message; 0 before the first.
    virtual double SilenceSeconds() const = 0;
    // Takes the oldest queued text message; false when none is queued.
    virtual bool TryRead(std::string& message) = 0;
    // True once after messages may have been lost.
    virtual bool TakeResyncRequired() = 0;
    // Breaks the connection; the stream reconnects by itself.
    virtual void Reconnect() = 0;
    // Raises the resume cursor to `sequence`; never lowers it.
    virtual void AcknowledgeSnapshot(std::int64_t sequence) = 0;
    // Stops the stream for good.
    virtual void Dispose() = 0;
};

// Opens the feed of a match resuming after a sequence; raises when it cannot be opened.
using OnlineEventFeedOpener =
    std::function<std::unique_ptr<OnlineEventFeed>(const std::string& matchId, std::int64_t afterSequence)>;

}  // namespace velmo
