/*
 * Checks how the service turns an address of the form class:device:selector into a channel, and
 * how other threads read channel values. Building a FakeSource registers it with the one shared
 * service and destroying it takes it out again, so the scope of a source decides what an address
 * can find. Trigger() is the control tick: it drives the running sources, refreshes the values
 * that other threads read, and binds placeholders once a listing has ended. Since the service
 * outlives each test, the tests use local sources and let them go at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "Framework/EngineThread.h"
#include "Services/Channel.h"
#include "Services/ControllerService.h"
#include "Services/ControllerSource.h"

namespace
{
// A source that hands out one channel per selector and can be stopped.
class FakeSource : public ControllerSource
{
public:
    FakeSource(const std::wstring& cls, const std::wstring& name, bool running = true)
        : ControllerSource(cls, name), running(running)
    {
    }
    bool IsRunning() override { return running; }
    Channel* GetChannel(const std::wstring& selector) override
    {
        // Recorded before the rejection, so a test can see how the address was split even when no
        // channel comes back.
        lastSelector = selector;
        if (selector == L"reject")
            return nullptr;
        // The first request makes the channel and later ones find it, so a selector keeps one
        // pointer for as long as the source lives.
        auto& c = channels[selector];
        if (!c)
            c = std::make_unique<Channel>(selector);
        return c.get();
    }
    void Trigger(double now) override
    {
        ++triggers;
        lastNow = now;
    }

    bool running;
    int triggers = 0;
    double lastNow = 0;
    std::wstring lastSelector = L"<none>";
    std::map<std::wstring, std::unique_ptr<Channel>> channels;
};

// Sources ordered as the service orders them.
std::vector<FakeSource*> InSetOrder(std::vector<FakeSource*> v)
{
    // std::less gives a total order over pointers to unrelated objects, which the built-in < does
    // not promise.
    std::sort(v.begin(), v.end(), std::less<FakeSource*>());
    return v;
}
} // namespace

TEST(ControllerService, ResolvesAddressesToTheSourceChannel)
{
    FakeSource kb(L"keyboard", L"keyboard");
    ControllerService* s = ControllerService::Instance();
    Channel* a = s->GetChannel(L"keyboard:0:A");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->GetName(), L"A");
    EXPECT_EQ(s->GetChannel(L"keyboard:0:A"), a);
    EXPECT_EQ(s->GetChannel(L"keyboard::A"), a) << "an empty device selects the first running source";
    EXPECT_EQ(s->GetChannel(L"keyboard:keyboard:A"), a);
    // The first two separators split the address and the rest belongs to the selector:
    // keyboard:0:x:y gives the selector x:y.
    EXPECT_NE(s->GetChannel(L"keyboard:0:x:y"), nullptr);
    EXPECT_EQ(kb.lastSelector, L"x:y");
    EXPECT_EQ(s->GetChannel(L"keyboard:0:reject"), nullptr);
}

TEST(ControllerService, AddressesWithoutTwoSeparatorsOrUnknownPartsGiveNull)
{
    FakeSource all(L"midi", L"all");
    ControllerService* s = ControllerService::Instance();
    EXPECT_EQ(s->GetChannel(L"midi"), nullptr);
    EXPECT_EQ(s->GetChannel(L"midi:all"), nullptr);
    EXPECT_EQ(s->GetChannel(L"osc:0:/x:"), nullptr);
    EXPECT_EQ(s->GetChannel(L"MIDI:all:0:note:1"), nullptr) << "class comparison is case-sensitive";
    // An empty selector still counts as a selector and is handed to the source, as long as both
    // separators are there.
    ASSERT_NE(s->GetChannel(L"midi:all:"), nullptr);
    EXPECT_EQ(all.lastSelector, L"");
}

TEST(ControllerService, NumericDeviceCountsRunningSourcesInSetOrderAndNamesWin)
{
    FakeSource x(L"osc", L"0");
    FakeSource y(L"osc", L"1");
    // Which source comes first depends on where the two objects lie in memory, so the expectations
    // are worked out from the sorted order.
    auto order = InSetOrder({&x, &y});
    ControllerService* s = ControllerService::Instance();
    Channel* c0 = s->GetChannel(L"osc:0:/a:");
    Channel* c1 = s->GetChannel(L"osc:1:/a:");
    // Position 0 goes to the first source even if that is the one named "1": it is reached before
    // the source named "0".
    EXPECT_EQ(c0, order[0]->GetChannel(L"/a:"));
    // The first in order is named "0" or "1"; if it is named "1" it wins for the device 1.
    if (std::wstring(order[0]->GetName()) == L"1")
        EXPECT_EQ(c1, order[0]->GetChannel(L"/a:"));
    else
        EXPECT_EQ(c1, order[1]->GetChannel(L"/a:"));
    EXPECT_EQ(s->GetChannel(L"osc:9:/a:"), nullptr);
}

TEST(ControllerService, StoppedSourcesAreNeverFoundNorTriggered)
{
    FakeSource stopped(L"dmx", L"Enttec", false);
    FakeSource running(L"dmx", L"Robe");
    ControllerService* s = ControllerService::Instance();
    EXPECT_EQ(s->GetChannel(L"dmx:Enttec:1"), nullptr);
    // A stopped source takes up no position: Robe is device 0 wherever Enttec stands in the order,
    // and device 1 does not exist.
    EXPECT_EQ(s->GetChannel(L"dmx:0:1"), running.GetChannel(L"1"));
    EXPECT_EQ(s->GetChannel(L"dmx:1:1"), nullptr);
    s->Trigger(2.5);
    EXPECT_EQ(stopped.triggers, 0);
    EXPECT_EQ(running.triggers, 1);
    EXPECT_DOUBLE_EQ(running.lastNow, 2.5);
}

TEST(ControllerService, SourcesUnregisterWhenDestroyed)
{
    ControllerService* s = ControllerService::Instance();
    // Compared with a count taken beforehand, so sources registered elsewhere in the process do
    // not matter.
    size_t before = s->GetSources().size();
    {
        FakeSource t(L"audio", L"AudioControllerSource");
        EXPECT_EQ(s->GetSources().size(), before + 1);
        EXPECT_NE(s->GetChannel(L"audio:0:bass"), nullptr);
    }
    EXPECT_EQ(s->GetSources().size(), before);
    EXPECT_EQ(s->GetChannel(L"audio:0:bass"), nullptr);
}

// Marks the test's thread as the GUI thread for one test.
class MarkedUIThread
{
public:
    // Tying both calls to a scope unmarks the thread even when a failed ASSERT leaves the test
    // early.
    MarkedUIThread() { UIThread::Enter(); }
    ~MarkedUIThread() { UIThread::Leave(); }
};

TEST(ControllerService, OtherThreadsReadTheValuesTheGUIThreadPublishes)
{
    // Declared before the source, hence destroyed after it: the source still unregisters on a
    // thread marked as the GUI thread.
    MarkedUIThread ui;
    ControllerService* s = ControllerService::Instance();
    auto source = std::make_unique<FakeSource>(L"audio", L"AudioControllerSource");
    source->GetChannel(L"volume")->SetValue(0.25f, false);

    auto readOnWorker = [&](const wchar_t* address, float& value)
    {
        bool found = false;
        // Joining at once makes the worker's writes to found and value visible here and keeps the
        // captured references valid.
        std::thread([&] { found = s->ReadChannelValue(address, value); }).join();
        return found;
    };
    float value = -1.0f;
    EXPECT_FALSE(readOnWorker(L"audio:0:volume", value)) << "an address is looked up at the next tick";
    EXPECT_TRUE(s->ReadChannelValue(L"audio:0:volume", value)) << "the GUI thread reads the channel itself";
    EXPECT_FLOAT_EQ(value, 0.25f);

    // The failed read above made the address known to the service; this tick looks it up and
    // publishes 0.25 for the workers.
    s->Trigger(1.0);
    ASSERT_TRUE(readOnWorker(L"audio:0:volume", value));
    EXPECT_FLOAT_EQ(value, 0.25f);
    source->GetChannel(L"volume")->SetValue(0.75f, false);
    ASSERT_TRUE(readOnWorker(L"audio:0:volume", value));
    EXPECT_FLOAT_EQ(value, 0.25f) << "the copy changes only at a tick";
    s->Trigger(2.0);
    ASSERT_TRUE(readOnWorker(L"audio:0:volume", value));
    EXPECT_FLOAT_EQ(value, 0.75f);

    EXPECT_FALSE(readOnWorker(L"audio:0:reject", value));
    s->Trigger(3.0);
    EXPECT_FALSE(readOnWorker(L"audio:0:reject", value)) << "a selector the source rejects stays unfound";

    // The source goes before the tick, so the service must drop the published value without
    // touching the freed channel.
    source.reset();
    s->Trigger(4.0);
    EXPECT_FALSE(readOnWorker(L"audio:0:volume", value)) << "a source that went is no longer read";
}

// Readers on other threads while the GUI thread adds and removes sources, makes channels and ticks:
// no reader may see a source list being changed or a channel being freed (run it under TSan too).
TEST(ControllerService, ReadsFromOtherThreadsRaceSafelyWithSourcesComingAndGoing)
{
    MarkedUIThread ui;
    ControllerService* s = ControllerService::Instance();
    std::atomic<bool> stop{false};
    std::atomic<int> found{0};
    std::atomic<bool> outOfRange{false};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back(
            [&, r]
            {
                // The last address differs for each reader and needs a second running osc source.
                // One exists just in rounds where round % 4 is not 0, so it keeps switching
                // between found and unfound.
                const std::wstring addresses[] = {L"osc:0:/level", L"osc:racer:/level", L"midi:all:0:cc:7",
                                                  L"osc:1:/x" + std::to_wstring(r)};
                while (!stop.load())
                    for (const std::wstring& address : addresses)
                    {
                        // Reset for each read: a read that reports success without writing a value
                        // leaves -1, which the range check catches.
                        float value = -1.0f;
                        if (s->ReadChannelValue(address, value))
                        {
                            found.fetch_add(1);
                            if (value < 0.0f || value > 1.0f)
                                outOfRange.store(true);
                        }
                    }
            });
    FakeSource steady(L"midi", L"all");
    // Runs at least 2000 rounds and then on until a reader has found something, since a slow
    // machine may not have scheduled the readers yet. The break further down keeps this from going
    // on forever.
    for (int round = 0; round < 2000 || found.load() == 0; ++round)
    {
        auto racer = std::make_unique<FakeSource>(L"osc", L"racer");
        // Steps through 0.0 to 1.0: round 25 gives 25 % 11 = 3, so 0.3.
        racer->GetChannel(L"/level")->SetValue(static_cast<float>(round % 11) / 10.0f, false);
        // Sources that come and go around the racer move it in the list.
        std::vector<std::unique_ptr<FakeSource>> others;
        for (int i = 0; i < round % 4; ++i)
            others.push_back(std::make_unique<FakeSource>(L"osc", L"other" + std::to_wstring(i)));
        s->Trigger(round);
        steady.GetChannel(L"0:cc:7")->SetValue(0.5f, false);
        // Freed between two ticks, while readers may be asking for the racer's address: this is
        // the moment the case is about.
        racer.reset();
        s->Trigger(round + 0.5);
        if (round > 100000)
            break;
    }
    // The readers hold references to stop, found and outOfRange, so they have to be joined before
    // the test returns. After the join the final counts can be read.
    stop.store(true);
    for (std::thread& t : readers)
        t.join();
    EXPECT_GT(found.load(), 0);
    EXPECT_FALSE(outOfRange.load());
}

// While a class's sources are being listed its addresses resolve to placeholders, which follow the
// channel the address names once the listing is done (value, trigger source, notifications), and
// let go of it when its source goes. Other classes, and the class after its listing, resolve as
// always.
TEST(ControllerService, AddressesOfAClassBeingListedFollowItsChannelsOnceItIsDone)
{
    ControllerService* s = ControllerService::Instance();
    bool listed = false;
    // The predicate captures the flag by reference. Setting the flag and then ticking ends the
    // listing, as done further down.
    s->BeginListing(L"listed", [&] { return listed; });
    Channel* early = s->GetChannel(L"listed:desk:7");
    // A position can be asked for before there is a source; it is settled when the listing ends.
    Channel* positional = s->GetChannel(L"listed:0:7");
    Channel* nowhere = s->GetChannel(L"listed:other:7");
    ASSERT_NE(early, nullptr);
    ASSERT_NE(positional, nullptr);
    ASSERT_NE(nowhere, nullptr);
    EXPECT_EQ(s->GetChannel(L"listed:desk:7"), early) << "one placeholder an address";
    EXPECT_EQ(s->GetChannel(L"unlisted:desk:7"), nullptr);

    auto desk = std::make_unique<FakeSource>(L"listed", L"desk");
    s->Trigger(0);
    EXPECT_EQ(s->GetChannel(L"listed:desk:7"), desk->GetChannel(L"7")) << "a running source resolves";
    Channel* real = desk->GetChannel(L"7");
    // Written before the listing ends, so the placeholder has to pick up a value that was set
    // before it was bound.
    real->SetValue(0.5f, true);
    listed = true;
    s->Trigger(0);
    EXPECT_EQ(early->GetValue(), 0.5f) << "bound to the channel as it stands";
    int calls = 0;
    struct Count : Observer
    {
        int& calls;
        explicit Count(int& c) : calls(c) {}
        void ObserverUpdate(Observable&, ObservableData*) override { ++calls; }
    } count(calls);
    // The observer sits on the placeholder while the changes are made on the real channel, so the
    // one call proves that notifications are passed along.
    early->AddObserver(count);
    real->SetTriggerSource(TriggerSourceContinuous);
    real->SetValue(0.75f, true);
    real->Trigger();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(early->GetValue(), 0.75f);
    EXPECT_EQ(early->GetTriggerSource(), TriggerSourceContinuous);
    EXPECT_EQ(positional->GetValue(), 0.75f) << "the first running source of the class";
    EXPECT_EQ(s->GetChannel(L"listed:nobody:1"), nullptr) << "the listing is over";
    // No source named "other" ever came, so this placeholder stays at a channel's initial 0.
    EXPECT_EQ(nowhere->GetValue(), 0.0f);

    // The counter is local, while the placeholder is still used after it, so the observer is taken
    // off first.
    early->RemoveObserver(count);
    desk.reset();
    EXPECT_EQ(early->GetValue(), 0.75f) << "keeps its last value once its source went";
}
