/*
 * Converts four-character codes to and from text, lowest byte first.
 */
#include "Framework/FourCC.h"

std::wstring FourCCToString(int32_t code)
{
    std::wstring text;
    const uint32_t v = static_cast<uint32_t>(code);
    for (int i = 0; i < 4; ++i)
    {
        const wchar_t c = static_cast<wchar_t>((v >> (8 * i)) & 0xFF);
        if (c == 0)
            break;
        text.push_back(c);
    }
    return text;
}

int32_t FourCCFromString(const std::wstring& text)
{
    // Characters after the fourth are ignored.
    if (text.size() < 4)
        return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
    {
        const wchar_t c = text[i];
        // The test against 0 matters where wchar_t is signed.
        const unsigned char b = (c >= 0 && c < 128) ? static_cast<unsigned char>(c) : '?';
        // In "JPEG", 'P' is 0x50 at i = 1 and adds 0x5000.
        v |= static_cast<uint32_t>(b) << (8 * i);
    }
    return static_cast<int32_t>(v);
}
