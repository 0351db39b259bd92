/*
 * Decides from a path alone whether a movie is a text movie and, if so, makes a TextMoviePlayer
 * for it. The cheap tests on the name come first; the disk is consulted only when they leave the
 * question open. A null source means that the path was not accepted.
 */
#include "Services/VisualSources/FlashPlayers/TextMovieLoader.h"

#include <climits>
#include <cstdlib>
#include <string>

#include "Files/Utf8.h"
#include "Framework/Path.h"
#include "System/StringService.h"
#include "Services/VisualSources/FlashPlayers/TextMoviePlayer.h"

namespace
{
// The folder of a file, with links resolved, as UTF-8; empty when it does not resolve.
std::string realFolder(const std::wstring& path, bool isFolder)
{
    std::string narrow;
    // Takes each wchar_t as a whole code point, which holds where wchar_t is 32 bits wide, as on
    // Linux.
    for (wchar_t c : path)
        Utf8::Append(narrow, static_cast<char32_t>(c));
    if (!isFolder)
    {
        const size_t slash = narrow.rfind('/');
        if (slash == std::string::npos)
            return std::string();
        // For a file directly under the root, such as "/a.swf", the slash itself is kept;
        // otherwise the folder would become empty.
        narrow.resize(slash == 0 ? 1 : slash);
    }
    char resolved[PATH_MAX];
    return realpath(narrow.c_str(), resolved) ? std::string(resolved) : std::string();
}
} // namespace

bool TextMovieLoader::IsTextMovie(const Path& path)
{
    std::wstring name = path.GetName() ? path.GetName() : L"";
    StringService::ToLower(name);
    // At least one character must stand before the extension. The length test also runs first so
    // that size() - 4 cannot wrap below zero.
    if (name.size() < 5 || name.compare(name.size() - 4, 4, L".swf") != 0)
        return false;
    std::wstring full = path.GetPath() ? path.GetPath() : L"";
    std::wstring lowered = full;
    StringService::ToLower(lowered);
    // Searches the whole path, folders included, and accepts a match even if the file does not
    // exist.
    if (lowered.find(L"subtitle_") != std::wstring::npos)
        return true;
    // Uses the path in its original case, since file names may be case-sensitive. With links
    // resolved on both sides, two routes to one folder compare equal; files in its subfolders do
    // not match. The empty test stops two failed lookups from counting as a match.
    const std::string folder = realFolder(full, false);
    const std::string texts = realFolder(Path(L"res:texts").GetPath(), true);
    return !folder.empty() && folder == texts;
}

VisualSource* TextMovieLoader::CreateSource(const Path& path) const
{
    if (!IsTextMovie(path))
        return nullptr;
    return new TextMoviePlayer(path.GetCanonicalForm());
}
