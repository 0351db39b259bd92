#include "System/SysThread.h"

#include <exception>

#include "Framework/Breakpad.h"
#include "Framework/Trace.h"
#include "System/SysThreadExecuter.h"

bool SysThread::Start()
{
    // The flags are cleared here, before the thread exists, so that a stop requested right after
    // Start() is not lost when the new thread begins running later.
    terminationRequested_.exchange(false);
    finished_.exchange(false);
    SysThreadExecuter* executer = SysThreadExecuter::Instance();
    if (!executer)
        return false;
    return executer->BeginThread(*this);
}

bool SysThread::startExecution()
{
    finished_.exchange(false);
    bool result = false;
    if (!Breakpad::Guard(__FILE_NAME__, __LINE__, [&] { result = Execute(); }))
        result = false;
    finished_.exchange(true);
    return result;
}
