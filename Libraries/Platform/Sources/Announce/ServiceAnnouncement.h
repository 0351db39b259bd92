#pragma once

#include <functional>
#include <memory>
#include <string>

// A narrow DNS-SD interface: register one service on the local network through the Avahi daemon.
// The registration lasts as long as the object; Avahi's own thread runs it.
namespace PlatformAnnounce
{
// Lines for the program's log; called from Avahi's thread.
using LogHook = std::function<void(const std::string& line)>;

class ServiceAnnouncement
{
public:
    // Registers `name` of `type` (e.g. "_osc._udp") on `port` in the default domains. Null, with
    // `error` set, when no Avahi daemon answers; later failures (a name taken on the network is
    // renamed first) go to `log` once each.
    static std::unique_ptr<ServiceAnnouncement> Register(const std::string& name, const std::string& type,
                                                         int port, LogHook log, std::string& error);
    virtual ~ServiceAnnouncement() = default;

    // The name the service is established under; empty until the daemon confirms it.
    virtual std::string EstablishedName() const = 0;
};
} // namespace PlatformAnnounce
