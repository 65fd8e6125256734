#pragma once
// Event<Args...>: ordered multicast. Handlers run in subscription order. A handler may subscribe or
// unsubscribe (itself or others) while the event is being raised: a handler removed during dispatch
// is not called afterwards in that dispatch, a handler added during dispatch is first called by the
// next one.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace velmo {

// Identifies one subscription; 0 is never issued.
using SubscriptionId = std::uint64_t;

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    SubscriptionId Subscribe(Handler handler) {
        if (!handler) return 0;
        auto id = ++state->lastId;
        state->entries.push_back(Entry{id, std::make_shared<Handler>(std::move(handler)), true});
        return id;
    }

    // Returns whether the subscription was found.
    bool Unsubscribe(SubscriptionId id) {
        for (auto& entry : state->entries) {
            if (entry.id == id && entry.live) {
                entry.live = false;
                if (state->depth == 0) Compact(*state);
                return true;
            }
        }
        return false;
    }

    void Clear() {
        for (auto& entry : state->entries) entry.live = false;
        if (state->depth == 0) state->entries.clear();
    }

    bool Empty() const {
        for (const auto& entry : state->entries)
            if (entry.live) return false;
        return true;
    }

    // Raises the event. Safe if a handler destroys the object that owns this event.
    void Raise(Args... args) const {
        auto keep = state;  // a handler may destroy the owner of this event
        const auto count = keep->entries.size();
        ++keep->depth;
        struct Leave {
            State& s;
            ~Leave() {
                if (--s.depth == 0) Compact(s);
            }
        } leave{*keep};
        for (std::size_t i = 0; i < count && i < keep->entries.size(); ++i) {
            if (!keep->entries[i].live) continue;
            auto handler = keep->entries[i].handler;
            (*handler)(args...);
        }
    }

    void operator()(Args... args) const { Raise(std::forward<Args>(args)...); }

private:
    struct Entry {
        SubscriptionId id;
        std::shared_ptr<Handler> handler;
        bool live;
    };
    struct State {
        std::vector<Entry> entries;
        SubscriptionId lastId = 0;
        int depth = 0;
    };
    static void Compact(State& s) {
        std::erase_if(s.entries, [](const Entry& e) { return !e.live; });
    }
    std::shared_ptr<State> state = std::make_shared<State>();
};

// Unsubscribes when destroyed. Holds the event weakly through its owner's lifetime: keep the
// subscription no longer than the event.
template <typename... Args>
class ScopedSubscription {
public:
    ScopedSubscription() = default;
    ScopedSubscription(Event<Args...>& event, typename Event<Args...>::Handler handler)
        : event(&event), id(event.Subscribe(std::move(handler))) {}
    ScopedSubscription(const ScopedSubscription&) = delete;
    ScopedSubscription& operator=(const ScopedSubscription&) = delete;
    ScopedSubscription(ScopedSubscription&& other) noexcept
        : event(std::exchange(other.event, nullptr)), id(std::exchange(other.id, 0)) {}
    ScopedSubscription& operator=(ScopedSubscription&& other) noexcept {
        if (this != &other) {
            Reset();
            event = std::exchange(other.event, nullptr);
            id = std::exchange(other.id, 0);
        }
        return *this;
    }
    ~ScopedSubscription() { Reset(); }
    void Reset() {
        if (event && id) event->Unsubscribe(id);
        event = nullptr;
        id = 0;
    }

private:
    Event<Args...>* event = nullptr;
    SubscriptionId id = 0;
};

}  // namespace velmo
