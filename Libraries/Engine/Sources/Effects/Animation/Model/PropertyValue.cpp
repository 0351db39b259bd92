/*
 * Reads typed property values from text and blends two values of one type. Create and the
 * constructor share Read, but only Create acts on its result: it returns null for text that Read
 * refuses, where the constructor keeps whatever was read.
 */
#include "Effects/Animation/Model/PropertyValue.h"

#include <cwchar>
#include <memory>

PropertyValue::PropertyValue(PropertyType type_, const std::wstring& text_) : type(type_)
{
    Read(text_);
}

bool PropertyValue::Read(const std::wstring& source)
{
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int needed = 0;
    switch (type)
    {
    case PT_Float:
        needed = 1;
        break;
    case PT_Float2:
        needed = 2;
        break;
    case PT_Float3:
        needed = 3;
        break;
    case PT_Float4:
        needed = 4;
        break;
    case PT_Boolean:
        if (source == L"true" || source == L"false")
        {
            flag = source == L"true";
            return true;
        }
        return false;
    case PT_Text:
        text = source;
        return true;
    }
    // The scan stops at the first part that does not fit: "1,2" for a Float3 returns 2, below the
    // 3 needed, so Read fails with the triple left at 1,2,0.
    const int read = std::swscanf(source.c_str(), L"%f,%f,%f,%f", &v[0], &v[1], &v[2], &v[3]);
    value = v[0];
    pair = GPU::Vector2DF(v[0], v[1]);
    triple = GPU::Vector3DF(v[0], v[1], v[2]);
    quadruple = GPU::Vector4DF(v[0], v[1], v[2], v[3]);
    return read >= needed;
}

PropertyValue* PropertyValue::Create(PropertyType type, const std::wstring& text)
{
    auto value = std::make_unique<PropertyValue>();
    value->type = type;
    if (!value->Read(text))
        return nullptr;
    return value.release();
}

PropertyValue PropertyValue::Interpolate(const PropertyValue& other, float w) const
{
    // The weight belongs to this value: 10 blended with 20 at w = 0.25 gives 2.5 + 15 = 17.5. Both
    // values must have the same type, since the field to read from the other is picked by this
    // one's type.
    PropertyValue result = *this;
    const float u = 1.0f - w;
    switch (type)
    {
    case PT_Float:
        result.value = value * w + other.value * u;
        break;
    case PT_Float2:
        result.pair = GPU::Vector2DF(pair.x * w + other.pair.x * u, pair.y * w + other.pair.y * u);
        break;
    case PT_Float3:
        result.triple = GPU::Vector3DF(triple.x * w + other.triple.x * u, triple.y * w + other.triple.y * u,
                                       triple.z * w + other.triple.z * u);
        break;
    case PT_Float4:
        result.quadruple =
            GPU::Vector4DF(quadruple.x * w + other.quadruple.x * u, quadruple.y * w + other.quadruple.y * u,
                           quadruple.z * w + other.quadruple.z * u, quadruple.w * w + other.quadruple.w * u);
        break;
    case PT_Boolean:
        result.flag = other.flag;
        break;
    case PT_Text:
        result.text = other.text;
        break;
    }
    return result;
}
