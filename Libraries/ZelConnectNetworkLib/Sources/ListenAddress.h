#pragma once

#include <cstdint>
#include <string>

// The local IPv4 address the stream's listening sockets (the discovery listener on port 3001, the
// plug-in's stream port) bind to. 0, the default, is every interface, so that a plug-in on another
// machine is heard; a show network may want one interface only. Read when a socket starts.
namespace ZentilListenAddress
{
void Set(std::uint32_t hostOrder);
std::uint32_t Get();
// Dotted text of an address in host order ("0.0.0.0" for every interface).
std::string Text(std::uint32_t hostOrder);
} // namespace ZentilListenAddress
