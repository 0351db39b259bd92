#include "SystemAdapters/WXW/WXWSysThreadExecuter.h"

#include "Framework/Trace.h"
#include "SystemAdapters/WXW/WXSysThread.h"

bool WXWSysThreadExecuter::BeginThread(SysThread& thread)
{
    auto* worker = new WXSysThread(thread);
    if (worker->Create() != wxTHREAD_NO_ERROR || worker->Run() != wxTHREAD_NO_ERROR)
    {
        // A detached thread that never ran is not deleted by the toolkit.
        delete worker;
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Could not start a thread");
        return false;
    }
    return true;
}
