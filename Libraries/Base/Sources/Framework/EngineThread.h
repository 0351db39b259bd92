#pragma once

// Which thread is the engine thread, and which the UI thread. The engine's driver marks its thread
// for as long as the engine runs on it (EngineThread::Scope at the top of the thread body), the
// program marks the thread of its main loop (UIThread, from the start of the application to its
// end). The classes the threading contract (docs/threads.md) keeps to one of them check their calls
// with MRV_ASSERT_ENGINE_THREAD() or MRV_ASSERT_UI_THREAD() when the build has thread checks
// (MRV_THREAD_CHECKS, a configure option independent of NDEBUG): while the thread is marked, a call
// from any other thread prints where it came from and aborts. With no thread marked (set-up before
// the start, the end after the stop, tests and tools that drive a class directly) any thread may.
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

namespace UIThread
{
// Marks the calling thread as the UI thread, until Leave on the same thread.
void Enter();
void Leave();
// True on the marked UI thread, and on any thread while none is marked.
bool MayRunUICode();
} // namespace UIThread

namespace ThreadCheck
{
// Prints the failed check with its place and the calling thread, then aborts.
[[noreturn]] void Fail(const char* rule, const char* file, int line, const char* function);
} // namespace ThreadCheck

#if defined(MRV_THREAD_CHECKS) && MRV_THREAD_CHECKS
#define MRV_ASSERT_ENGINE_THREAD()                                                                           \
    (EngineThread::MayRunEngineCode()                                                                        \
         ? (void)0                                                                                           \
         : ThreadCheck::Fail("engine thread only", __FILE__, __LINE__, __func__))
#define MRV_ASSERT_UI_THREAD()                                                                               \
    (UIThread::MayRunUICode() ? (void)0 : ThreadCheck::Fail("UI thread only", __FILE__, __LINE__, __func__))
#else
#define MRV_ASSERT_ENGINE_THREAD() ((void)0)
#define MRV_ASSERT_UI_THREAD() ((void)0)
#endif
