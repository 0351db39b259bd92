// One OSC datagram as the port receives it, with channels of every kind listening.
#include "FuzzSupport.h"

#include "Services/OscPort.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static OscPort* port = []
    {
        fuzz::Folder();
        auto* p = new OscPort(0, L"fuzz"); // never started: datagrams are handed to it directly
        for (const wchar_t* s : {L"/a:", L"/a:y", L"/a:+", L"/a:+*", L"/b:*", L"/m0:", L"/m060:"})
            p->GetChannel(s);
        return p;
    }();
    port->TreatPacket(reinterpret_cast<const char*>(data), size);
    port->Trigger(0.0);
    return 0;
}
