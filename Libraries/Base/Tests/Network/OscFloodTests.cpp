// OSC input under floods, in a network namespace of the test program's own (loopback only is used),
// so that the flood reaches nothing else on the machine and the socket may take the receive buffer
// it asks for.
#include <gtest/gtest.h>

#include <memory>

#include "PrivateNetwork.h"
#include "Services/OscPort.h"
#include "System/StringService.h"
#include "SystemAdapters/OSX/OSXDatagramSocketService.h"
#include "Testing/OscFlood.h"

namespace
{
const std::string networkError = streamtest::EnterPrivateNetwork();

class OscFloodTest : public ::testing::TestWithParam<osctest::Junk>
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(networkError, "");
        DatagramSocketService::Install(new OSXDatagramSocketService);
        DatagramSocketService::Instance()->SetBindAddress("127.0.0.1");
        port = std::make_unique<OscPort>(0, L"0");
        ASSERT_TRUE(port->Start());
    }
    void TearDown() override
    {
        port.reset();
        DatagramSocketService::Uninstall();
    }
    std::unique_ptr<OscPort> port;
};
} // namespace

// Ten presses a second among 50 000 other datagrams a second, the port polled at the control
// tick's pace: every press acts, whatever the flood is made of.
TEST_P(OscFloodTest, EveryPressActsAmongFiftyThousandOtherDatagramsASecond)
{
    constexpr int kPresses = 20;
    for (int i = 0; i < kPresses; ++i)
        port->GetChannel(StringService::Convert(osctest::PressAddress(i) + ":"));
    const osctest::FloodResult result = osctest::RunFlood(
        port->GetBoundPort(), 50000, GetParam(), kPresses / 10.0, 1.0, [&] { port->Trigger(); },
        [&](int press) {
            return port->GetChannel(StringService::Convert(osctest::PressAddress(press) + ":"))->GetValue() ==
                   1.0f;
        });
    EXPECT_EQ(result.presses, kPresses);
    EXPECT_EQ(result.acted, kPresses) << "among " << result.junkSent << " other datagrams";
}

INSTANTIATE_TEST_SUITE_P(Junk, OscFloodTest,
                         ::testing::Values(osctest::Junk::Malformed, osctest::Junk::Unmapped),
                         [](const auto& info)
                         { return info.param == osctest::Junk::Malformed ? "Malformed" : "Unmapped"; });
