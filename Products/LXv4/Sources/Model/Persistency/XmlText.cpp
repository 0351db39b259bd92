/*
 * Converts between wide strings and the UTF-8 that TinyXML holds, and wraps element and attribute
 * access so that callers need not convert. Writers convert on the way in and readers on the way
 * out. Numbers are stored as text, and ParseInt decides how integer text is read back.
 */
#include "Model/Persistency/XmlText.h"

#include <tinyxml.h>

#include "Files/Utf8.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace XmlText
{
std::string ToUtf8(const wchar_t* text)
{
    std::string out;
    if (!text)
        return out;
    for (; *text; ++text)
        Utf8::Append(out, static_cast<char32_t>(*text), U'?');
    return out;
}

std::string ToUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text)
    {
        // Stops at the first null character, so both overloads give the same result for the same
        // text.
        if (c == 0)
            break;
        Utf8::Append(out, static_cast<char32_t>(c), U'?');
    }
    return out;
}

std::wstring FromUtf8(const char* text)
{
    std::wstring out;
    if (!text)
        return out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const size_t size = std::strlen(text);
    // Decode returning 0 marks a bad byte: it yields one '?' and the loop moves on by a single
    // byte, so it always advances. The bytes 'a', 0xFF, 'b' give "a?b".
    for (size_t i = 0; i < size;)
    {
        char32_t c = 0;
        const size_t length = Utf8::Decode(bytes + i, size - i, c);
        out.push_back(length ? static_cast<wchar_t>(c) : L'?');
        i += length ? length : 1;
    }
    return out;
}

std::wstring FromUtf8(const std::string& text)
{
    return FromUtf8(text.c_str());
}

TiXmlElement* NewElement(const wchar_t* name)
{
    return new TiXmlElement(ToUtf8(name));
}

TiXmlElement* AppendCopy(TiXmlNode& parent, const TiXmlElement& child)
{
    TiXmlNode* node = parent.InsertEndChild(child);
    // The insertion clones child, so changes meant for the tree must go to the returned copy.
    return node ? node->ToElement() : nullptr;
}

std::wstring GetName(const TiXmlElement& element)
{
    return FromUtf8(element.Value());
}

bool HasName(const TiXmlElement& element, const char* name)
{
    // Compares the stored UTF-8 directly, without conversion; the match is exact and
    // case-sensitive.
    return element.ValueStr() == name;
}

void SetAttribute(TiXmlElement& element, const char* name, const std::wstring& value)
{
    element.SetAttribute(name, ToUtf8(value));
}

void SetAttribute(TiXmlElement& element, const char* name, const wchar_t* value)
{
    element.SetAttribute(name, ToUtf8(value));
}

void SetIntAttribute(TiXmlElement& element, const char* name, int value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    element.SetAttribute(name, buffer);
}

void SetFloatAttribute(TiXmlElement& element, const char* name, float value)
{
    char buffer[64];
    // Six decimals are kept, so 0.1 is stored as "0.100000". The largest float needs 39 digits
    // before the point, which still fits the buffer.
    std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(value));
    element.SetAttribute(name, buffer);
}

bool GetAttribute(const TiXmlElement& element, const char* name, std::wstring& value)
{
    const char* text = element.Attribute(name);
    // An absent attribute leaves value untouched, so a default set by the caller survives.
    if (!text)
        return false;
    value = FromUtf8(text);
    return true;
}

int ParseInt(const std::wstring& text)
{
    errno = 0;
    // Where long has 64 bits, "3000000000" arrives here whole and the check below turns it into
    // 2147483647; where it has 32, wcstol saturates by itself.
    long v = std::wcstol(text.c_str(), nullptr, 0);
    // Out-of-range numbers saturate like the 32-bit reader of the files.
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

bool GetIntAttribute(const TiXmlElement& element, const char* name, int& value)
{
    std::wstring text;
    if (!GetAttribute(element, name, text))
        return false;
    // An attribute that is present but holds no number sets 0 and still returns true.
    value = ParseInt(text);
    return true;
}

const TiXmlElement* FirstChild(const TiXmlNode& node)
{
    return node.FirstChildElement();
}

const TiXmlElement* FirstChild(const TiXmlNode& node, const char* name)
{
    return node.FirstChildElement(name);
}

const TiXmlElement* NextSibling(const TiXmlElement& element)
{
    return element.NextSiblingElement();
}

const TiXmlElement* NextSibling(const TiXmlElement& element, const char* name)
{
    return element.NextSiblingElement(name);
}
} // namespace XmlText
