#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <mutex>
#include <vector>

#include "Announce/ServiceAnnouncement.h"
#include "Testing/PrivateAvahi.h"

using PlatformAnnounce::ServiceAnnouncement;

namespace
{
struct Lines
{
    void add(const std::string& line)
    {
        std::lock_guard<std::mutex> hold(mutex);
        lines.push_back(line);
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

// Polls `done` (each call may take a while: avahi-browse) for up to ten seconds.
template <class F> bool within10s(F done)
{
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(50)))
        if (done())
            return true;
    return done();
}

// The one system bus address of this test program, in a folder of its own: libdbus reads the
// variable once, so every test uses it, with a daemon listening there or not.
const std::string& busFolder()
{
    struct Folder
    {
        Folder() : path(MakeTemporaryFolder("announce-bus"))
        {
            setenv("DBUS_SYSTEM_BUS_ADDRESS", PrivateAvahi::BusAddressIn(path).c_str(), 1);
        }
        ~Folder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
        std::string path;
    };
    static const Folder folder;
    return folder.path;
}
} // namespace

TEST(ServiceAnnouncement, WithoutADaemonRegisteringFailsAndSaysWhy)
{
    busFolder();
    std::string error;
    EXPECT_EQ(ServiceAnnouncement::Register("Morvane", "_osc._udp", 9000, nullptr, error), nullptr);
    EXPECT_FALSE(error.empty());
}

// A browser on the network finds the service on its port; a second program announcing the same
// name gets another one, and a withdrawn service leaves the list.
TEST(ServiceAnnouncement, BrowsersFindTheServiceOnItsPortUnderAFreeName)
{
    PrivateAvahi avahi(busFolder());
    if (!avahi.Ok())
        GTEST_SKIP() << "no Avahi daemon can run here: " << avahi.Log();
    Lines log;
    std::string error;
    auto first = ServiceAnnouncement::Register(
        "Morvane Test", "_osc._udp", 9123, [&](const std::string& l) { log.add(l); }, error);
    ASSERT_NE(first, nullptr) << error;
    ASSERT_TRUE(within10s([&] { return !first->EstablishedName().empty(); }));
    EXPECT_EQ(first->EstablishedName(), "Morvane Test");
    std::string listed;
    ASSERT_TRUE(within10s(
        [&]
        {
            listed = avahi.Browse("_osc._udp");
            // avahi-browse -p escapes the space.
            return listed.find(";Morvane\\032Test;_osc._udp;local;") != std::string::npos &&
                   listed.find(";9123;") != std::string::npos;
        }))
        << listed;

    auto second = ServiceAnnouncement::Register("Morvane Test", "_osc._udp", 9124, nullptr, error);
    ASSERT_NE(second, nullptr) << error;
    ASSERT_TRUE(within10s([&] { return !second->EstablishedName().empty(); }));
    EXPECT_EQ(second->EstablishedName(), "Morvane Test #2");

    first.reset();
    EXPECT_TRUE(within10s(
        [&]
        {
            listed = avahi.Browse("_osc._udp");
            return listed.find(";9123;") == std::string::npos && listed.find(";9124;") != std::string::npos;
        }))
        << listed;
}
