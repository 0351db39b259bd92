#pragma once

#include <string>

#include "GPU/Common/Vector2DF.h"
#include "GPU/Common/Vector3DF.h"
#include "GPU/Common/Vector4DF.h"

enum PropertyType
{
    PT_Float = 0,
    PT_Float2 = 1,
    PT_Float3 = 2,
    PT_Float4 = 3,
    PT_Boolean = 4,
    PT_Text = 5
};

// One value of an animated property; only the field of its type is meaningful.
class PropertyValue
{
public:
    PropertyValue() = default;
    // Reads the text as Create does, leaving unread parts at zero.
    PropertyValue(PropertyType type, const std::wstring& text);

    // Null unless the text is exactly a value of the type.
    static PropertyValue* Create(PropertyType type, const std::wstring& text);
    // this * weight + other * (1 - weight) for numbers; the other's value for flags and texts.
    PropertyValue Interpolate(const PropertyValue& other, float weight) const;

    PropertyType type = PT_Float;
    float value = 0.0f;
    GPU::Vector2DF pair;
    GPU::Vector3DF triple;
    GPU::Vector4DF quadruple;
    bool flag = false;
    std::wstring text;

private:
    // True when the text reads completely as the type.
    bool Read(const std::wstring& text);
};

class AnimationItemProperty
{
public:
    AnimationItemProperty(const std::wstring& name_, const PropertyValue& value_) : name(name_), value(value_)
    {
    }
    std::wstring name;
    PropertyValue value;
};

class PropertyValueRecord
{
public:
    std::wstring item;
    std::wstring property;
    PropertyValue value;
};
