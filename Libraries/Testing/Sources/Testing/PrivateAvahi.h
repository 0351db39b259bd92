#pragma once

// An Avahi daemon of the test's own: a D-Bus system bus on a socket in a temporary folder and
// avahi-daemon on it, both in a network namespace of their own (only its loopback, so no mDNS
// leaves it) with a private /run. Programs reach it through DBUS_SYSTEM_BUS_ADDRESS =
// BusAddress() (libdbus reads that variable once per process: a test program that needs the
// bus address before the daemon runs names the folder itself). Not Ok() where the namespace, dbus-daemon or
// avahi-daemon are not available: the test then skips.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "Testing/TempHome.h"

class PrivateAvahi
{
public:
    // In `folder` (a new temporary folder unless given; it is removed at the end either way).
    explicit PrivateAvahi(const std::string& folder = std::string())
    {
        folder_ = folder.empty() ? MakeTemporaryFolder("private-avahi") : folder;
        if (folder_.empty() ||
            std::system("command -v avahi-daemon dbus-daemon unshare >/dev/null 2>&1") != 0)
            return;
        std::ofstream(folder_ + "/bus.conf")
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
               "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>system</type><listen>unix:path="
            << folder_
            << "/bus</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"*\"/>"
               "<allow own=\"*\"/><allow send_type=\"method_call\"/><allow send_destination=\"*\"/>"
               "<allow receive_sender=\"*\"/><allow eavesdrop=\"true\"/>"
               "</policy></busconfig>\n";
        std::ofstream(folder_ + "/avahi.conf") << "[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\n"
                                                  "enable-dbus=yes\n[wide-area]\nenable-wide-area=no\n"
                                                  "[publish]\npublish-hinfo=no\npublish-workstation=no\n";
        std::ofstream(folder_ + "/run.sh")
            << "mount -t tmpfs none /run && mkdir -p /run/avahi-daemon || exit 3\n"
               "ip link set lo multicast on && ip link set lo up || exit 4\n"
               "dbus-daemon --config-file="
            << folder_ << "/bus.conf --nofork & BUS=$!\n"
            << "trap 'kill $AV $BUS 2>/dev/null; wait; exit 0' TERM INT\n"
               "for i in $(seq 50); do [ -S "
            << folder_ << "/bus ] && break; sleep 0.1; done\n"
            << "DBUS_SYSTEM_BUS_ADDRESS=" << BusAddress()
            << " avahi-daemon --no-drop-root --no-chroot --no-rlimits -f " << folder_
            << "/avahi.conf & AV=$!\n"
               "wait\n";
        pid_ = fork();
        if (pid_ == 0)
        {
            const std::string log = folder_ + "/daemons.txt";
            freopen(log.c_str(), "w", stdout);
            dup2(fileno(stdout), 2);
            execlp("unshare", "unshare", "-nm", "sh", (folder_ + "/run.sh").c_str(), nullptr);
            _exit(127);
        }
        // Running once the daemon says its start-up is complete.
        for (int i = 0; i < 100 && pid_ > 0; ++i)
        {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_)
            {
                pid_ = 0;
                break;
            }
            if (Log().find("Server startup complete") != std::string::npos)
            {
                ok_ = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ~PrivateAvahi()
    {
        if (pid_ > 0)
        {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder_ + "/bus", ignored);
        std::filesystem::remove_all(folder_, ignored);
    }
    PrivateAvahi(const PrivateAvahi&) = delete;
    PrivateAvahi& operator=(const PrivateAvahi&) = delete;

    bool Ok() const { return ok_; }
    std::string BusAddress() const { return BusAddressIn(folder_); }
    static std::string BusAddressIn(const std::string& folder) { return "unix:path=" + folder + "/bus"; }
    // What the daemons said, for a skip or failure message.
    std::string Log() const { return ReadWholeFile(folder_ + "/daemons.txt"); }
    // `avahi-browse -rpt <type>` against this daemon.
    std::string Browse(const std::string& type) const
    {
        return CaptureOutput("DBUS_SYSTEM_BUS_ADDRESS=" + BusAddress() + " timeout 10 avahi-browse -rpt " +
                             type + " 2>&1");
    }

private:
    std::string folder_;
    pid_t pid_ = 0;
    bool ok_ = false;
};
