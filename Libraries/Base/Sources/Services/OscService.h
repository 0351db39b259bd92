#pragma once

#include <string>

#include "Framework/T_SimpleList.h"
#include "Framework/T_Singleton.h"
#include "Services/OscSniffer.h"

class OscPort;

// The OSC input ports, polled from the control tick; relays every received address to the
// learn-mode listeners. GUI thread only.
class OscService : public T_Singleton<OscService>, public OscSniffer, public T_SimpleList<OscSniffer>
{
public:
    OscService();
    ~OscService() override;

    bool Init();
    bool Start();
    void Close();
    void Stop();

    // A port named by the number of ports before it ("0" for the first); nothing when one with
    // this UDP port number exists. While a port that could not open (another program had its
    // number) stays closed, the OSC addresses that name no channel are held by the controller
    // service (its listing of the class), so that what is mapped to them meanwhile (a project
    // opened) follows their channels once a reset has opened it.
    void AddPort(int port);
    bool Reset(int port);
    // Polls every port.
    void Trigger();

    void AddSniffer(OscSniffer& sniffer);
    void RemoveSniffer(OscSniffer& sniffer);
    void OnOscEvent(const std::wstring& source, const std::wstring& address) override;

    int GetPortCount() const { return ports_.GetCount(); }
    OscPort* GetPortAt(int index);

private:
    T_SimpleList<OscPort> ports_; // owned: deleted by the destructor
};
