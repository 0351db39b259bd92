/*
 * Turns a text into a stored path in fixed steps: backslashes become slashes, the name is cut off,
 * an alias before the first colon is replaced by its target, and the directory is taken from the
 * result. Aliases are looked up only while a path is built, so one defined later leaves existing
 * paths as they are.
 */
#include "LibBase/System/FileSystem/Path.h"

namespace TQ
{

std::vector<Path::Alias> Path::aliases_;

Path::Path(const std::wstring& text)
{
    const std::wstring canonical = getCanonicalForm(text);
    name = getName(canonical);
    fullPath = getPath(canonical);
    directory = getDirectory(fullPath);
}

Path& Path::operator=(const Path& other)
{
    if (this != &other)
    {
        fullPath = other.fullPath;
        directory = other.directory;
        name = other.name;
    }
    return *this;
}

void Path::SetAlias(const std::wstring& aliasName, const std::wstring& target)
{
    if (!resolveAlias(aliasName).empty())
        return;
    std::wstring t = getCanonicalForm(target);
    if (!t.empty() && t.back() != L'/')
        t += L'/';
    aliases_.push_back(Alias{t, aliasName});
}

std::wstring Path::getCanonicalForm(const std::wstring& text)
{
    return searchAndReplace(text, L"\\", L"/");
}

std::wstring Path::getName(const std::wstring& text)
{
    // The name is taken before the alias is resolved, so "log:log.txt" has to split at the colon
    // too.
    const size_t pos = text.find_last_of(L"/:");
    if (pos == std::wstring::npos)
        return text;
    return text.substr(pos + 1);
}

std::wstring Path::getPath(const std::wstring& text)
{
    const size_t colon = text.find(L':');
    if (colon == std::wstring::npos)
        return text;
    const std::wstring target = resolveAlias(text.substr(0, colon));
    if (target.empty())
        return text;
    return target + text.substr(colon + 1);
}

std::wstring Path::getDirectory(const std::wstring& text)
{
    const size_t pos = text.rfind(L'/');
    if (pos == std::wstring::npos)
        return text;
    return text.substr(0, pos + 1);
}

std::wstring Path::resolveAlias(const std::wstring& aliasName)
{
    for (const Alias& a : aliases_)
    {
        if (a.name == aliasName)
            return a.target;
    }
    // Empty stands for "not defined": getPath then keeps its text, as with the drive in "X:/dir".
    return std::wstring();
}

std::wstring Path::searchAndReplace(const std::wstring& text, const std::wstring& search,
                                    const std::wstring& replacement)
{
    if (search.empty())
        return text;
    std::wstring out = text;
    size_t pos = 0;
    while ((pos = out.find(search, pos)) != std::wstring::npos)
    {
        out.replace(pos, search.size(), replacement);
        // Stepping past the inserted text keeps the loop finite when the replacement contains the
        // search text.
        pos += replacement.size();
    }
    return out;
}

} // namespace TQ
