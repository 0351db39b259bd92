#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A narrow MIDI interface: a client sees the sources and destinations present when it is made,
// opens input ports whose read callback runs on the layer's own thread, and sends packets through
// output ports. Backends: the ALSA sequencer, and an in-process virtual backend (VirtualMidi.h).
namespace PlatformMidi
{
// Endpoints and the objects around them are named by a process-wide unique id.
using UniqueId = std::int32_t;
using Endpoint = UniqueId;

enum class ObjectType
{
    Other,
    Device,
    Entity,
    Source,
    Destination,
    ExternalDevice,
    ExternalSource,
    ExternalDestination,
};

// What naming an endpoint needs: its own name, its entity and device, and the unique ids of the
// external equipment it is connected to.
struct ObjectInfo
{
    ObjectType type = ObjectType::Other;
    std::string name;
    bool hasEntity = false;
    std::string entityName;
    bool hasDevice = false;
    std::string deviceName;
    int deviceEntityCount = 0;
    std::vector<UniqueId> connectionUniqueIds;
};

struct Packet
{
    std::uint64_t timeStamp = 0; // 0: now
    std::uint16_t length = 0;
    const std::uint8_t* data = nullptr;
};

struct PacketList
{
    const Packet* packets = nullptr;
    std::uint32_t numPackets = 0;
};

// Runs on the layer's thread; the packet list is valid only during the call.
using ReadProc = void (*)(const PacketList& list, void* readProcRefCon, void* srcConnRefCon);

class InputPort
{
public:
    virtual ~InputPort() = default; // disposes of the port: no callback runs after it returns
    virtual bool ConnectSource(Endpoint source, void* connRefCon) = 0;
    virtual bool DisconnectSource(Endpoint source) = 0;
};

class OutputPort
{
public:
    virtual ~OutputPort() = default;
    virtual bool Send(Endpoint destination, const PacketList& list) = 0;
};

class Client
{
public:
    virtual ~Client() = default;
    // The endpoints the backend listed when the client was made; 0 for an index out of range.
    int GetNumberOfSources() const { return static_cast<int>(sources_.size()); }
    Endpoint GetSource(int index) const { return Listed(sources_, index); }
    int GetNumberOfDestinations() const { return static_cast<int>(destinations_.size()); }
    Endpoint GetDestination(int index) const { return Listed(destinations_, index); }
    // Any object of the backend by its unique id (endpoints, external devices and their endpoints).
    virtual bool FindObjectByUniqueId(UniqueId id, ObjectInfo& info) const = 0;
    virtual std::unique_ptr<InputPort> CreateInputPort(const std::string& name, ReadProc proc,
                                                       void* refCon) = 0;
    virtual std::unique_ptr<OutputPort> CreateOutputPort(const std::string& name) = 0;

protected:
    // Filled by the backend when it makes the client.
    std::vector<Endpoint> sources_;
    std::vector<Endpoint> destinations_;

private:
    static Endpoint Listed(const std::vector<Endpoint>& endpoints, int index)
    {
        return index >= 0 && index < static_cast<int>(endpoints.size())
                   ? endpoints[static_cast<size_t>(index)]
                   : 0;
    }
};

enum class Backend
{
    Default, // the process default: ALSA unless SetDefaultBackend or MRV_MIDI_BACKEND=virtual says otherwise
    Alsa,
    Virtual,
};

void SetDefaultBackend(Backend backend);
Backend GetDefaultBackend();

// Null when the backend cannot make a client (for ALSA: no sequencer); that is logged once.
std::unique_ptr<Client> CreateClient(const std::string& name, Backend backend = Backend::Default);

// Diagnostics of the layer; the default handler writes to standard error.
using LogHandler = void (*)(const std::string& line);
void SetLogHandler(LogHandler handler);
void Log(const std::string& line);
} // namespace PlatformMidi
