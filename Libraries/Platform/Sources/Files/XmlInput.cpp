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
    if (Prepare(text, error, warning, limit))
        return true;
    text.clear();
    return false;
}
} // namespace XmlInput
