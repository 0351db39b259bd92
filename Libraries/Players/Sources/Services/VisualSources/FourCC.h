#pragma once

#include <cstdint>
#include <string>

// Handler codes: four characters with the first one in the lowest byte, so "JPEG" is 0x4745504A.
constexpr int32_t MakeFourCC(const char (&code)[5])
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned char>(code[0])) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 8) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(code[3])) << 24));
}

inline std::wstring FourCCToString(int32_t code)
{
    std::wstring text;
    for (int shift = 0; shift < 32; shift += 8)
        text += static_cast<wchar_t>((static_cast<uint32_t>(code) >> shift) & 0xFF);
    return text;
}
