#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

// The one way a user file is written. The content goes to a fresh temporary file in the target's
// folder (created exclusively, never through a link), is flushed and synced, and only then renamed
// over the target, after which the folder is synced too: a save that fails or is killed at any
// moment leaves the old file or the complete new one.
//
// - A target that is a symbolic link replaces the file the link points to; the link stays.
// - A target that exists but is not a regular file (a folder, a device, a pipe) is refused, and so
//   is a target the user may not write (a read-only file).
// - A replaced file keeps its permission bits (and its owner where we may set it); a new file gets
//   0666 less the umask.
// - Temporaries left by an earlier save that was killed are removed at the next save of that file.
//
// Thread: any; saves of different files run in parallel, saves of one file are serialised by the
// caller.
namespace SafeSave
{
// Writes into the stream; false when the content could not be made (the save is then abandoned).
// The stream belongs to the routine: the writer neither closes nor keeps it.
using Writer = std::function<bool(std::FILE*)>;

// True when the target holds the new content. On failure error (when given) tells why in a short
// phrase ("the folder cannot be written: Permission denied") for the caller's log line.
bool Save(const std::string& path, const Writer& write, std::string* error = nullptr);
bool Save(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// The name prefix of our temporaries for a file named name: "." name ".saving-"; the saving
// process id, '-' and a random part follow.
std::string TemporaryPrefix(const std::string& name);

// Tests only: the random part of temporary names comes from source (empty: random again).
void SetSuffixSourceForTests(std::function<std::string()> source);
} // namespace SafeSave
