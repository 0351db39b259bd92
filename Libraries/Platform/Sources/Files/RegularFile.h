#pragma once

#include <cstddef>
#include <string>

// Reading a whole user file: only a regular file is read (a path may name a device, a pipe or a
// huge file), and only up to a bound the caller gives.
//
// Thread: any.
namespace RegularFile
{
// The content of the regular file at path when it holds at most maxBytes bytes. On failure content
// is empty and error (when given) says why in a short phrase ("not a regular file").
bool Read(const std::string& path, size_t maxBytes, std::string& content, std::string* error = nullptr);
} // namespace RegularFile
