#include "Framework/EngineThread.h"

#include <atomic>
#include <thread>

namespace EngineThread
{
namespace
{
// The marked thread's id; a default id while none is marked. Written by the engine thread at its
// start and end, read by any thread.
std::atomic<std::thread::id> g_engine{std::thread::id()};
} // namespace

void Enter()
{
    g_engine.store(std::this_thread::get_id());
}

void Leave()
{
    std::thread::id self = std::this_thread::get_id();
    g_engine.compare_exchange_strong(self, std::thread::id());
}

bool MayRunEngineCode()
{
    const std::thread::id engine = g_engine.load();
    return engine == std::thread::id() || engine == std::this_thread::get_id();
}
} // namespace EngineThread
