#pragma once

#include <cstdint>

// A plain IPv4 socket address, host byte order throughout.
struct GenericAddr
{
    std::uint16_t family = 2; // IPv4
    std::uint32_t address = 0;
    std::uint16_t port = 0;
};
