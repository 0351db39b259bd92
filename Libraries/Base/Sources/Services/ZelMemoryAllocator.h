#pragma once

#include <cstddef>

// Aligned blocks for sample buffers: the word before the block holds its distance from the
// allocation.
namespace ZelMemoryAllocator
{
void* AlignedMalloc(std::size_t size, std::size_t alignment); // alignment: a power of two; null on failure
void AlignedFree(void* block);
} // namespace ZelMemoryAllocator
