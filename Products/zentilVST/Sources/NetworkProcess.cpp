/*
 * Runs one background loop that joins the audio side to the stream server: messages queued by the
 * plug-in are popped here, sent through the controller and deleted. The same loop times the
 * discovery announcement and the MIDI lamp, and reports changes to observers as events. Instance()
 * creates the object and then starts the thread; shutdown joins that thread before the controller
 * is closed and the queue emptied, since the loop uses both.
 */
#include "NetworkProcess.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "ListenAddress.h"
#include "ServerController.h"
#include "StreamMessages.h"
#include "ZentilStreamLog.h"

NetworkProcess* NetworkProcess::instance_ = nullptr;

NetworkProcess* NetworkProcess::Instance()
{
    if (!instance_)
    {
        instance_ = new NetworkProcess;
        instance_->StartNetworkCommunicationThread();
    }
    return instance_;
}

void NetworkProcess::DestroyInstance()
{
    delete instance_;
    instance_ = nullptr;
}

void NetworkProcess::ZentilVSTGetHostName(char* buffer, int size)
{
    std::memset(buffer, 0, static_cast<std::size_t>(size));
    const char prefix[] = "ZentilConnect ";
    std::memcpy(buffer, prefix, sizeof prefix - 1);
    // The prefix is 14 characters, so the host name may fill bytes 14 to size - 2 and the last
    // byte stays 0; size must exceed 15.
    gethostname(buffer + sizeof prefix - 1, static_cast<std::size_t>(size - 15));
    buffer[size - 1] = 0;
}

NetworkProcess::NetworkProcess() : fifo_(kFifoSlots), controller_(new ServerController)
{
    // The host's environment may keep the stream to one interface (a show network); otherwise
    // every interface listens.
    if (const char* wanted = std::getenv("ZENTILVST_LISTEN_ADDRESS"); wanted && *wanted)
    {
        in_addr a{};
        if (inet_pton(AF_INET, wanted, &a) == 1)
            ZentilListenAddress::Set(ntohl(a.s_addr));
        else
            ZentilStreamLog(
                "ZENTILVST_LISTEN_ADDRESS is not an IPv4 address: listening on every interface\n");
    }
    char name[255];
    ZentilVSTGetHostName(name, sizeof name);
    controller_->init(name, false);
    running_ = true;
}

NetworkProcess::~NetworkProcess()
{
    StopNetworkCommunicationThread();
    controller_->close();
    delete controller_;
    while (Message* m = fifo_.PopMessage())
        delete m;
}

bool NetworkProcess::StartNetworkCommunicationThread()
{
    running_ = true;
    thread_ = std::thread([this] { networkIdle(); });
    return true;
}

// Can be called twice, as the plug-in's destructor and this class's do, because joinable() is
// false after the join. It must not run on the network thread, which would wait for itself.
void NetworkProcess::StopNetworkCommunicationThread()
{
    running_ = false;
    if (thread_.joinable())
        thread_.join();
}

void NetworkProcess::notify(int type, int value)
{
    // The event lives on the stack, so observers may use it only during the call.
    NetworkProcessEvent event(type, value);
    NotifyObservers(&event);
}

void NetworkProcess::notifMidiGUI()
{
    notify(NetworkProcessEvent::kMidiActivity, 0);
    midiLit_ = true;
    midiCountdown_ = kMidiLampCycles;
}

void NetworkProcess::notifMidiStopGUI()
{
    notify(NetworkProcessEvent::kMidiIdle, 0);
    midiLit_ = false;
}

void NetworkProcess::networkIdle()
{
    int cycle = 0;
    while (running_)
    {
        // The lamp goes out 40 passes after the last MIDI message, about 80 ms or more with the 2
        // ms sleep. Testing midiLit_ first keeps the unsigned counter from wrapping below 0 while
        // the lamp is dark.
        if (midiLit_ && --midiCountdown_ == 0)
            notifMidiStopGUI();
        if (controller_->idle())
            controller_->processMessage(timeStamp_);
        // 500 passes only count and the next one announces, a little over a second at 2 ms each.
        if (cycle < discoveryPeriod_)
            ++cycle;
        else
        {
            controller_->sendDiscoveryMessage();
            int connections = controller_->getNbActiveConnections();
            if (connections != connections_)
            {
                connections_ = connections;
                notify(NetworkProcessEvent::kConnections, connections);
            }
            cycle = 0;
        }
        while (Message* m = fifo_.PopMessage())
        {
            StreamMessage* message = static_cast<StreamMessage*>(m);
            if (message->type == StreamMessage::kMidi)
            {
                MidiMessage* midi = static_cast<MidiMessage*>(message);
                controller_->sendMIDI(timeStamp_, midi->value, midi->length, midi->data);
                notifMidiGUI();
            }
            else if (message->type == StreamMessage::kAudio)
            {
                AudioMessage* a = static_cast<AudioMessage*>(message);
                controller_->sendAudio(timeStamp_, a->value1, a->value2, a->frames,
                                       static_cast<int>(a->sampleRate), a->channels, a->bitsPerSample,
                                       a->length, a->data);
            }
            delete message;
        }
        std::this_thread::sleep_until(std::chrono::system_clock::now() + std::chrono::milliseconds(2));
    }
}
