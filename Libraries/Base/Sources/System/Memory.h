/*
 * An installable allocator interface that pairs Malloc with Free.
 */
#pragma once

#include "Framework/T_Installable.h"

class Memory : public T_Installable<Memory>
{
public:
    virtual void* Malloc(int size) = 0;
    virtual void Free(void* block) = 0;
};
