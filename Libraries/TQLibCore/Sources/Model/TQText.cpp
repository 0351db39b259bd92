/*
 * Cuts, decodes and encodes UTF-8 by way of the Utf8 helpers. CutUtf8 and DecodeUtf8 walk the
 * bytes by the length SequenceLength reports and count a byte that starts no well-formed sequence
 * as one character, so the walk moves on over bad input too.
 */
#include "Model/TQText.h"

#include "Files/Utf8.h"

#include <cstdint>

namespace TQ
{

namespace
{
// The length of the well-formed UTF-8 sequence at text[i], or 0 when there is none.
size_t SequenceLength(const std::string& text, size_t i, uint32_t& codePoint)
{
    char32_t value = 0;
    const size_t length =
        Utf8::Decode(reinterpret_cast<const unsigned char*>(text.data()) + i, text.size() - i, value);
    if (length)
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
        // The test comes before i advances, so a sequence that would pass the limit is left out
        // whole: "é" after "a" needs bytes 1 and 2, and maxBytes = 2 yields just "a".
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
    for (wchar_t c : text)
        Utf8::Append(out, static_cast<char32_t>(c));
    return out;
}

} // namespace TQ
