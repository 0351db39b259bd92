#pragma once

#include "Framework/T_Installable.h"

class SysThread;

class SysThreadExecuter : public T_Installable<SysThreadExecuter>
{
public:
    // Runs thread.startExecution() on a new detached thread; false when none could be created.
    virtual bool BeginThread(SysThread& thread) = 0;
};
