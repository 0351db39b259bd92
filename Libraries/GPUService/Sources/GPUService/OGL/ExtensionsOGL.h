#pragma once

#include <string>

namespace GPU
{

// The OpenGL extension list of the current context.
class ExtensionsOGL
{
public:
    // With `indexed` the names are queried one by one, else the whole extension string is read.
    explicit ExtensionsOGL(bool indexed);
    // A list given directly (tests, or a context that is not current).
    ExtensionsOGL(const std::wstring& list, const std::wstring& second);

    // True when `name` is one of the listed names (a whole, blank-separated name); false for an
    // empty name.
    bool IsExtensionAvailable(const std::wstring& name) const;
    const std::wstring& GetList() const { return list_; }

private:
    static bool HasName(const std::wstring& list, const std::wstring& name);
    std::wstring list_;
    std::wstring second_;
};

} // namespace GPU
