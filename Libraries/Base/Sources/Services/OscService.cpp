/*
 * Owns the OSC ports and passes start, stop and polling on to each of them. It is also a listener
 * of its ports: a port calls OnOscEvent here, which repeats the address to the service's own
 * listeners. That link to the running ports is made with the first listener and undone with the
 * last, so addresses are not relayed when nobody listens.
 */
#include "Services/OscService.h"

#include "Services/ControllerService.h"
#include "Services/OscPort.h"

namespace
{
template <class F> void ForEachPort(T_SimpleList<OscPort>& ports, F f)
{
    T_SimpleListIterator<OscPort> it(ports);
    for (it.Begin(); !it.IsDone(); it.Next())
        f(*it.CurrentItem());
}

// Ends the controller service's listing of the OSC addresses (also once the service is gone).
bool everyPortRuns()
{
    if (!OscService::Exists())
        return true;
    OscService* service = OscService::Instance();
    for (int i = 0; i < service->GetPortCount(); ++i)
        if (!service->GetPortAt(i)->IsRunning())
            return false;
    return true;
}
} // namespace

OscService::OscService() : T_SimpleList<OscSniffer>(false, false) {}

OscService::~OscService()
{
    while (ports_.GetCount() > 0)
    {
        // The iterator is made anew each turn because the list has just changed. A port leaves the
        // list before it is deleted, so the list never holds a dead one.
        T_SimpleListIterator<OscPort> it(ports_);
        it.Begin();
        OscPort* p = it.CurrentItem();
        ports_.Unlink(*p);
        delete p;
    }
}

bool OscService::Init()
{
    // A port that cannot open does not fail the init; it stays listed, closed.
    ForEachPort(ports_, [](OscPort& p) { p.Init(); });
    return true;
}

bool OscService::Start()
{
    bool ok = true;
    // Start stands before ok, so the ports after a failed one are still started.
    ForEachPort(ports_, [&](OscPort& p) { ok = p.Start() && ok; });
    return ok;
}

void OscService::Close()
{
    ForEachPort(ports_, [](OscPort& p) { p.Close(); });
}

void OscService::Stop()
{
    ForEachPort(ports_, [](OscPort& p) { p.Stop(); });
}

void OscService::AddPort(int port)
{
    bool exists = false;
    ForEachPort(ports_, [&](OscPort& p) { exists = exists || p.GetPort() == port; });
    if (exists)
        return;
    auto* p = new OscPort(port, std::to_wstring(ports_.GetCount()));
    ports_.Insert(*p);
    // The port is kept even when it fails to open, so that a later Reset can try it again.
    if (!p->Init())
        ControllerService::Instance()->BeginListing(p->GetClass(), everyPortRuns);
}

// Stops at the first port that fails; the ports after it are not touched.
bool OscService::Reset(int port)
{
    T_SimpleListIterator<OscPort> it(ports_);
    for (it.Begin(); !it.IsDone(); it.Next())
        if (!it.CurrentItem()->Reset(port))
            return false;
    return true;
}

void OscService::Trigger()
{
    ForEachPort(ports_, [](OscPort& p) { p.Trigger(); });
}

void OscService::AddSniffer(OscSniffer& sniffer)
{
    // Tested before the insertion, when a count of 0 means this listener is the first;
    // RemoveSniffer tests after the removal.
    if (T_SimpleList<OscSniffer>::GetCount() == 0)
        ForEachPort(ports_,
                    [this](OscPort& p)
                    {
                        if (p.IsRunning())
                            p.AddSniffer(*this);
                    });
    Insert(sniffer);
}

void OscService::RemoveSniffer(OscSniffer& sniffer)
{
    Remove(sniffer);
    if (T_SimpleList<OscSniffer>::GetCount() == 0)
        ForEachPort(ports_,
                    [this](OscPort& p)
                    {
                        if (p.IsRunning())
                            p.RemoveSniffer(*this);
                    });
}

void OscService::OnOscEvent(const std::wstring& source, const std::wstring& address)
{
    T_SimpleListIterator<OscSniffer> it(*this);
    for (it.Begin(); !it.IsDone(); it.Next())
        it.CurrentItem()->OnOscEvent(source, address);
}

// Walks the list from its start; an index out of range, negative ones included, gives null.
OscPort* OscService::GetPortAt(int index)
{
    T_SimpleListIterator<OscPort> it(ports_);
    int i = 0;
    for (it.Begin(); !it.IsDone(); it.Next(), ++i)
        if (i == index)
            return it.CurrentItem();
    return nullptr;
}
