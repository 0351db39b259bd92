/*
 * Declares the Memory service that runs on the C library's heap.
 */
#pragma once

#include "System/Memory.h"

class WXWMemory : public Memory
{
public:
    void* Malloc(int size) override;
    void Free(void* block) override;
};
