#pragma once

#include <string>

// Paths stored in files name the program's folder as "bin:" and the user's resource folder as
// "userres:", so that projects move between machines.
namespace PathTokens
{
// Replaces a leading folder prefix (followed by "/" or ending the path) by its alias token;
// the folder's text anywhere else in the path is left alone.
std::wstring ReplaceLeadingFolder(const std::wstring& path, const std::wstring& folder, const wchar_t* token);
// The canonical form of a visual's path with "bin:" and, when asked, "userres:" tokens.
std::wstring ToStoredPath(const std::wstring& path, bool withUserResources);
} // namespace PathTokens
