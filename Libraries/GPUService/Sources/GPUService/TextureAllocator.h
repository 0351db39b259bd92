#pragma once

#include <string>

namespace GPU
{

// Mixed into objects that take render targets from the pool; it names them for diagnostics.
class TextureAllocator
{
public:
    explicit TextureAllocator(const std::wstring& name) : name_(name) {}
    virtual ~TextureAllocator() = default;

    const std::wstring& GetName() const { return name_; }

private:
    std::wstring name_;
};

} // namespace GPU
