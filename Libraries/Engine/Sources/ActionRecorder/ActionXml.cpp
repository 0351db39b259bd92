/*
 * Reads and writes typed values as XML attributes. The getters return false when the attribute is
 * missing or its number does not parse, and they change the caller's variable only on success, so
 * a default set beforehand survives. Integer reads share parseInteger, which checks the range
 * before the value is narrowed.
 */
#include "ActionRecorder/ActionXml.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <tinyxml.h>

#include "Framework/Trace.h"
#include "System/StringService.h"

namespace ActionXml
{
void SetText(TiXmlElement& element, const char* name, const std::wstring& value)
{
    element.SetAttribute(name, Trace::ToUTF8(value.c_str()).c_str());
}

bool GetText(const TiXmlElement& element, const char* name, std::wstring& value)
{
    const char* text = element.Attribute(name);
    if (!text)
        return false;
    value = StringService::Convert(std::string(text));
    return true;
}

// Numbers are written and read with a point whatever the user's locale: a recording made under a
// comma-decimal locale must read back anywhere.
void SetFloat(TiXmlElement& element, const char* name, double value)
{
    // The largest double has 309 digits before the point; with sign, point and six decimals that
    // makes 317 characters. to_chars writes no terminator, hence the byte kept back for it.
    char buffer[400];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::fixed, 6);
    *(written.ec == std::errc() ? written.ptr : buffer) = '\0';
    element.SetAttribute(name, buffer);
}

bool GetDouble(const TiXmlElement& element, const char* name, double& value)
{
    const char* text = element.Attribute(name);
    if (!text)
        return false;
    // from_chars skips no blanks and takes no leading plus sign, so both are stepped over first.
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r')
        ++text;
    if (*text == '+')
        ++text;
    double parsed = 0.0;
    const char* end = text + std::strlen(text);
    const auto read = std::from_chars(text, end, parsed);
    if (read.ptr == text || read.ec != std::errc())
        return false;
    value = parsed;
    return true;
}

namespace
{
bool parseInteger(const char* text, long long low, long long high, long long& value)
{
    if (!text)
        return false;
    char* end = nullptr;
    // strtoll reports overflow through errno but does not clear it, so an older ERANGE would
    // reject a good number.
    errno = 0;
    const long long parsed = std::strtoll(text, &end, 10);
    if (end == text || errno == ERANGE || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}
} // namespace

void SetInt(TiXmlElement& element, const char* name, int value)
{
    element.SetAttribute(name, value);
}

bool GetInt(const TiXmlElement& element, const char* name, int& value)
{
    long long parsed = 0;
    if (!parseInteger(element.Attribute(name), INT32_MIN, INT32_MAX, parsed))
        return false;
    value = static_cast<int>(parsed);
    return true;
}

void SetUnsigned(TiXmlElement& element, const char* name, unsigned value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%u", value);
    element.SetAttribute(name, buffer);
}

bool GetUnsigned(const TiXmlElement& element, const char* name, unsigned& value)
{
    // Ids above 2^31 may have been written as negative numbers by a signed writer.
    long long parsed = 0;
    if (!parseInteger(element.Attribute(name), INT32_MIN, UINT32_MAX, parsed))
        return false;
    // The cast wraps modulo 2^32, so "-1" gives 4294967295 and the bits of a signed writer's id
    // are regained.
    value = static_cast<unsigned>(parsed);
    return true;
}
} // namespace ActionXml
