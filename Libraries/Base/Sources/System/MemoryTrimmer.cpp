/*
 * Runs the trim on a thread that sleeps until the request count differs from the count last
 * served. Requests and shutdown change state under one mutex, then signal the condition variable.
 */
#include "System/MemoryTrimmer.h"

#include <malloc.h>
#include <pthread.h>

MemoryTrimmer::MemoryTrimmer(std::chrono::milliseconds settle, Trim trim)
    : settle_(settle), trim_(trim ? std::move(trim) : Trim([] { malloc_trim(0); }))
{
    // Started in the body, once the other members that run() reads are initialised.
    thread_ = std::thread(&MemoryTrimmer::run, this);
}

MemoryTrimmer::~MemoryTrimmer()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

MemoryTrimmer& MemoryTrimmer::Process()
{
    // Never deleted, so no static destructor joins the thread at exit.
    static MemoryTrimmer* const trimmer = new MemoryTrimmer();
    return *trimmer;
}

void MemoryTrimmer::Request()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++requests_;
    }
    wake_.notify_all();
}

std::uint64_t MemoryTrimmer::Requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::uint64_t MemoryTrimmer::Trims() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return trims_;
}

void MemoryTrimmer::run()
{
    pthread_setname_np(pthread_self(), "memory trim");
    std::unique_lock<std::mutex> lock(mutex_);
    while (true)
    {
        wake_.wait(lock, [this] { return quit_ || requests_ != trimmedUpTo_; });
        if (quit_)
            return;
        // Settle: a request during the wait starts it again, up to a few settle times after the
        // burst's first one (layers swapping without a pause still get their trims).
        const auto latest = std::chrono::steady_clock::now() + 4 * settle_;
        std::uint64_t seen = requests_;
        while (!quit_ && std::chrono::steady_clock::now() < latest &&
               wake_.wait_for(lock, settle_, [&] { return quit_ || requests_ != seen; }))
            seen = requests_;
        if (quit_)
            return;
        trimmedUpTo_ = seen;
        // Unlocked so that Request() need not wait for the trim. A request made meanwhile raises
        // requests_ above trimmedUpTo_ and brings another pass.
        lock.unlock();
        trim_();
        lock.lock();
        ++trims_;
    }
}
