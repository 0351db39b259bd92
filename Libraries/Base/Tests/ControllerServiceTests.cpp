#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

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
        lastSelector = selector;
        if (selector == L"reject")
            return nullptr;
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
    ASSERT_NE(s->GetChannel(L"midi:all:"), nullptr);
    EXPECT_EQ(all.lastSelector, L"");
}

TEST(ControllerService, NumericDeviceCountsRunningSourcesInSetOrderAndNamesWin)
{
    FakeSource x(L"osc", L"0");
    FakeSource y(L"osc", L"1");
    auto order = InSetOrder({&x, &y});
    ControllerService* s = ControllerService::Instance();
    Channel* c0 = s->GetChannel(L"osc:0:/a:");
    Channel* c1 = s->GetChannel(L"osc:1:/a:");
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
    size_t before = s->GetSources().size();
    {
        FakeSource t(L"audio", L"AudioControllerSource");
        EXPECT_EQ(s->GetSources().size(), before + 1);
        EXPECT_NE(s->GetChannel(L"audio:0:bass"), nullptr);
    }
    EXPECT_EQ(s->GetSources().size(), before);
    EXPECT_EQ(s->GetChannel(L"audio:0:bass"), nullptr);
}
