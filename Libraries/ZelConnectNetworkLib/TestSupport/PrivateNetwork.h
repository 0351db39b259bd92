#pragma once

#include <string>

namespace streamtest
{
// Moves the calling process into a user and network namespace of its own: loopback up, and a
// veth pair whose end "v0" holds 192.168.1.20/24, so that the stream ports and the discovery
// broadcasts of a test reach nothing outside it. Must run before the process starts a thread.
// Returns an empty text, or why it failed.
std::string EnterPrivateNetwork();

// Lines the streaming library logged since the last Take (the library's log hook).
struct StreamLogCapture
{
    static void Install();
    static std::string Take();
};
} // namespace streamtest
