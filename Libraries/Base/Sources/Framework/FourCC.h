#pragma once

#include <cstdint>
#include <string>

// Four-character codes (handler codes, variable identifiers): the first character in the lowest
// byte, so "JPEG" is 0x4745504A. Files store them as decimal integers.
constexpr int32_t MakeFourCC(const char (&code)[5])
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned char>(code[0])) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 8) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(code[3])) << 24));
}

// The characters of a code, first from the lowest byte, ending early at a zero byte (so a code
// packed from a shorter text gives that text back, without NUL characters).
std::wstring FourCCToString(int32_t code);
// The code of the first four characters of text; 0 when text is shorter than four. A character
// without a one-byte ASCII form becomes '?', as the classic locale narrows it.
int32_t FourCCFromString(const std::wstring& text);
