/*
 * Scales controller values into a target range and reads and writes the address and range that
 * mappings have in common. Derived mappings supply the connection and the sending of values.
 */
#include "Model/Mappings/ChannelMapping.h"

#include "Model/Persistency/VariableElement.h"
#include "Model/Persistency/XmlText.h"

#include <tinyxml.h>

#include <cstdio>

// Sensitivity scales the input before clamping to 0..1. With minimum 0.2, maximum 0.8 and
// sensitivity 2, input 0.25 gives s = 0.5 and result 0.5, while 0.7 is clamped to 1 and gives 0.8.
float MappingRange::Apply(float value) const
{
    float s = value * sensitivity;
    if (s < 0.0f)
        s = 0.0f;
    if (s > 1.0f)
        s = 1.0f;
    return minimum + (maximum - minimum) * s;
}

void MappingRange::Save(TiXmlElement& element) const
{
    if (IsDefault())
        return;
    // Large enough for three floats of any size: each takes at most 47 characters with %f, so 143
    // with the commas, plus the terminator.
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%f,%f,%f", static_cast<double>(minimum),
                  static_cast<double>(maximum), static_cast<double>(sensitivity));
    element.SetAttribute("RANGE", buffer);
}

bool MappingRange::Restore(const TiXmlElement& element)
{
    *this = MappingRange();
    const char* text = element.Attribute("RANGE");
    if (!text)
        return true;
    // Parsed into locals so a partial match is not applied: "0.5,1" yields two numbers, returns
    // false and leaves the default range.
    float a = 0, b = 0, c = 0;
    if (std::sscanf(text, "%f,%f,%f", &a, &b, &c) != 3)
        return false;
    minimum = a;
    maximum = b;
    sensitivity = c;
    return true;
}

void ChannelMapping::SetRange(const MappingRange& range, bool apply)
{
    range_ = range;
    if (apply)
        updateValue();
}

void ChannelMapping::saveChannel(TiXmlElement& element) const
{
    XmlText::SetAttribute(element, "CHANNEL", address_);
    range_.Save(element);
}

bool ChannelMapping::restoreChannel(const TiXmlElement& element, std::wstring& address, MappingRange& range)
{
    // address may already be filled when a later check fails, so use it only after a true result.
    if (!XmlText::GetAttribute(element, "CHANNEL", address))
        return false;
    if (!ChannelAddress::IsAcceptable(address, __FILE_NAME__, __LINE__))
        return false;
    return range.Restore(element);
}
