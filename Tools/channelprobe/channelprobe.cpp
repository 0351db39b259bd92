// channelprobe: resolves controller channel addresses and prints each value change.
//
//   channelprobe [options] ADDRESS...
//     --osc-port N        open the OSC port "0" on UDP port N (0: any free port, printed on stderr)
//     --bind ADDR         bind OSC to this local IPv4 address (default: every interface)
//     --virtual NAME      add a virtual MIDI source NAME (the virtual backend is then used)
//     --midi-stdin        read MIDI packets from stdin, one per line as hex bytes ("90 3c 7f"),
//                         fed to the first virtual source; the probe ends after the last line
//     --dmx               list the DMX interfaces (Robe DMX-USB, Enttec DMX USB Pro) among the USB
//                         serial ports of their USB identity and start those that answer
//     --serial PATH       with --dmx, try this serial port too (repeatable)
//     --duration S        stop after S seconds (default 10; 0 runs until interrupted)
//     --count N           stop after N printed changes
//
// Output, one line per notification: "ADDRESS VALUE".

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Controllers/MultiMIDIInputAdapter.h"
#include "Framework/Observer.h"
#include "Framework/Trace.h"
#include "Midi/VirtualMidi.h"
#include "Services/Channel.h"
#include "Services/ControllerService.h"
#include "Services/DMX/DMXInterfaces.h"
#include "Services/KeyboardService.h"
#include "Services/OSXMidiService.h"
#include "Services/OscPort.h"
#include "Services/OscService.h"
#include "System/StringService.h"
#include "SystemAdapters/OSX/DMX/OSXEnttecProService.h"
#include "SystemAdapters/OSX/DMX/OSXRobeUSBService.h"
#include "SystemAdapters/OSX/OSXDatagramSocketService.h"
#include "SystemAdapters/OSX/StderrTrace.h"

namespace
{
std::atomic<bool> g_stop{false};
std::atomic<int> g_printed{0};

void OnSignal(int)
{
    g_stop = true;
}

class Printer : public Observer
{
public:
    explicit Printer(std::string address) : address_(std::move(address)) {}
    void ObserverUpdate(Observable& o, ObservableData*) override
    {
        std::printf("%s %g\n", address_.c_str(), static_cast<Channel&>(o).GetValue());
        std::fflush(stdout);
        ++g_printed;
    }

private:
    std::string address_;
};

int Usage()
{
    std::fprintf(stderr,
                 "usage: channelprobe [--osc-port N] [--bind ADDR] [--virtual NAME]... [--midi-stdin]\n"
                 "                    [--dmx [--serial PATH]...]\n"
                 "                    [--duration S] [--count N] ADDRESS...\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    int oscPort = -1;
    std::string bind;
    std::vector<std::string> virtuals;
    bool midiStdin = false;
    bool dmx = false;
    std::string serialPorts;
    double duration = 10.0;
    int count = 0;
    std::vector<std::string> addresses;
    for (int i = 1; i < argc; ++i)
    {
        std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--osc-port" && (v = next()))
            oscPort = std::atoi(v);
        else if (a == "--bind" && (v = next()))
            bind = v;
        else if (a == "--virtual" && (v = next()))
            virtuals.push_back(v);
        else if (a == "--midi-stdin")
            midiStdin = true;
        else if (a == "--dmx")
            dmx = true;
        else if (a == "--serial" && (v = next()))
            serialPorts += (serialPorts.empty() ? "" : ":") + std::string(v);
        else if (a == "--duration" && (v = next()))
            duration = std::atof(v);
        else if (a == "--count" && (v = next()))
            count = std::atoi(v);
        else if (!a.empty() && a[0] != '-')
            addresses.push_back(a);
        else
            return Usage();
    }
    if (addresses.empty())
        return Usage();

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    Trace::Install(new StderrTrace);

    std::vector<PlatformMidi::UniqueId> sources;
    if (!virtuals.empty())
    {
        PlatformMidi::SetDefaultBackend(PlatformMidi::Backend::Virtual);
        for (const std::string& name : virtuals)
            sources.push_back(PlatformMidi::VirtualMidi::CreateSource(name));
    }
    MidiService::Install(new OSXMidiService);
    MultiMIDIInputAdapter::Instance()->OnPreferencesChanged();
    KeyboardService::Instance()->Start();

    if (oscPort >= 0)
    {
        DatagramSocketService::Install(new OSXDatagramSocketService);
        if (!bind.empty() && !DatagramSocketService::Instance()->SetBindAddress(bind.c_str()))
        {
            std::fprintf(stderr, "channelprobe: not an IPv4 address: %s\n", bind.c_str());
            return 2;
        }
        OscService::Instance()->AddPort(oscPort);
        OscPort* port = OscService::Instance()->GetPortAt(0);
        if (!port || !port->IsRunning())
        {
            std::fprintf(stderr, "channelprobe: cannot open UDP port %d\n", oscPort);
            return 1;
        }
        std::fprintf(stderr, "listening on UDP port %u\n", port->GetBoundPort());
    }

    if (dmx)
    {
        EnttecProService::Install(new OSXEnttecProService);
        RobeUSBService::Install(new OSXRobeUSBService);
        StartDMXInterfaces(StringService::Convert(serialPorts));
    }

    std::vector<std::unique_ptr<Printer>> printers;
    std::vector<Channel*> channels;
    for (const std::string& address : addresses)
    {
        Channel* c = ControllerService::Instance()->GetChannel(StringService::Convert(address));
        if (!c)
        {
            std::fprintf(stderr, "channelprobe: no channel for %s\n", address.c_str());
            continue;
        }
        printers.push_back(std::make_unique<Printer>(address));
        c->AddObserver(*printers.back());
        channels.push_back(c);
    }
    if (channels.empty())
        return 1;
    std::fflush(stderr);

    std::thread feeder;
    std::atomic<bool> fed{!midiStdin};
    if (midiStdin)
    {
        if (sources.empty())
        {
            std::fprintf(stderr, "channelprobe: --midi-stdin needs --virtual NAME\n");
            return 2;
        }
        feeder = std::thread(
            [&]
            {
                std::string line;
                while (std::getline(std::cin, line))
                {
                    PlatformMidi::VirtualMidi::Bytes bytes;
                    if (!PlatformMidi::VirtualMidi::ParsePacketLine(line, bytes))
                        std::fprintf(stderr, "channelprobe: not a packet of hexadecimal bytes: %s\n",
                                     line.c_str());
                    else if (!bytes.empty())
                        PlatformMidi::VirtualMidi::FeedPacket(sources[0], bytes);
                    PlatformMidi::VirtualMidi::Flush();
                }
                fed = true;
            });
    }

    const auto start = std::chrono::steady_clock::now();
    auto seconds = [&]
    { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    int idleTicksAfterFeed = 0;
    while (!g_stop)
    {
        OscService::Instance()->Trigger();
        ControllerService::Instance()->Trigger(seconds());
        if (count > 0 && g_printed >= count)
            break;
        if (duration > 0 && seconds() >= duration)
            break;
        // After the last stdin line, run a few more ticks so the last events reach the channels.
        if (midiStdin && fed && ++idleTicksAfterFeed > 3)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    if (feeder.joinable())
    {
        if (!fed)
            std::fclose(stdin);
        feeder.join();
    }
    for (size_t i = 0; i < channels.size(); ++i)
        channels[i]->RemoveObserver(*printers[i]);
    T_Singleton<MultiMIDIInputAdapter>::Reset();
    T_Singleton<OscService>::Reset();
    MidiService::Uninstall();
    RobeUSBService::Uninstall();
    EnttecProService::Uninstall();
    DatagramSocketService::Uninstall();
    Trace::Uninstall();
    return 0;
}
