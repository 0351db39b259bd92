#pragma once

#include <string>

// The user's home folder, never a shared one. In order: $HOME when it is an absolute path, the
// home folder of the user's passwd entry, then a private folder "morvane-home" (mode 0700, ours,
// made when missing) inside $XDG_RUNTIME_DIR when that folder is ours and private too. Empty when
// none of them exists; error (when given) then says why, for the message a program stops with.
//
// Thread: any (reads the environment and the passwd database).
namespace UserHome
{
std::string Find(std::string* error = nullptr);
} // namespace UserHome
