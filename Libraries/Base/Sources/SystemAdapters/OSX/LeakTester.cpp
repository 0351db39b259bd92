#include "SystemAdapters/OSX/LeakTester.h"

#include <malloc.h>

#include <cerrno>

// The C library offers counts of the heap's chunks but no walk over the blocks in use, so the
// listing reports that the heap cannot be walked and leaves the table as it was.

int LeakTester::evaluateNumberOfBlocks()
{
    const struct mallinfo2 info = mallinfo2();
    const size_t chunks = info.ordblks + info.hblks;
    return static_cast<int>(chunks * 15 / 10);
}

int LeakTester::listMemory()
{
    if (!table_)
        return 0;
    return ENOSYS;
}

int LeakTester::testMemory()
{
    if (!table_)
        return 0;
    return ENOSYS;
}
