/*
 * Starts a SysThread on a toolkit thread and reports whether it started.
 */
#pragma once

#include "System/SysThreadExecuter.h"

class WXWSysThreadExecuter : public SysThreadExecuter
{
public:
    bool BeginThread(SysThread& thread) override;
};
