/*
 * Simulates MIDI equipment inside the process. One registry holds the objects, the connections and
 * a queue: fed packets are queued, and a single delivery thread passes them to the connected input
 * ports, while packets sent to a destination are stored until they are taken. A file can also act
 * as a source, read by a thread of its own. Where both are needed, the callback mutex is locked
 * before the object mutex; the queue mutex is not held together with either.
 */
#include "Midi/VirtualMidi.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

namespace PlatformMidi
{
namespace
{
class VirtualInputPort;

struct Object
{
    ObjectInfo info;
    // Copies of what Send wrote to this destination, oldest first, until TakeReceived empties it.
    std::vector<VirtualMidi::Bytes> received;
};

// One source can feed several ports, each with its own connRefCon. The port is not owned; its
// destructor removes its entries.
struct Connection
{
    VirtualInputPort* port;
    UniqueId source;
    void* connRefCon;
};

// The packets of one Feed call stay together and reach the callback as one list.
struct Delivery
{
    UniqueId source;
    std::vector<VirtualMidi::Bytes> packets;
};

// Process-wide state of the virtual backend.
class Registry
{
public:
    static Registry& Get()
    {
        static Registry registry;
        return registry;
    }

    ~Registry()
    {
        {
            // Setting the flag under the lock keeps the thread from missing it between its test
            // and its sleep. Deliveries still queued are dropped.
            std::lock_guard<std::mutex> lock(queueMutex);
            stopping = true;
        }
        queueCv.notify_all();
        if (thread.joinable())
            thread.join();
    }

    std::mutex objectMutex; // guards objects, connections, nextId
    std::map<UniqueId, Object> objects;
    std::vector<Connection> connections;
    // Ids count up and are not reused, even after Reset. So 0, which a client returns for an index
    // out of range, names no object.
    UniqueId nextId = 0x10000;

    // Held by the delivery thread while callbacks run, so closing a port waits for them.
    std::recursive_mutex callbackMutex;

    std::mutex queueMutex; // guards queue, busy, stopping, thread start
    std::condition_variable queueCv;
    std::deque<Delivery> queue;
    // True from taking a delivery until its callbacks have returned; without it Flush would see an
    // empty queue while callbacks still run.
    bool busy = false;
    bool stopping = false;
    std::thread thread;

    void Enqueue(Delivery d)
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        queue.push_back(std::move(d));
        // The thread starts with the first delivery; the lock keeps two callers from both starting
        // one.
        if (!thread.joinable())
            thread = std::thread([this] { Run(); });
        queueCv.notify_all();
    }

    // Must not be called from a read callback: busy stays true until that callback returns, so the
    // wait would not end.
    void Flush()
    {
        std::unique_lock<std::mutex> lock(queueMutex);
        queueCv.wait(lock, [this] { return queue.empty() && !busy; });
    }

private:
    void Run();
};

class VirtualInputPort : public InputPort
{
public:
    VirtualInputPort(ReadProc proc, void* refCon) : proc_(proc), refCon_(refCon) {}

    ~VirtualInputPort() override
    {
        Registry& r = Registry::Get();
        // Waits for running callbacks. The order, callback mutex before object mutex, matches Run;
        // the reverse could deadlock with it.
        std::lock_guard<std::recursive_mutex> cb(r.callbackMutex);
        std::lock_guard<std::mutex> lock(r.objectMutex);
        auto& c = r.connections;
        c.erase(std::remove_if(c.begin(), c.end(), [this](const Connection& x) { return x.port == this; }),
                c.end());
    }

    bool ConnectSource(Endpoint source, void* connRefCon) override
    {
        Registry& r = Registry::Get();
        std::lock_guard<std::mutex> lock(r.objectMutex);
        auto it = r.objects.find(source);
        if (it == r.objects.end() || it->second.info.type != ObjectType::Source)
            return false;
        // Connecting the same source again only replaces the connRefCon; a second entry would
        // deliver each packet twice.
        for (Connection& c : r.connections)
            if (c.port == this && c.source == source)
            {
                c.connRefCon = connRefCon;
                return true;
            }
        r.connections.push_back({this, source, connRefCon});
        return true;
    }

    bool DisconnectSource(Endpoint source) override
    {
        Registry& r = Registry::Get();
        // Once this returns to a thread other than the delivery thread, no callback for the
        // connection is still running.
        std::lock_guard<std::recursive_mutex> cb(r.callbackMutex);
        std::lock_guard<std::mutex> lock(r.objectMutex);
        auto& c = r.connections;
        auto end = std::remove_if(c.begin(), c.end(),
                                  [&](const Connection& x) { return x.port == this && x.source == source; });
        // Worked out before the erase, which invalidates the iterator.
        bool found = end != c.end();
        c.erase(end, c.end());
        return found;
    }

    void Deliver(const PacketList& list, void* connRefCon) { proc_(list, refCon_, connRefCon); }

private:
    ReadProc proc_;
    void* refCon_;
};

void Registry::Run()
{
    for (;;)
    {
        Delivery d;
        {
            std::unique_lock<std::mutex> lock(queueMutex);
            queueCv.wait(lock, [this] { return stopping || !queue.empty(); });
            if (stopping)
                return;
            d = std::move(queue.front());
            queue.pop_front();
            // Set under the same lock as the pop, so Flush cannot catch an empty queue with busy
            // still false.
            busy = true;
        }
        std::vector<Packet> packets;
        packets.reserve(d.packets.size());
        for (const auto& p : d.packets)
        {
            Packet pk;
            // The length field has 16 bits: a packet of 70000 bytes is delivered as its first
            // 65535.
            pk.length = static_cast<std::uint16_t>(std::min<size_t>(p.size(), 0xFFFF));
            // Points into d, which lasts for this turn of the loop only, so callbacks must copy
            // what they keep.
            pk.data = p.data();
            packets.push_back(pk);
        }
        PacketList list{packets.data(), static_cast<std::uint32_t>(packets.size())};
        {
            // Held across copying the targets and calling them, so another thread cannot destroy a
            // port in between.
            std::lock_guard<std::recursive_mutex> cb(callbackMutex);
            std::vector<Connection> targets;
            {
                // Released before the callbacks run, because they may connect sources or send, and
                // both lock this non-recursive mutex.
                std::lock_guard<std::mutex> lock(objectMutex);
                for (const Connection& c : connections)
                    if (c.source == d.source)
                        targets.push_back(c);
            }
            for (const Connection& c : targets)
                c.port->Deliver(list, c.connRefCon);
        }
        {
            // The queue may now be empty with nothing in progress, which is what Flush waits for.
            std::lock_guard<std::mutex> lock(queueMutex);
            busy = false;
        }
        queueCv.notify_all();
    }
}

class VirtualOutputPort : public OutputPort
{
public:
    // Nothing is passed on to a callback: the bytes are copied into the destination's store,
    // without time stamps. An id that is unknown or not a destination gives false.
    bool Send(Endpoint destination, const PacketList& list) override
    {
        Registry& r = Registry::Get();
        std::lock_guard<std::mutex> lock(r.objectMutex);
        auto it = r.objects.find(destination);
        if (it == r.objects.end() || it->second.info.type != ObjectType::Destination)
            return false;
        for (std::uint32_t i = 0; i < list.numPackets; ++i)
        {
            const Packet& p = list.packets[i];
            it->second.received.emplace_back(p.data, p.data + p.length);
        }
        return true;
    }
};

class VirtualClient : public Client
{
public:
    VirtualClient()
    {
        Registry& r = Registry::Get();
        std::lock_guard<std::mutex> lock(r.objectMutex);
        // In order of creation: the ids grow.
        for (const auto& [id, obj] : r.objects)
        {
            // Objects of other types go in neither list but can still be found by id.
            if (obj.info.type == ObjectType::Source)
                sources_.push_back(id);
            else if (obj.info.type == ObjectType::Destination)
                destinations_.push_back(id);
        }
    }

    bool FindObjectByUniqueId(UniqueId id, ObjectInfo& info) const override
    {
        Registry& r = Registry::Get();
        std::lock_guard<std::mutex> lock(r.objectMutex);
        // Looks in the live registry, so an id this client listed earlier gives false once its
        // object is removed.
        auto it = r.objects.find(id);
        if (it == r.objects.end())
            return false;
        info = it->second.info;
        return true;
    }

    std::unique_ptr<InputPort> CreateInputPort(const std::string&, ReadProc proc, void* refCon) override
    {
        // Refused here because Deliver calls the procedure without a test.
        if (!proc)
            return nullptr;
        return std::make_unique<VirtualInputPort>(proc, refCon);
    }

    std::unique_ptr<OutputPort> CreateOutputPort(const std::string&) override
    {
        return std::make_unique<VirtualOutputPort>();
    }

private:
};

UniqueId AddWithType(const std::string& name, ObjectType type)
{
    ObjectInfo info;
    info.type = type;
    info.name = name;
    return VirtualMidi::AddObject(info);
}
} // namespace

UniqueId VirtualMidi::CreateSource(const std::string& name)
{
    return AddWithType(name, ObjectType::Source);
}

UniqueId VirtualMidi::CreateDestination(const std::string& name)
{
    return AddWithType(name, ObjectType::Destination);
}

UniqueId VirtualMidi::AddObject(const ObjectInfo& info)
{
    Registry& r = Registry::Get();
    std::lock_guard<std::mutex> lock(r.objectMutex);
    UniqueId id = r.nextId++;
    r.objects[id].info = info;
    return id;
}

void VirtualMidi::SetObjectInfo(UniqueId id, const ObjectInfo& info)
{
    Registry& r = Registry::Get();
    std::lock_guard<std::mutex> lock(r.objectMutex);
    auto it = r.objects.find(id);
    if (it == r.objects.end())
        return;
    // The type given at creation is kept whatever info says, since client lists and connections
    // were built on it. An unknown id is ignored.
    ObjectType type = it->second.info.type;
    it->second.info = info;
    it->second.info.type = type;
}

// Takes the object's connections with it, so deliveries still queued for a removed source find no
// port. Clients made earlier keep the id in their lists.
void VirtualMidi::RemoveObject(UniqueId id)
{
    Registry& r = Registry::Get();
    std::lock_guard<std::recursive_mutex> cb(r.callbackMutex);
    std::lock_guard<std::mutex> lock(r.objectMutex);
    r.objects.erase(id);
    auto& c = r.connections;
    c.erase(std::remove_if(c.begin(), c.end(), [id](const Connection& x) { return x.source == id; }),
            c.end());
}

void VirtualMidi::Reset()
{
    Registry& r = Registry::Get();
    // Must come before the callback mutex is taken: the delivery thread needs that mutex to
    // finish, so waiting while holding it would deadlock.
    r.Flush();
    std::lock_guard<std::recursive_mutex> cb(r.callbackMutex);
    std::lock_guard<std::mutex> lock(r.objectMutex);
    r.objects.clear();
    r.connections.clear();
}

// Returns before the packets are delivered; Flush waits for that. The source is not checked, and
// one without connections reaches nobody.
void VirtualMidi::Feed(UniqueId source, const std::vector<Bytes>& packets)
{
    Registry::Get().Enqueue({source, packets});
}

void VirtualMidi::Flush()
{
    Registry::Get().Flush();
}

std::vector<VirtualMidi::Bytes> VirtualMidi::TakeReceived(UniqueId destination)
{
    Registry& r = Registry::Get();
    std::lock_guard<std::mutex> lock(r.objectMutex);
    auto it = r.objects.find(destination);
    if (it == r.objects.end())
        return {};
    std::vector<Bytes> out;
    // The swap leaves the store empty, so each packet is handed out once.
    out.swap(it->second.received);
    return out;
}

std::unique_ptr<Client> VirtualMidi::CreateClient(const std::string&)
{
    return std::make_unique<VirtualClient>();
}

// "90 3C 7F" gives the bytes 144, 60, 127; "100" or "9G" fails. A blank line succeeds and adds
// nothing. Bytes are appended as they are read, so on failure those before the bad word remain.
bool VirtualMidi::ParsePacketLine(const std::string& line, Bytes& bytes)
{
    std::istringstream words(line);
    std::string word;
    while (words >> word)
    {
        char* end = nullptr;
        const unsigned long value = std::strtoul(word.c_str(), &end, 16);
        if (end == word.c_str() || *end != '\0' || value > 0xFF || word.size() > 2)
            return false;
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return true;
}

namespace
{
// Reads what was appended to the file since the last look, on its own thread; stops with the
// process.
class FileFeed
{
public:
    FileFeed(std::string path, UniqueId source) : path_(std::move(path)), source_(source)
    {
        // Started in the constructor body, when the path, source and stop flag the thread reads
        // are already set.
        thread_ = std::thread([this] { Run(); });
    }
    ~FileFeed()
    {
        // Run tests the flag once per round, so the join can take the rest of a round, including
        // its sleep.
        stop_ = true;
        thread_.join();
    }
    UniqueId GetSource() const { return source_; }

private:
    void Run()
    {
        while (!stop_)
        {
            std::ifstream in(path_, std::ios::binary);
            // The file is opened anew each round, so it may appear later; a failed open or seek is
            // simply tried again. Reading resumes at the stored offset, so the file has to grow by
            // appending.
            if (in && in.seekg(read_))
            {
                const std::string chunk((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
                read_ += static_cast<std::streamoff>(chunk.size());
                // A line may arrive in parts: "90 3C" waits here until a later round brings " 7F"
                // and the line end.
                pending_ += chunk;
                for (std::size_t end = pending_.find('\n'); end != std::string::npos;
                     end = pending_.find('\n'))
                {
                    const std::string line = pending_.substr(0, end);
                    pending_.erase(0, end + 1);
                    VirtualMidi::Bytes bytes;
                    // A bad line is logged and skipped, and the lines after it are still read;
                    // blank lines are passed over silently.
                    if (!VirtualMidi::ParsePacketLine(line, bytes))
                        Log("Virtual MIDI feed: not a packet of hexadecimal bytes: " + line);
                    else if (!bytes.empty())
                        VirtualMidi::FeedPacket(source_, bytes);
                }
            }
            // Keeps the loop from spinning; an appended line can wait about this long before it is
            // seen.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    const std::string path_;
    const UniqueId source_;
    std::streamoff read_ = 0; // feed thread only
    std::string pending_;     // feed thread only: the start of a line not yet ended
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
} // namespace

UniqueId VirtualMidi::StartFileFeed(const std::string& path)
{
    // The registry outlives the feed, whose thread feeds it until the feed is destroyed.
    Registry::Get();
    static std::mutex mutex;
    static std::unique_ptr<FileFeed> feed;
    std::lock_guard<std::mutex> lock(mutex);
    // There is one feed per process: the first path is used, and later calls ignore theirs and get
    // the same source id.
    if (!feed)
        feed = std::make_unique<FileFeed>(path, CreateSource("Feed"));
    return feed->GetSource();
}
} // namespace PlatformMidi
