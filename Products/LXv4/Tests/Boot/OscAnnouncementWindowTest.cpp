// A tablet controller finds the running program's OSC input by its DNS-SD announcement: with an
// Avahi daemon of the test's own, a browser lists "Morvane" on the port the program listens on;
// without one, the program says so once and runs on.
#include "WindowSession.h"

#include "Testing/PrivateAvahi.h"

using namespace windowtest;

TEST_F(MorvaneWindowTest, BrowsersFindTheOscInputAnnouncedAsMorvane)
{
    PrivateAvahi avahi;
    if (!avahi.Ok())
        GTEST_SKIP() << "no Avahi daemon can run here: " << avahi.Log();
    env_.push_back("DBUS_SYSTEM_BUS_ADDRESS=" + avahi.BusAddress());
    const int port = freeUdpPort();
    ASSERT_GT(port, 0);
    preferences("OSCPORT=\"" + std::to_string(port) + "\" ALWAYSSTARTLASTPROJECT=\"1\"");
    ASSERT_NO_FATAL_FAILURE(openProject());
    ASSERT_TRUE(waitForLog("\"Morvane\" _osc._udp announced on port " + std::to_string(port), 20)) << log();
    std::string listed;
    for (int i = 0; i < 20; ++i)
    {
        listed = avahi.Browse("_osc._udp");
        if (listed.find(";Morvane;_osc._udp;local;") != std::string::npos &&
            listed.find(";" + std::to_string(port) + ";") != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    EXPECT_NE(listed.find(";" + std::to_string(port) + ";"), std::string::npos) << listed;
}

TEST_F(MorvaneWindowTest, WithoutAnAvahiDaemonTheProgramSaysSoOnceAndRunsOn)
{
    const std::string nowhere = home_ + "/no-bus";
    env_.push_back("DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + nowhere);
    // A port of its own: a program of a test running beside this one may hold the default one.
    const int port = freeUdpPort();
    ASSERT_GT(port, 0);
    preferences("OSCPORT=\"" + std::to_string(port) + "\"");
    ASSERT_NO_FATAL_FAILURE(openProject());
    ASSERT_TRUE(waitForLog("Starting OSC Bonjour Service", 10)) << log();
    EXPECT_EQ(CountOccurrences(log(), "OSC announcement: not announced, no Avahi daemon answers"), 1)
        << log();
}
