#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

// Gives the memory that the C library's heaps hold free back to the system. Blocks freed by a
// thread stay in that thread's heap (one per thread that allocated, some fifty in a running
// program) until the same heap serves a new block of their size: a source worker that ends with
// its decoder leaves its pictures' and tables' pages resident, and with a movie swap every few
// seconds the program's resident size creeps up for hours. A trim hands those free pages back.
// It walks every heap under the heap's own lock, a few milliseconds in all, so it runs on a
// thread of its own ("memory trim"), never on the engine's or the UI's. Request() may be called
// from any thread and never waits: the trim runs once requests have paused for the settle time,
// so a burst (eight layers swapping at once) costs one trim.
class MemoryTrimmer
{
public:
    using Trim = std::function<void()>;

    // The trim defaults to the C library's malloc_trim(0).
    explicit MemoryTrimmer(std::chrono::milliseconds settle = std::chrono::milliseconds(500), Trim trim = {});
    ~MemoryTrimmer();
    MemoryTrimmer(const MemoryTrimmer&) = delete;
    MemoryTrimmer& operator=(const MemoryTrimmer&) = delete;

    void Request();
    std::uint64_t Requests() const;
    std::uint64_t Trims() const;

    // The program's trimmer, started on the first use and kept to the end of the process (a
    // thread that ends a source may still ask while the process exits).
    static MemoryTrimmer& Process();

private:
    void run();

    const std::chrono::milliseconds settle_;
    const Trim trim_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    // Guarded by mutex_.
    std::uint64_t requests_ = 0;
    std::uint64_t trims_ = 0;
    std::uint64_t trimmedUpTo_ = 0;
    bool quit_ = false;
    std::thread thread_;
};
