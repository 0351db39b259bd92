#pragma once

#include "Framework/T_Installable.h"

class SysTime : public T_Installable<SysTime>
{
public:
    // Milliseconds since the first call in the process, wrapping in 32 bits.
    virtual int GetMilliSecs() = 0;
};
