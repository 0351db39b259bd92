/*
 * Gives the new thread its SysThread's name and then runs that object's body. The SysThread is
 * held by reference, so it must outlive the run.
 */
#include "SystemAdapters/WXW/WXSysThread.h"

#include <cstring>
#include <pthread.h>

#include "System/SysThread.h"

WXSysThread::WXSysThread(SysThread& thread) : wxThread(wxTHREAD_DETACHED), thread_(thread) {}

wxThread::ExitCode WXSysThread::Entry()
{
    if (const char* name = thread_.GetThreadName())
    {
        // The platform limits thread names to 15 bytes.
        char shortName[16];
        std::strncpy(shortName, name, sizeof shortName - 1);
        // strncpy writes no terminator when the name has 15 bytes or more.
        shortName[sizeof shortName - 1] = '\0';
        pthread_setname_np(pthread_self(), shortName);
    }
    thread_.startExecution();
    return nullptr;
}
