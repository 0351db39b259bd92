#include "SystemAdapters/OSX/LeakTester.h"

#include <malloc.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The C library offers no walk over the blocks in use, only per-arena statistics (malloc_info):
// each arena is listed as one block, at an address made of its number, of its bytes in use
// (current system bytes less the free chunks), and the memory-mapped chunks as one more block
// after the arenas. A block whose size changed between the listings shows as freed and allocated.

namespace
{
// Calls visit(zone, bytes in use) for each arena and then for the mapped chunks; the number of
// zones, or an errno value when the statistics cannot be read.
template <class Visit> int visitZones(Visit visit)
{
    static char text[1 << 16];
    std::memset(text, 0, sizeof(text));
    FILE* out = fmemopen(text, sizeof(text) - 1, "w");
    if (!out)
        return errno ? errno : EIO;
    const int failed = malloc_info(0, out);
    std::fclose(out);
    if (failed != 0)
        return errno ? errno : EIO;
    int zones = 0;
    for (const char* heap = std::strstr(text, "<heap nr="); heap; heap = std::strstr(heap + 1, "<heap nr="))
    {
        const char* end = std::strstr(heap, "</heap>");
        if (!end)
            break;
        auto sizeOf = [&](const char* tag) -> long long
        {
            const char* at = std::strstr(heap, tag);
            if (!at || at > end)
                return 0;
            const char* size = std::strstr(at, "size=\"");
            return size && size < end ? std::atoll(size + 6) : 0;
        };
        const long long used = sizeOf("<system type=\"current\"") - sizeOf("<total type=\"fast\"") -
                               sizeOf("<total type=\"rest\"");
        visit(std::atoi(heap + 10), used > 0 ? static_cast<size_t>(used) : 0);
        ++zones;
    }
    const struct mallinfo2 info = mallinfo2();
    visit(zones, info.hblkhd);
    return zones + 1;
}

const void* zoneAddress(int zone)
{
    return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(zone) + 1);
}
} // namespace

int LeakTester::evaluateNumberOfBlocks()
{
    // Two listings of every arena and the mapped chunks, with room to spare.
    int zones = 0;
    visitZones([&](int, size_t) { ++zones; });
    return (zones * 2 + 2) * 15 / 10;
}

int LeakTester::listMemory()
{
    if (!table_)
        return 0;
    return visitZones(
        [&](int zone, size_t bytes)
        {
            if (used_ < capacity_)
                table_[used_++] = {zoneAddress(zone), bytes, 1};
        });
}

int LeakTester::testMemory()
{
    if (!table_)
        return 0;
    const int listed = used_;
    return visitZones(
        [&](int zone, size_t bytes)
        {
            for (int i = 0; i < listed; ++i)
                if (table_[i].flag == 1 && table_[i].address == zoneAddress(zone) && table_[i].size == bytes)
                {
                    table_[i].flag = 0; // still there, unchanged
                    return;
                }
            if (used_ < capacity_)
                table_[used_++] = {zoneAddress(zone), bytes, 1};
        });
}
