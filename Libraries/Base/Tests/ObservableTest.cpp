/*
 * Runs one set of checks over observables that differ in their observer container and in whether
 * they lock, then tests what is special to some of them: capacity limits, list changes during a
 * notification, use from several threads and member-function callbacks. The protocol is the same
 * throughout: observers are added, SetChanged leaves a mark, and a notify call delivers and clears
 * that mark. Counter is the usual observer and keeps the number of calls and the last arguments.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <thread>
#include <vector>

#include "Framework/ObservableBase.h"
#include "Framework/T_CallbackObserver.h"
#include "Framework/ThreadSafeObservableBase.h"

namespace
{
struct Counter : Observer
{
    void ObserverUpdate(Observable& o, ObservableData* d) override
    {
        ++calls;
        lastSource = &o;
        lastData = d;
    }
    std::atomic<int> calls{0};
    Observable* lastSource = nullptr;
    ObservableData* lastData = nullptr;
};

using Small = ObservableBase<ObserverSmallVector>;
using Fixed40 = ObservableBase<ObserverStaticVector<40>>;
using Bounded40 = ObservableBase<ObserverBoundedVector<40>>;
using SafeFixed64 = ThreadSafeObservableBase<ObserverStaticVector<64>>;
using SafeSmall = ThreadSafeObservableBase<ObserverSmallVector>;

// Holds nothing itself; it only carries the type parameter. A type added to Bases goes through
// every TYPED_TEST below.
template <class T> class ObservableBasesTest : public ::testing::Test
{
};
using Bases = ::testing::Types<Small, Fixed40, Bounded40, SafeFixed64, SafeSmall>;
TYPED_TEST_SUITE(ObservableBasesTest, Bases);
} // namespace

TYPED_TEST(ObservableBasesTest, NotifiesOnlyAfterAChangeMarkAndOncePerMark)
{
    TypeParam observable;
    Counter counter;
    ObservableData data;
    observable.AddObserver(counter);
    // No mark has been set yet, so this call must reach nobody.
    observable.NotifyObservers(&data);
    EXPECT_EQ(counter.calls, 0);
    observable.SetChanged();
    // Marks do not add up: two of them before a notify give one delivery, and the second notify
    // below finds the mark cleared.
    observable.SetChanged();
    observable.NotifyObservers(&data);
    observable.NotifyObservers(&data);
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(counter.lastSource, &observable);
    EXPECT_EQ(counter.lastData, &data);
}

TYPED_TEST(ObservableBasesTest, ObserverAddedTwiceIsCalledTwiceAndRemovedOnceAtATime)
{
    TypeParam observable;
    Counter twice, once, absent;
    observable.AddObserver(twice);
    observable.AddObserver(once);
    observable.AddObserver(twice);
    observable.SetChanged();
    observable.NotifyObservers(nullptr);
    EXPECT_EQ(twice.calls, 2);
    // Takes out one of the two entries. The first round gave twice 2 calls and once 1; the second
    // adds one to each, hence 3 and 2. Removing an observer that was never added changes nothing.
    observable.RemoveObserver(twice);
    observable.RemoveObserver(absent);
    observable.SetChanged();
    observable.NotifyObservers(nullptr);
    EXPECT_EQ(twice.calls, 3);
    EXPECT_EQ(once.calls, 2);
    EXPECT_EQ(observable.GetObserverCount(), 2);
}

TEST(ObservableLimitsTest, FixedContainersRefuseOneObserverTooManyAndStayUsable)
{
    Counter c;
    Fixed40 forty;
    // One observer can fill the container because duplicates are kept as separate entries.
    for (int i = 0; i < 40; ++i)
        forty.AddObserver(c);
    EXPECT_THROW(forty.AddObserver(c), std::bad_alloc);
    EXPECT_EQ(forty.GetObserverCount(), 40);

    Bounded40 bounded;
    for (int i = 0; i < 40; ++i)
        bounded.AddObserver(c);
    EXPECT_THROW(bounded.AddObserver(c), std::bad_alloc);
    EXPECT_EQ(bounded.GetObserverCount(), 40);
    // Removes a single entry, so the count goes from 40 to 39 and the next add fits again: the
    // refused add has not damaged the container.
    bounded.RemoveObserver(c);
    bounded.AddObserver(c);
    EXPECT_EQ(bounded.GetObserverCount(), 40);

    SafeFixed64 sixtyFour;
    for (int i = 0; i < 64; ++i)
        sixtyFour.AddObserver(c);
    EXPECT_THROW(sixtyFour.AddObserver(c), std::bad_alloc);
    EXPECT_EQ(sixtyFour.GetObserverCount(), 64);
    // The mutex was released as the exception left.
    std::thread other([&] { sixtyFour.RemoveObserver(c); });
    // If the mutex were still held, the test would hang here instead of failing.
    other.join();
    EXPECT_EQ(sixtyFour.GetObserverCount(), 63);

    Small unlimited;
    // 100 is well past the limits of 40 and 64 tested above.
    for (int i = 0; i < 100; ++i)
        unlimited.AddObserver(c);
    EXPECT_EQ(unlimited.GetObserverCount(), 100);
}

TEST(ObservableDynamicTest, DynamicNotifyWalksACopySoObserversMayChangeTheList)
{
    Small observable;
    Counter late;
    struct Adder : Observer
    {
        Small* target = nullptr;
        Observer* toAdd = nullptr;
        int calls = 0;
        void ObserverUpdate(Observable&, ObservableData*) override
        {
            ++calls;
            // The observer replaces itself with another while it is being called. The running
            // round still follows the copy, so late stays at 0 calls; the next round reaches late
            // alone.
            target->RemoveObserver(*this);
            target->AddObserver(*toAdd);
        }
    } adder;
    // Both pointers must be set before the first notification, since ObserverUpdate uses them
    // unchecked.
    adder.target = &observable;
    adder.toAdd = &late;
    observable.AddObserver(adder);
    observable.SetChanged();
    observable.NotifyDynamicObservers();
    EXPECT_EQ(adder.calls, 1);
    EXPECT_EQ(late.calls, 0);
    observable.SetChanged();
    observable.NotifyDynamicObservers();
    EXPECT_EQ(adder.calls, 1);
    EXPECT_EQ(late.calls, 1);
}

TEST(ThreadSafeObservableTest, ObserversRunOutsideTheLockAndMayUnregisterThemselves)
{
    SafeFixed64 observable;
    struct SelfRemover : Observer
    {
        SafeFixed64* target = nullptr;
        int calls = 0;
        void ObserverUpdate(Observable&, ObservableData*) override
        {
            ++calls;
            // From another thread: would deadlock if the notifier held the observable's mutex.
            std::thread t([this] { target->RemoveObserver(*this); });
            // Waiting here means the callback cannot return before the removal is complete, so the
            // removal truly happens in the middle of the notification.
            t.join();
        }
    } remover;
    remover.target = &observable;
    observable.AddObserver(remover);
    observable.SetChanged();
    observable.NotifyObservers(nullptr);
    EXPECT_EQ(remover.calls, 1);
    EXPECT_EQ(observable.GetObserverCount(), 0);
}

TEST(ThreadSafeObservableTest, ChangesMarkedOnManyThreadsAreEachDeliveredAtLeastOnce)
{
    SafeSmall observable;
    Counter counter;
    observable.AddObserver(counter);
    std::atomic<bool> stop{false};
    std::atomic<int> marks{0};
    std::thread marker(
        [&]
        {
            for (int i = 0; i < 2000; ++i)
            {
                observable.SetChanged();
                ++marks;
            }
            // Set after the last mark, so the loop below keeps notifying for as long as marks are
            // still being made.
            stop = true;
        });
    int notifies = 0;
    while (!stop)
    {
        observable.NotifyObservers(nullptr);
        ++notifies;
    }
    marker.join();
    // The last mark may have come after the loop's final notify; this call collects it, and only
    // then is HasChanged sure to be false.
    observable.NotifyObservers(nullptr);
    EXPECT_GE(counter.calls.load(), 1);
    // Marks set between two notifies merge into one delivery, so the 2000 marks can give anything
    // from 1 to 2000 calls.
    EXPECT_LE(counter.calls.load(), marks.load());
    EXPECT_FALSE(observable.HasChanged());
}

namespace
{
// Passes itself as the template argument, so that the base can call member functions of this very
// type.
struct Watcher : T_CallbackObserver<Watcher>
{
    void onFirst(Observable&, ObservableData*) { ++first; }
    void onSecond(Observable&, ObservableData*) { ++second; }
    int first = 0;
    int second = 0;
};
} // namespace

TEST(CallbackObserverTest, KeepsTheFirstMemberFunctionPerObservableAndUnregisters)
{
    Small a, b;
    Watcher w;
    w.RegisterCallback(a, &Watcher::onFirst);
    // A second registration on the same observable neither replaces the first nor adds an entry: a
    // keeps one observer and calls onFirst. The choice is kept per observable, so b can still use
    // onSecond.
    w.RegisterCallback(a, &Watcher::onSecond);
    w.RegisterCallback(b, &Watcher::onSecond);
    EXPECT_EQ(a.GetObserverCount(), 1);
    a.SetChanged();
    a.NotifyObservers(nullptr);
    b.SetChanged();
    b.NotifyObservers(nullptr);
    EXPECT_EQ(w.first, 1);
    EXPECT_EQ(w.second, 1);
    w.UnregisterCallback(a);
    // Unregistering again is allowed and does nothing.
    w.UnregisterCallback(a);
    EXPECT_EQ(a.GetObserverCount(), 0);
    a.SetChanged();
    a.NotifyObservers(nullptr);
    EXPECT_EQ(w.first, 1);
    // Locals are destroyed in reverse order, w before a and b, so w leaves b while both still
    // exist.
    w.UnregisterCallback(b);
}
