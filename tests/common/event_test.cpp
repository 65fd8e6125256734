/*
 * Checks the dispatch rules of Event, and of ScopedSubscription on top of it, by letting handlers
 * leave marks in a vector or a counter. Several handlers act on the event while it is dispatching:
 * they unsubscribe, subscribe, raise it again or destroy its owner. The marks then show which
 * handlers a running dispatch still reaches and which wait for the next one.
 */
#include "common/event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velmo {
namespace {

TEST(Event, HandlersRunInSubscriptionOrder) {
    Event<int> event;
    std::vector<std::string> calls;
    event.Subscribe([&](int v) { calls.push_back("a" + std::to_string(v)); });
    event.Subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
    event.Raise(1);
    event.Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "a2", "b2"}));
}

TEST(Event, ChangesDuringDispatchApplyAsDocumented) {
    Event<> event;
    std::vector<std::string> calls;
    SubscriptionId second = 0;
    SubscriptionId self = 0;
    self = event.Subscribe([&] {
        calls.push_back("first");
        event.Unsubscribe(self);   // removes itself
        event.Unsubscribe(second); // removes a later handler: not called in this dispatch
        event.Subscribe([&] { calls.push_back("added"); });  // first called by the next dispatch
    });
    second = event.Subscribe([&] { calls.push_back("second"); });
    event.Subscribe([&] { calls.push_back("third"); });

    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
    calls.clear();
    // The first handler ran once only, so there is a single "added" handler, and it runs after
    // "third" because it subscribed later.
    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"third", "added"}));
}

TEST(Event, NestedRaiseAndUnknownIds) {
    Event<int> event;
    int total = 0;
    event.Subscribe([&](int depth) {
        total += 1;
        // Depths 0, 1, 2 and 3 each make one call, and depth 3 raises no more, which gives a total
        // of 4.
        if (depth < 3) event.Raise(depth + 1);
    });
    event.Raise(0);
    EXPECT_EQ(total, 4);
    // Zero is also what a null handler gets from Subscribe below, so it must never match a
    // subscription.
    EXPECT_FALSE(event.Unsubscribe(0));
    EXPECT_FALSE(event.Unsubscribe(999));
    EXPECT_EQ(event.Subscribe(nullptr), 0u);
}

TEST(Event, OwnerDestroyedDuringDispatch) {
    struct Owner {
        Event<> changed;
    };
    auto owner = std::make_unique<Owner>();
    int calls = 0;
    owner->changed.Subscribe([&] {
        ++calls;
        owner.reset();
    });
    owner->changed.Subscribe([&] { ++calls; });
    owner->changed.Raise();
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(calls, 2);  // the dispatch in progress finishes over its own snapshot
}

TEST(Event, ScopedSubscriptionUnsubscribes) {
    Event<> event;
    int calls = 0;
    {
        ScopedSubscription<> sub(event, [&] { ++calls; });
        event.Raise();
    }
    event.Raise();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(event.Empty());
}

}  // namespace
}  // namespace velmo
