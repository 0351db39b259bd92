#include "Model/TQText.h"

#include <cstdint>

namespace TQ
{

namespace
{

// The length of the well-formed UTF-8 sequence at text[i], or 0 when there is none.
size_t SequenceLength(const std::string& text, size_t i, uint32_t& codePoint)
{
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t lead = byte(i);
    size_t length = 0;
    uint32_t value = 0, minimum = 0;
    if (lead < 0x80)
    {
        codePoint = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0)
        length = 2, value = lead & 0x1F, minimum = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, value = lead & 0x0F, minimum = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, value = lead & 0x07, minimum = 0x10000;
    else
        return 0;
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k)
    {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    codePoint = value;
    return length;
}

} // namespace

std::string TQText::CutUtf8(const std::string& text, size_t maxBytes)
{
    size_t i = 0;
    while (i < text.size())
    {
        uint32_t c = 0;
        size_t n = SequenceLength(text, i, c);
        if (n == 0)
            n = 1;
        if (i + n > maxBytes)
            break;
        i += n;
    }
    return text.substr(0, i);
}

std::wstring TQText::DecodeUtf8(const std::string& text, size_t maxCharacters)
{
    std::wstring out;
    size_t i = 0;
    while (i < text.size() && out.size() < maxCharacters)
    {
        uint32_t c = 0;
        size_t n = SequenceLength(text, i, c);
        if (n == 0)
        {
            c = static_cast<uint8_t>(text[i]);
            n = 1;
        }
        out.push_back(static_cast<wchar_t>(c));
        i += n;
    }
    return out;
}

std::string TQText::EncodeUtf8(const std::wstring& text)
{
    std::string out;
    for (wchar_t wc : text)
    {
        uint32_t c = static_cast<uint32_t>(wc);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80)
            out.push_back(static_cast<char>(c));
        else if (c < 0x800)
        {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
        else if (c < 0x10000)
        {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
        else
        {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

} // namespace TQ
