#pragma once

#include <string>

// A group of effects (or transitions) as the browsers show them.
class EffectCategory
{
public:
    explicit EffectCategory(const wchar_t* name) : name_(name ? name : L"") {}
    virtual ~EffectCategory() = default;

    const wchar_t* GetName() const { return name_.c_str(); }

private:
    std::wstring name_;
};
