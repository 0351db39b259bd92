#include "Framework/EngineThread.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

namespace
{
// One marked thread: a default id while none is marked. Written by the marked thread at its start
// and end, read by any thread.
class MarkedThread
{
public:
    void Enter() { id_.store(std::this_thread::get_id()); }
    void Leave()
    {
        std::thread::id self = std::this_thread::get_id();
        id_.compare_exchange_strong(self, std::thread::id());
    }
    bool MayRun() const
    {
        const std::thread::id marked = id_.load();
        return marked == std::thread::id() || marked == std::this_thread::get_id();
    }

private:
    std::atomic<std::thread::id> id_{std::thread::id()};
};

MarkedThread g_engine;
MarkedThread g_ui;
} // namespace

namespace EngineThread
{
void Enter()
{
    g_engine.Enter();
}

void Leave()
{
    g_engine.Leave();
}

bool MayRunEngineCode()
{
    return g_engine.MayRun();
}
} // namespace EngineThread

namespace UIThread
{
void Enter()
{
    g_ui.Enter();
}

void Leave()
{
    g_ui.Leave();
}

bool MayRunUICode()
{
    return g_ui.MayRun();
}
} // namespace UIThread

namespace ThreadCheck
{
void Fail(const char* rule, const char* file, int line, const char* function)
{
    std::fprintf(stderr, "thread check failed: %s: %s called at %s:%d on thread %zu\n", rule, function, file,
                 line, std::hash<std::thread::id>()(std::this_thread::get_id()));
    std::fflush(stderr);
    std::abort();
}
} // namespace ThreadCheck
