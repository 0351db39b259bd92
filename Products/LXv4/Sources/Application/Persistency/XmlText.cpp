#include "Application/Persistency/XmlText.h"

#include <tinyxml.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cwchar>

namespace XmlText
{
namespace
{
void AppendUtf8(std::string& out, char32_t c)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = U'?';
    if (c < 0x80)
    {
        out.push_back(static_cast<char>(c));
    }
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
} // namespace

std::string ToUtf8(const wchar_t* text)
{
    std::string out;
    if (!text)
        return out;
    for (; *text; ++text)
        AppendUtf8(out, static_cast<char32_t>(*text));
    return out;
}

std::string ToUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text)
    {
        if (c == 0)
            break;
        AppendUtf8(out, static_cast<char32_t>(c));
    }
    return out;
}

std::wstring FromUtf8(const char* text)
{
    std::wstring out;
    if (!text)
        return out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p)
    {
        unsigned char b = *p;
        int extra = 0;
        char32_t c = 0;
        if (b < 0x80)
        {
            out.push_back(static_cast<wchar_t>(b));
            ++p;
            continue;
        }
        else if ((b & 0xE0) == 0xC0)
        {
            extra = 1;
            c = b & 0x1F;
        }
        else if ((b & 0xF0) == 0xE0)
        {
            extra = 2;
            c = b & 0x0F;
        }
        else if ((b & 0xF8) == 0xF0)
        {
            extra = 3;
            c = b & 0x07;
        }
        else
        {
            out.push_back(L'?');
            ++p;
            continue;
        }
        bool ok = true;
        for (int i = 1; i <= extra; ++i)
        {
            if ((p[i] & 0xC0) != 0x80)
            {
                ok = false;
                break;
            }
            c = (c << 6) | (p[i] & 0x3F);
        }
        static const char32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
        if (!ok || c < minimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        {
            out.push_back(L'?');
            ++p;
            continue;
        }
        out.push_back(static_cast<wchar_t>(c));
        p += extra + 1;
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
    return node ? node->ToElement() : nullptr;
}

std::wstring GetName(const TiXmlElement& element)
{
    return FromUtf8(element.Value());
}

bool HasName(const TiXmlElement& element, const char* name)
{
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
    std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(value));
    element.SetAttribute(name, buffer);
}

bool GetAttribute(const TiXmlElement& element, const char* name, std::wstring& value)
{
    const char* text = element.Attribute(name);
    if (!text)
        return false;
    value = FromUtf8(text);
    return true;
}

int ParseInt(const std::wstring& text)
{
    errno = 0;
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
