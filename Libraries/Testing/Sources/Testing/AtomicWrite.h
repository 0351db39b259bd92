#pragma once

#include <string>
#include <sys/types.h>

// Writes a whole file under a temporary name beside it and renames it into place, with the given
// permissions set before the rename. Scripts that a test hands to a child process must be written
// this way: a file still open for writing in this process (or inherited by a child another thread
// forks meanwhile) cannot be executed ("Text file busy"), and a reader never sees half a file.
// False when the file could not be written.
bool WriteFileAtomically(const std::string& path, const std::string& contents, mode_t mode = 0644);

// A shell script made executable, written as above.
inline bool WriteScript(const std::string& path, const std::string& text)
{
    return WriteFileAtomically(path, text, 0755);
}
