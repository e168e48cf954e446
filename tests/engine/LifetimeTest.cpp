/*
 * Checks that callbacks stop when the object behind them goes away, for event subscriptions,
 * guarded callbacks and log sinks. The tests record what was heard in vectors that outlive the
 * listeners, then end a listener by scope, move, assignment or Reset and raise again. What the
 * vector holds afterwards shows which calls got through.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/AliveToken.h"
#include "engine/Event.h"
#include "engine/Log.h"

namespace engine {
namespace {

// An owner that listens to an event for as long as it lives.
struct Listener {
    // The callback captures this, so a Listener has to stay at the address where it was built.
    // Tests construct it in place and do not copy or move it.
    explicit Listener(Event<int>& event, std::vector<int>& heard)
        : subscription(event.Subscribe([this, &heard](int v) { heard.push_back(v * factor); })) {}
    int factor = 1;
    // Declared after factor, so it is destroyed first and the callback is gone before the field it
    // reads.
    Subscription subscription;
};

TEST(LifetimeTest, ASubscriptionListensUntilItsObjectIsGone) {
    Event<int> event;
    std::vector<int> heard;
    {
        Listener listener(event, heard);
        event.Invoke(1);
        EXPECT_EQ(event.Count(), 1u);
    }
    event.Invoke(2);
    EXPECT_EQ(heard, (std::vector<int>{1}));
    EXPECT_TRUE(event.Empty());
}

TEST(LifetimeTest, AMovedSubscriptionEndsOnceWithItsLastOwner) {
    Event<int> event;
    std::vector<int> heard;
    Subscription kept;
    {
        Subscription first = event.Subscribe([&](int v) { heard.push_back(v); });
        kept = std::move(first);
        EXPECT_FALSE(
            first.Active());  // NOLINT(bugprone-use-after-move): the moved-from state is the point
    }
    event.Invoke(1);
    EXPECT_TRUE(kept.Active());
    // Assigning over a live subscription ends the old one.
    kept = event.Subscribe([&](int v) { heard.push_back(v * 10); });
    event.Invoke(2);
    kept.Reset();
    EXPECT_FALSE(kept.Active());
    event.Invoke(3);
    // The 1 went to the first callback, the 2 to its replacement as 20, and the 3 to nobody.
    EXPECT_EQ(heard, (std::vector<int>{1, 20}));
}

// A listener that destroys another listener's owner mid-raise must not call into it.
TEST(LifetimeTest, AListenerEndedDuringARaiseIsNotCalledByThatRaise) {
    Event<int> event;
    std::vector<int> heard;
    std::optional<Listener> second;
    // Subscribed before second, so it runs earlier in the raise and destroys second while its turn
    // is still to come.
    Subscription first = event.Subscribe([&](int) { second.reset(); });
    second.emplace(event, heard);
    Subscription late;
    // Adds late once, in the first raise. In the second raise late is already active, so it hears
    // the 2 exactly once, as -2.
    Subscription adder = event.Subscribe([&](int) {
        if (!late.Active())
            late = event.Subscribe([&](int v) { heard.push_back(-v); });
    });
    event.Invoke(1);
    EXPECT_TRUE(heard.empty()) << "neither the ended listener nor one added during the raise";
    event.Invoke(2);
    EXPECT_EQ(heard, (std::vector<int>{-2}));
}

// The event dies first, so Reset must cope without an event to unsubscribe from.
TEST(LifetimeTest, ASubscriptionMayOutliveItsEvent) {
    Subscription subscription;
    {
        Event<> event;
        subscription = event.Subscribe([] {});
    }
    subscription.Reset();
    EXPECT_FALSE(subscription.Active());
}

TEST(LifetimeTest, AGuardedCallbackNeverRunsAfterItsOwnerIsGone) {
    struct Owner {
        int calls = 0;
        AliveToken alive;
    };
    std::vector<int> ran;
    auto owner = std::make_unique<Owner>();
    // The callback holds a raw pointer to the owner. The guard has to stop the call before the
    // body runs, since the pointer dangles after the owner is reset.
    std::function<void(int)> kept = owner->alive.Guard([o = owner.get(), &ran](int n) {
        o->calls += n;
        ran.push_back(n);
    });
    kept(2);
    EXPECT_EQ(owner->calls, 2);
    owner.reset();
    kept(3);
    // Checked through ran because the owner and its call count no longer exist.
    EXPECT_EQ(ran, (std::vector<int>{2}));
}

// Both kinds of listener share one order, that of being added: 1, 2, 3, and then 1, 3 once the
// scoped one has ended.
TEST(LifetimeTest, ListenersAddedForTheEventsLifeStayAndRunInOrder) {
    Event<> event;
    std::vector<int> order;
    event.AddListener([&] { order.push_back(1); });
    Subscription scoped = event.Subscribe([&] { order.push_back(2); });
    event.AddListener([&] { order.push_back(3); });
    event.Invoke();
    scoped.Reset();
    event.Invoke();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 1, 3}));
}

// The capture and the sink listen side by side, so ending the sink must not cost the capture its
// second line.
TEST(LifetimeTest, ALogSinkHearsLinesOnlyWhileItsSubscriptionLives) {
    LogCapture outer;
    std::vector<std::string> heard;
    {
        Subscription sink =
            Log::AddSink([&](LogLevel, const std::string& text) { heard.push_back(text); });
        Log::Info("one");
    }
    Log::Info("two");
    EXPECT_EQ(heard, (std::vector<std::string>{"one"}));
    EXPECT_EQ(outer.Texts(), (std::vector<std::string>{"one", "two"}));
}

}  // namespace
}  // namespace engine
