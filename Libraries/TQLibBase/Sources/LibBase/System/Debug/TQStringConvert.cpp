/*
 * Converts character by character, so the length never changes; widening maps each byte to the
 * same code.
 */
#include "LibBase/System/Debug/TQStringConvert.h"

namespace TQ
{

std::wstring TQStringConvert::Convert(const std::string& text)
{
    std::wstring out(text.size(), L'\0');
    // Without the unsigned step, byte 0xE9 could become negative instead of 233.
    for (size_t i = 0; i < text.size(); ++i)
        out[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
    return out;
}

std::string TQStringConvert::Convert(const std::wstring& text)
{
    std::string out(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i)
    {
        const wchar_t c = text[i];
        out[i] = (c >= 0 && c < 0x80) ? static_cast<char>(c) : '?';
    }
    return out;
}

} // namespace TQ
