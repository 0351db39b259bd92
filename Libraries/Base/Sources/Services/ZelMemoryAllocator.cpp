/*
 * Over-allocates with malloc, returns an aligned address inside the allocation and stores its
 * distance from the start in the four bytes before it, which AlignedFree reads back to find what
 * to free.
 */
#include "Services/ZelMemoryAllocator.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace ZelMemoryAllocator
{
void* AlignedMalloc(std::size_t size, std::size_t alignment)
{
    auto* allocation = static_cast<unsigned char*>(std::malloc(size + alignment + 4));
    if (!allocation)
        return nullptr;
    std::uintptr_t p = reinterpret_cast<std::uintptr_t>(allocation) + 4;
    // With the allocation at 0x1000 and alignment 16, p is 0x1004, the block 0x1010 and the
    // distance 16.
    std::uintptr_t result = p + (alignment - (p & (alignment - 1)));
    std::uint32_t distance =
        static_cast<std::uint32_t>(result - reinterpret_cast<std::uintptr_t>(allocation));
    std::memcpy(reinterpret_cast<unsigned char*>(result) - 4, &distance, 4);
    return reinterpret_cast<void*>(result);
}

void AlignedFree(void* block)
{
    if (!block)
        return;
    std::uint32_t distance;
    std::memcpy(&distance, static_cast<unsigned char*>(block) - 4, 4);
    std::free(static_cast<unsigned char*>(block) - distance);
}
} // namespace ZelMemoryAllocator
