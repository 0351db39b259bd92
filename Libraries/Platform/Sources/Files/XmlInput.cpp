#include "Files/XmlInput.h"

#include "Files/RegularFile.h"
#include "Files/Utf8.h"

namespace XmlInput
{
namespace
{
size_t Length(const unsigned char* text, size_t size)
{
    char32_t ignored = 0;
    return Utf8::Decode(text, size, ignored);
}

// Replaces each ill-formed sequence by U+FFFD; the offset of the first one, or npos.
size_t Repair(std::string& text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    size_t i = 0;
    while (i < size && Length(bytes + i, size - i) != 0)
        i += Length(bytes + i, size - i);
    if (i == size)
        return std::string::npos;
    const size_t first = i;
    std::string out(text, 0, i);
    out.reserve(size + 16);
    while (i < size)
    {
        const size_t length = Length(bytes + i, size - i);
        if (length != 0)
        {
            out.append(text, i, length);
            i += length;
            continue;
        }
        out += "\xEF\xBF\xBD";
        // A lead byte takes the continuation bytes that follow it into the one replacement.
        size_t k = 1;
        if (bytes[i] >= 0xC2 && bytes[i] <= 0xF4)
            while (k < 4 && i + k < size && (bytes[i + k] & 0xC0) == 0x80)
                ++k;
        i += k;
    }
    text.swap(out);
    return first;
}
// UTF-16 code units from the byte after the mark, as UTF-8; a lone surrogate or a last odd byte
// becomes U+FFFD.
std::string FromUtf16(const std::string& bytes, bool bigEndian)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t units = (bytes.size() - 2) / 2;
    const auto unit = [&](size_t i)
    {
        const size_t at = 2 + 2 * i;
        return static_cast<char32_t>(bigEndian ? (b[at] << 8) | b[at + 1] : b[at] | (b[at + 1] << 8));
    };
    std::string text;
    text.reserve(units * 3 / 2 + 4);
    for (size_t i = 0; i < units; ++i)
    {
        char32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(++i) - 0xDC00);
        Utf8::Append(text, c);
    }
    if (bytes.size() % 2 != 0)
        Utf8::Append(text, U'\uFFFD');
    return text;
}

// The text of a file in the forms our XML files take: UTF-16 little- or big-endian after its
// byte-order mark, UTF-8 otherwise, its own mark dropped.
void DecodeFileText(std::string& text)
{
    const auto starts = [&](const char* mark, size_t size) { return text.compare(0, size, mark, size) == 0; };
    if (starts("\xFF\xFE", 2))
        text = FromUtf16(text, false);
    else if (starts("\xFE\xFF", 2))
        text = FromUtf16(text, true);
    else if (starts("\xEF\xBB\xBF", 3))
        text.erase(0, 3);
}
} // namespace

bool Prepare(std::string& text, std::string* error, std::string* warning, int limit)
{
    if (warning != nullptr)
        warning->clear();
    const size_t end = text.find('\0');
    if (end != std::string::npos)
        text.resize(end);
    const size_t bad = Repair(text);
    if (bad != std::string::npos && warning != nullptr)
        *warning = "malformed UTF-8 at byte " + std::to_string(bad) + " replaced by U+FFFD";
    return XmlDepth::Within(text, limit, error);
}

bool ReadFile(const std::string& path, std::string& text, std::string* error, std::string* warning,
              size_t maxBytes, int limit)
{
    if (warning != nullptr)
        warning->clear();
    if (!RegularFile::Read(path, maxBytes, text, error))
        return false;
    DecodeFileText(text);
    if (Prepare(text, error, warning, limit))
        return true;
    text.clear();
    return false;
}
} // namespace XmlInput
