#pragma once

#include <cstddef>
#include <cstdint>

// Debugging aid: lists the heap's allocated blocks into a table and later marks which of them still
// exist, so that the entries left flagged are the blocks freed or allocated in between. The table is
// the caller's (capacity from evaluateNumberOfBlocks). Not thread-safe; used by hand while debugging.
class LeakTester
{
public:
    struct Entry
    {
        const void* address;
        size_t size;
        int flag;
    };

    LeakTester(Entry* table, int32_t capacity) : table_(table), capacity_(capacity) {}

    // The table capacity to allocate before listMemory: the allocator's chunk count x 1.5.
    static int evaluateNumberOfBlocks();

    // Both return the number of heap zones visited, or the platform's error code when the heap
    // cannot be walked.
    int listMemory();
    int testMemory();

    int32_t GetUsed() const { return used_; }

private:
    Entry* table_;
    int32_t capacity_;
    int32_t used_ = 0;
};
