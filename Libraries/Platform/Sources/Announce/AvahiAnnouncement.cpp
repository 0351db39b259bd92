/*
 * Announces one service over DNS-SD and moves to another name when the wanted one is taken.
 * Register makes the object and start() connects the client, then starts Avahi's poll thread last;
 * from there the callbacks drive everything. A running client leads to publish(), a collision to
 * rename() and back to publish(), and an established group stores its name. That stored name is
 * the state other threads read, so a mutex guards it.
 */
#include "Announce/ServiceAnnouncement.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/thread-watch.h>

#include <mutex>

namespace PlatformAnnounce
{
namespace
{
class AvahiAnnouncement : public ServiceAnnouncement
{
public:
    AvahiAnnouncement(std::string name, std::string type, int port, LogHook log)
        : name_(std::move(name)), type_(std::move(type)), port_(port), log_(std::move(log))
    {
    }

    // Each pointer is tested because start() may have failed partway, leaving the later ones null.
    // The poll is freed last because the client was built on it.
    ~AvahiAnnouncement() override
    {
        // Stopping the poll first: no callback runs while the client and group are freed.
        if (poll_)
            avahi_threaded_poll_stop(poll_);
        if (client_)
            avahi_client_free(client_); // frees the group too
        if (poll_)
            avahi_threaded_poll_free(poll_);
    }

    // On failure this returns false with the reason in `error` and frees nothing itself; the
    // destructor releases whatever was made.
    bool start(std::string& error)
    {
        poll_ = avahi_threaded_poll_new();
        if (!poll_)
        {
            error = "cannot make Avahi's poll thread";
            return false;
        }
        int code = 0;
        // Avahi may call onClient before this returns, while client_ is still null.
        client_ = avahi_client_new(avahi_threaded_poll_get(poll_), AvahiClientFlags(0),
                                   &AvahiAnnouncement::onClient, this, &code);
        if (!client_)
        {
            error = avahi_strerror(code);
            return false;
        }
        // The client is running already when the daemon answered at once: register now, before
        // the poll thread can call back.
        if (avahi_client_get_state(client_) == AVAHI_CLIENT_S_RUNNING)
            publish(client_);
        if (avahi_threaded_poll_start(poll_) < 0)
        {
            error = "cannot start Avahi's poll thread";
            return false;
        }
        return true;
    }

    // Returns a copy made under the lock, as Avahi's thread may change the string at any moment.
    std::string EstablishedName() const override
    {
        std::lock_guard<std::mutex> hold(mutex_);
        return established_;
    }

private:
    void say(const std::string& line)
    {
        // Calling an empty std::function throws, so a missing hook has to be skipped.
        if (log_)
            log_(line);
    }

    // Runs on the starting thread before the poll starts, and on Avahi's thread afterwards, so
    // name_ and group_ need no lock.
    void publish(AvahiClient* client)
    {
        if (!group_)
            group_ = avahi_entry_group_new(client, &AvahiAnnouncement::onGroup, this);
        if (!group_)
        {
            say("DNS-SD: cannot make an entry group: " +
                std::string(avahi_strerror(avahi_client_errno(client))));
            return;
        }
        // A filled group is already registered or on its way, so a repeated running state adds no
        // second entry.
        if (!avahi_entry_group_is_empty(group_))
            return;
        // Covers all interfaces and both IP versions; the null domain and host mean the defaults,
        // and the last null ends an empty TXT list. port_ must fit in 16 bits.
        int code = avahi_entry_group_add_service(group_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                 AvahiPublishFlags(0), name_.c_str(), type_.c_str(), nullptr,
                                                 nullptr, static_cast<uint16_t>(port_), nullptr);
        if (code == AVAHI_ERR_COLLISION)
        {
            rename();
            return;
        }
        // Commit only starts the registration; the outcome arrives later in onGroup. A failed add
        // skips it and shares the message below.
        if (code >= 0)
            code = avahi_entry_group_commit(group_);
        if (code < 0)
            say("DNS-SD: cannot register \"" + name_ + "\": " + avahi_strerror(code));
    }

    void rename()
    {
        // Avahi counts upwards: "Desk" becomes "Desk #2", then "Desk #3". The string is Avahi's to
        // allocate, hence avahi_free.
        char* other = avahi_alternative_service_name(name_.c_str());
        say("DNS-SD: the name \"" + name_ + "\" is taken, trying \"" + other + "\"");
        name_ = other;
        avahi_free(other);
        // The reset empties the group; without it publish() would see the old entry and return
        // early.
        if (group_)
            avahi_entry_group_reset(group_);
        publish(avahi_entry_group_get_client(group_));
    }

    static void onGroup(AvahiEntryGroup* group, AvahiEntryGroupState state, void* self)
    {
        auto& me = *static_cast<AvahiAnnouncement*>(self);
        // This callback can run inside avahi_entry_group_new, before publish() has stored the
        // result.
        me.group_ = group;
        switch (state)
        {
        case AVAHI_ENTRY_GROUP_ESTABLISHED:
        {
            // The inner scope drops the lock before logging, so a hook may call EstablishedName
            // without deadlocking.
            std::lock_guard<std::mutex> hold(me.mutex_);
            me.established_ = me.name_;
        }
            me.say("DNS-SD: \"" + me.name_ + "\" " + me.type_ + " announced on port " +
                   std::to_string(me.port_));
            break;
        case AVAHI_ENTRY_GROUP_COLLISION:
            me.rename();
            break;
        case AVAHI_ENTRY_GROUP_FAILURE:
            me.say("DNS-SD: the registration failed: " +
                   std::string(avahi_strerror(avahi_client_errno(avahi_entry_group_get_client(group)))));
            break;
        default:
            break;
        }
    }

    static void onClient(AvahiClient* client, AvahiClientState state, void* self)
    {
        auto& me = *static_cast<AvahiAnnouncement*>(self);
        switch (state)
        {
        case AVAHI_CLIENT_S_RUNNING:
            // Only once the constructor has the client: until then start() publishes.
            if (me.client_)
                me.publish(client);
            break;
        case AVAHI_CLIENT_S_COLLISION:
        case AVAHI_CLIENT_S_REGISTERING:
            // The host name is in flux, so the entry is withdrawn; the next running state finds
            // the group empty and registers again.
            if (me.group_)
                avahi_entry_group_reset(me.group_);
            break;
        case AVAHI_CLIENT_FAILURE:
            me.say("DNS-SD: the Avahi daemon went away: " +
                   std::string(avahi_strerror(avahi_client_errno(client))));
            {
                std::lock_guard<std::mutex> hold(me.mutex_);
                me.established_.clear();
            }
            break;
        default:
            break;
        }
    }

    std::string name_; // Avahi's thread once started
    std::string type_;
    int port_;
    LogHook log_;
    AvahiThreadedPoll* poll_ = nullptr;
    AvahiClient* client_ = nullptr;
    AvahiEntryGroup* group_ = nullptr;
    mutable std::mutex mutex_;
    std::string established_; // guarded by mutex_
};
} // namespace

std::unique_ptr<ServiceAnnouncement> ServiceAnnouncement::Register(const std::string& name,
                                                                   const std::string& type, int port,
                                                                   LogHook log, std::string& error)
{
    auto announcement = std::make_unique<AvahiAnnouncement>(name, type, port, std::move(log));
    // On failure the half-started object is destroyed here, and the caller gets null with `error`
    // set.
    if (!announcement->start(error))
        return nullptr;
    return announcement;
}
} // namespace PlatformAnnounce
