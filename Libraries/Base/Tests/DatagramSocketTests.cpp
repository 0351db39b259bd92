/*
 * Sends real datagrams over the loopback interface to check the datagram socket and the service
 * that creates it. Most sockets are opened on port 0, so the system picks a free port, and
 * GetBoundPort tells the sender where to aim. An idle RecvFrom succeeds at once with length 0, so
 * tests that expect data poll in 5 ms steps instead of relying on a single read. Addresses are
 * tried in two forms, the plain GenericAddr and the toolkit's wxIPV4address.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/socket.h>

#include "Testing/OscPackets.h"
#include "SystemAdapters/OSX/OSXDatagramSocket.h"
#include "SystemAdapters/OSX/OSXDatagramSocketService.h"

namespace
{
const std::uint32_t kLoopback = 0x7F000001;

// Reads until a datagram arrives or half a second passes.
bool Receive(DatagramSocket& s, GenericAddr& from, std::vector<char>& buffer, unsigned& length)
{
    for (int i = 0; i < 100; ++i)
    {
        // The length goes in as the room in the buffer and comes back as the bytes read. It is set
        // again on each pass because an idle read leaves it at 0.
        unsigned n = static_cast<unsigned>(buffer.size());
        // A failed read ends the wait at once; the caller gets the same false as after a timeout.
        if (!s.RecvFrom(from, buffer.data(), n))
            return false;
        // Zero means nothing has arrived yet, so an empty datagram could not be told from an idle
        // read here.
        if (n > 0)
        {
            length = n;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}
} // namespace

TEST(DatagramSocket, IdleReadReturnsAtOnceWithNothing)
{
    OSXDatagramSocket s(0, kLoopback);
    ASSERT_TRUE(s.Ok());
    char buffer[16];
    unsigned length = sizeof(buffer);
    EXPECT_TRUE(s.RecvFrom(*std::make_unique<GenericAddr>(), buffer, length));
    EXPECT_EQ(length, 0u);
}

TEST(DatagramSocket, TwoSocketsShareAPort)
{
    OSXDatagramSocket a(0, kLoopback);
    ASSERT_TRUE(a.Ok());
    // The first socket is still open here, so the second bind succeeds only if both sides allow
    // the port to be shared.
    OSXDatagramSocket b(a.GetBoundPort(), kLoopback);
    EXPECT_TRUE(b.Ok());
}

TEST(DatagramSocket, ReceivesWholeDatagramsWithTheSender)
{
    OSXDatagramSocket rx(0, kLoopback);
    OSXDatagramSocket tx(0, kLoopback);
    ASSERT_TRUE(rx.Ok() && tx.Ok());
    std::vector<char> payload(100, 'x');
    GenericAddr to;
    to.address = kLoopback;
    to.port = static_cast<std::uint16_t>(rx.GetBoundPort());
    ASSERT_TRUE(tx.SendTo(to, payload.data(), 100));
    std::vector<char> buffer(65536);
    GenericAddr from;
    unsigned length = 0;
    ASSERT_TRUE(Receive(rx, from, buffer, length));
    EXPECT_EQ(length, 100u);
    EXPECT_EQ(from.family, 2);
    EXPECT_EQ(from.address, kLoopback);
    EXPECT_EQ(from.port, tx.GetBoundPort());

    // A buffer smaller than the datagram keeps its size and the rest is dropped.
    ASSERT_TRUE(tx.SendTo(to, payload.data(), 100));
    std::vector<char> small(10);
    ASSERT_TRUE(Receive(rx, from, small, length));
    EXPECT_EQ(length, 10u);
    // This read finds nothing, which shows that the 90 bytes cut off above were not kept for a
    // later read.
    unsigned again = 10;
    EXPECT_TRUE(rx.RecvFrom(from, small.data(), again));
    EXPECT_EQ(again, 0u);
}

TEST(DatagramSocket, ToolkitAddressesCarryTheDottedHost)
{
    // Toolkit addresses need the toolkit's socket layer, which needs an initialised application.
    if (!wxApp::GetInstance())
        wxApp::SetInstance(new wxAppConsole);
    if (!wxInitialize())
        GTEST_SKIP() << "the toolkit cannot be initialised here";
    OSXDatagramSocket rx(0, kLoopback);
    OSXDatagramSocket tx(0, kLoopback);
    wxIPV4address to;
    to.Hostname("127.0.0.1");
    to.Service(static_cast<unsigned short>(rx.GetBoundPort()));
    char hello[] = "hello";
    ASSERT_TRUE(tx.SendTo(to, hello, 5));
    wxIPV4address from;
    char buffer[16];
    unsigned length = 0;
    for (int i = 0; i < 100 && length == 0; ++i)
    {
        // Reset on each pass, since the idle read before it set the length to 0.
        length = sizeof(buffer);
        ASSERT_TRUE(rx.RecvFrom(from, buffer, length));
        if (length == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(from.IPAddress(), "127.0.0.1");
}

TEST(DatagramSocketService, BindsEveryInterfaceByDefaultAndTakesABindAddress)
{
    OSXDatagramSocketService service;
    EXPECT_EQ(service.GetBindAddress(), 0u);
    std::unique_ptr<DatagramSocket> any(service.CreateSocket(0));
    ASSERT_TRUE(any->Ok());
    // Address 0 stands for every local interface.
    EXPECT_EQ(static_cast<OSXDatagramSocket*>(any.get())->GetBoundAddress(), 0u);

    // A text that is no address is refused and leaves the earlier setting in place.
    EXPECT_FALSE(service.SetBindAddress("not an address"));
    EXPECT_EQ(service.GetBindAddress(), 0u);
    ASSERT_TRUE(service.SetBindAddress("127.0.0.1"));
    std::unique_ptr<DatagramSocket> local(service.CreateSocket(0));
    ASSERT_TRUE(local->Ok());
    EXPECT_EQ(static_cast<OSXDatagramSocket*>(local.get())->GetBoundAddress(), kLoopback);
    ASSERT_TRUE(service.SetBindAddress(""));
    EXPECT_EQ(service.GetBindAddress(), 0u);
}
