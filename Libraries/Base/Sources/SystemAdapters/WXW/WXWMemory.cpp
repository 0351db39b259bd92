/*
 * Backs the Memory service with malloc and free; a negative size, which the cast would turn into a
 * huge one, gives null.
 */
#include "SystemAdapters/WXW/WXWMemory.h"

#include <cstdlib>

void* WXWMemory::Malloc(int size)
{
    return size < 0 ? nullptr : std::malloc(static_cast<std::size_t>(size));
}

void WXWMemory::Free(void* block)
{
    std::free(block);
}
