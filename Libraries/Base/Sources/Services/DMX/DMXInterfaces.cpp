/*
 * Opens the DMX interfaces on a background thread and hands the result back to the control tick.
 * StartDMXInterfaces prepares both families and starts the thread, which opens them and then sets
 * `opened`; finish, polled through the ControllerService, joins it and starts the devices. One
 * Listing holds all the state, and its family list changes only while no thread is running.
 */
#include "Services/DMX/DMXInterfaces.h"

#include <atomic>
#include <pthread.h>
#include <thread>
#include <vector>

#include "Framework/Trace.h"
#include "Services/ControllerService.h"
#include "Services/DMX/EnttecProService.h"
#include "Services/DMX/RobeUSBService.h"

namespace
{
struct Listing
{
    std::vector<DMXInterfaceService*> families; // GUI thread; the listing's thread reads it
    std::thread thread;                         // started and joined on the GUI thread
    std::atomic<bool> cancel{false};
    std::atomic<bool> opened{false};
    bool active = false; // GUI thread
    // A process that ends without closing its services still ends the listing first.
    ~Listing()
    {
        // Destroying a std::thread that is still joinable terminates the process, so it is joined
        // here; setting cancel first shortens the wait.
        cancel.store(true, std::memory_order_release);
        if (thread.joinable())
            thread.join();
    }
};

Listing& listing()
{
    static Listing state;
    return state;
}

// The control tick's part: once the thread is done, keeps and starts what answered.
bool finish()
{
    Listing& l = listing();
    // Also the way out after StopDMXInterfaces: nothing is pending, so no device is kept or
    // started.
    if (!l.active)
        return true;
    if (!l.opened.load(std::memory_order_acquire))
        return false;
    // `opened` is the thread's last store, so this join waits just for its exit, and Open is over
    // before Finish runs.
    l.thread.join();
    l.active = false;
    int running = 0;
    for (DMXInterfaceService* family : l.families)
    {
        family->Finish();
        running += family->StartDevices();
    }
    l.families.clear();
    Trace::UserLog(__FILE_NAME__, __LINE__, L"DMX: %d interface(s) running", running);
    return true;
}
} // namespace

void StartDMXInterfaces(const std::wstring& namedPorts)
{
    // An earlier run must be joined first: its thread reads `families`, and assigning over a
    // joinable std::thread terminates the process.
    StopDMXInterfaces();
    Listing& l = listing();
    l.families.clear();
    if (RobeUSBService* robe = RobeUSBService::Instance())
    {
        robe->Prepare(L"Robe DMX-USB", namedPorts);
        l.families.push_back(robe);
    }
    if (EnttecProService* enttec = EnttecProService::Instance())
    {
        enttec->Prepare(L"Enttec DMX USB Pro", namedPorts);
        l.families.push_back(enttec);
    }
    // A stop leaves cancel set, so both flags are reset before the new thread can read them.
    l.cancel.store(false, std::memory_order_release);
    l.opened.store(false, std::memory_order_release);
    l.active = true;
    l.thread = std::thread(
        [&l]
        {
            pthread_setname_np(pthread_self(), "DMX listing");
            for (DMXInterfaceService* family : l.families)
                family->Open(&l.cancel);
            l.opened.store(true, std::memory_order_release);
        });
    ControllerService::Instance()->BeginListing(L"dmx", finish);
}

void StopDMXInterfaces()
{
    Listing& l = listing();
    if (!l.active)
        return;
    l.cancel.store(true, std::memory_order_release);
    l.thread.join();
    l.active = false;
    l.families.clear();
}

bool IsListingDMXInterfaces()
{
    return listing().active;
}
