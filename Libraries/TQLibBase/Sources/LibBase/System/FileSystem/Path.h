#pragma once

#include <string>
#include <vector>

namespace TQ
{

// A wide-character path. A text "alias:rest" is resolved once, at construction, through the
// process-wide alias list; an undefined alias leaves the text unchanged.
class Path
{
public:
    struct Alias
    {
        std::wstring target;
        std::wstring name;
    };

    Path() = default;
    Path(const std::wstring& text);
    Path(const Path& other) = default;
    Path& operator=(const Path& other);

    const std::wstring& GetPath() const { return fullPath; }
    const std::wstring& GetDirectory() const { return directory; }
    const std::wstring& GetName() const { return name; }

    bool operator==(const Path& other) const { return fullPath == other.fullPath; }
    bool operator!=(const Path& other) const { return !(*this == other); }
    bool IsNull() const { return fullPath.empty(); }

    // The first definition of a name wins; targets are stored ending with "/".
    static void SetAlias(const std::wstring& name, const std::wstring& target);

    static std::wstring getCanonicalForm(const std::wstring& text);
    static std::wstring getName(const std::wstring& text);
    static std::wstring getPath(const std::wstring& text);
    static std::wstring getDirectory(const std::wstring& text);
    static std::wstring resolveAlias(const std::wstring& name);
    static std::wstring searchAndReplace(const std::wstring& text, const std::wstring& search,
                                         const std::wstring& replacement);

    // Filled once by the shell's start-up, on the main thread.
    static std::vector<Alias> aliases_;

private:
    std::wstring fullPath;
    std::wstring directory;
    std::wstring name;
};

} // namespace TQ
