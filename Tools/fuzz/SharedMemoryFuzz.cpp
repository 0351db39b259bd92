// The shared-memory client's checks of a segment: the mapping program's side makes a sound segment
// (canvas, zones), the input then overwrites what a peer controls (the connection flags, the
// update and canvas records, the zone vector's own words and its records), and Morvane's client
// connects and polls it. Input layout: 4 flag bytes, 12 update bytes, 16 canvas bytes, one mode
// byte (bit 0: the zone vector's words follow), then zone records of 1060 bytes.
#include "FuzzSupport.h"

#include "Application/InterProcess/IPCManager.h"
#include "Application/InterProcess/TQSharedMemoryServer.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

namespace
{
const std::string& SegmentName()
{
    static const std::string name = "fuzz_shm_" + std::to_string(getpid());
    return name;
}

struct Input
{
    const uint8_t* data;
    size_t size, at = 0;
    // The next n bytes into `out`; zeros past the end of the input.
    void Take(void* out, size_t n)
    {
        const size_t have = at < size ? std::min(n, size - at) : 0;
        std::memset(out, 0, n);
        if (have)
            std::memcpy(out, data + at, have);
        at += n;
    }
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Folder();
    // The server leaves its lock file for the next server of the name; the harness's name is its own.
    std::atexit(
        []
        {
            std::error_code ignored;
            std::filesystem::remove("/dev/shm/" + SegmentName(), ignored);
            std::filesystem::remove("/dev/shm/" + SegmentName() + ".lock", ignored);
        });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& name = SegmentName();
    auto server = TQSharedMemoryServer::Create(name);
    if (!server)
        std::abort();
    const int32_t geometry[8] = {1920, 1080, 0, 0, 0, 0, 960, 1080};
    server->SetCanvas(1920, 1080, true);
    server->SetZones({TQSharedMemoryServer::MakeZone(5, L"Left", geometry)});
    server->Post(TQ_IPC_DATA::UT_RenderZoneList);

    Input in{data, size};
    std::vector<TQ_IPC_DATA::SharedRenderZoneInfo> zones;
    uint8_t mode = 0;
    if (server->Lock(1000))
    {
        in.Take(&server->GetConnectionInfo(), 4);
        in.Take(&server->GetUpdate(), sizeof(TQ_IPC_DATA::Update));
        in.Take(&server->GetCanvasInfo(), sizeof(TQ_IPC_DATA::CanvasInfo));
        in.Take(&mode, 1);
        server->Unlock();
    }
    // Records past the readers' zone limit, so that the count check is in reach.
    while (in.at < size && zones.size() < 300)
    {
        zones.emplace_back();
        in.Take(&zones.back(), sizeof zones.back());
    }
    if (!zones.empty())
        server->SetZones(zones);
    if ((mode & 1) && server->Lock(1000))
    {
        uint8_t words[sizeof(TQ_IPC_DATA::ZoneVector)];
        in.at = 33;
        in.Take(words, sizeof words);
        std::memcpy(static_cast<void*>(&server->GetZoneVector()), words, sizeof words);
        server->Unlock();
    }

    IPCManager client;
    client.segmentName = name;
    client.Init(true);
    double now = 0;
    for (int tick = 0; tick < 4; ++tick, now += 1)
        client.MasterTrigger(now);
    client.Enable(false);
    // The server's own write path must survive whatever the client saw; a vector it cannot trust
    // is made new first, as the mapping program does.
    if (!server->ZoneVectorIsSound())
        server->ResetZoneVector();
    server.reset();
    return 0;
}
