#pragma once

#include <string>

#if __has_include("GPUService/TextureAllocator.h")
#include "GPUService/TextureAllocator.h"
using GraphElementBase = GPU::TextureAllocator;
#else
// Holds the element's name until the GPU service's texture allocator takes that role.
class GraphElementBase
{
public:
    explicit GraphElementBase(const std::wstring& name) : name_(name) {}
    virtual ~GraphElementBase() = default;
    const std::wstring& GetName() const { return name_; }

private:
    std::wstring name_;
};
#endif
