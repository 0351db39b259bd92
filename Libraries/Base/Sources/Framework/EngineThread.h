#pragma once

#include <cassert>

// Which thread is the engine thread. The engine's driver marks its thread for as long as the
// engine runs on it (EngineThread::Scope at the top of the thread body); the classes the
// threading contract (docs/threads.md) keeps to the engine thread check their calls with
// MRV_ASSERT_ENGINE_THREAD() in debug builds: while an engine thread is marked, no other thread
// may call them. With no engine thread marked (set-up before the start, the end after the stop,
// tests that drive a class directly) any thread may.
//
// Thread: any.
namespace EngineThread
{
// Marks the calling thread as the engine thread, until Leave on the same thread.
void Enter();
void Leave();
// True on the marked engine thread, and on any thread while none is marked.
bool MayRunEngineCode();

class Scope
{
public:
    Scope() { Enter(); }
    ~Scope() { Leave(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};
} // namespace EngineThread

#ifdef NDEBUG
#define MRV_ASSERT_ENGINE_THREAD() ((void)0)
#else
#define MRV_ASSERT_ENGINE_THREAD() assert(EngineThread::MayRunEngineCode() && "engine thread only")
#endif
