/*
 * Turns absolute paths into stored ones by swapping a known leading folder for its token,
 * comparing canonical forms on both sides.
 */
#include "Model/Persistency/PathTokens.h"

#include "Framework/Path.h"

namespace PathTokens
{
std::wstring ReplaceLeadingFolder(const std::wstring& path, const std::wstring& folder, const wchar_t* token)
{
    std::wstring base = folder;
    // "/data/bin/" and "/data/bin" must match alike.
    while (base.size() > 1 && base.back() == L'/')
        base.pop_back();
    if (base.empty() || path.compare(0, base.size(), base) != 0)
        return path;
    if (path.size() > base.size() && path[base.size()] != L'/')
        return path; // "/data/binaries" is not inside "/data/bin"
    // The separator stays: "/data/bin/fx/a.png" becomes "bin:/fx/a.png".
    return token + path.substr(base.size());
}

std::wstring ToStoredPath(const std::wstring& path, bool withUserResources)
{
    std::wstring canonical = Path(path).GetCanonicalForm();
    std::wstring stored = ReplaceLeadingFolder(canonical, Path(L"bin:").GetCanonicalForm(), L"bin:");
    // Tried only when "bin:" changed nothing, so a path gets one token at most.
    if (withUserResources && stored == canonical)
        stored = ReplaceLeadingFolder(canonical, Path(L"userres:").GetCanonicalForm(), L"userres:");
    return stored;
}
} // namespace PathTokens
