/*
 * Tells the milliseconds since its first call, from the toolkit's clock.
 */
#pragma once

#include "System/SysTime.h"

class WXWSysTime : public SysTime
{
public:
    int GetMilliSecs() override;
};
