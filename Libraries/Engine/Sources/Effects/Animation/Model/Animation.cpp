/*
 * Turns an "Animation" XML element into items, which carry typed properties at default values, and
 * cues, which set some of those properties along a timeline. The items are read before the
 * sequence because each cue record is checked against them and takes its type from the item's
 * declared property. A failure at any level returns null and the level above passes it on, so a
 * half-read animation never gets out. Once parsed, SelectCues maps a time to two cues and a
 * fraction between them, using the running sum of the cue lengths.
 */
#include "Effects/Animation/Model/Animation.h"

#include <cmath>
#include <cwchar>
#include <utility>
#include <exception>

#include <tinyxml.h>

#include "Effects/Animation/AnimationItemProcessor.h"
#include "Effects/ShaderFXLoader/FXText.h"
#include "Framework/Breakpad.h"
#include "Framework/StringTokenizer.h"
#include "Framework/Trace.h"

namespace
{
// The text is passed as an argument and not as the format, so a percent sign in it prints as it
// stands. The logged line number is the one in this helper for every caller, so messages must
// differ in their wording.
void Log(const wchar_t* text)
{
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", text);
}
} // namespace

// Items.

void AnimationItem::Add(const wchar_t* name, PropertyType type, const wchar_t* value)
{
    // The PropertyValue constructor drops the result of its read, so a default that does not fit
    // its type goes in without any log line. Check new defaults by hand.
    properties_.emplace_back(name, PropertyValue(type, value));
}

// Exact, case-sensitive match. The pointer leads into the item's own vector, so a later Add can
// invalidate it; the items here call Add only while they are being constructed.
const AnimationItemProperty* AnimationItem::GetProperty(const std::wstring& name) const
{
    for (const AnimationItemProperty& property : properties_)
        if (property.name == name)
            return &property;
    return nullptr;
}

// The caller owns the returned item. Type words are case-sensitive, and an unknown one is an error
// instead of falling back to a plain quad.
AnimationItem* AnimationItem::Parse(const TiXmlElement& element)
{
    std::wstring name, type;
    if (!FXText::Attribute(element, "name", name))
    {
        Log(L"AnimationItem name not defined");
        return nullptr;
    }
    if (!FXText::CheckLength(L"AnimationItem name", name))
        return nullptr;
    if (!FXText::Attribute(element, "type", type))
    {
        Log(L"AnimationItem type not defined");
        return nullptr;
    }
    if (type == L"SimpleQuad")
        return new AnimationItemQuad(name);
    if (type == L"CustomQuad")
        return new AnimationItemCustomQuad(name);
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Error parsing animation item: unknown item type: %ls",
                   type.c_str());
    return nullptr;
}

// This list is also the schema for cues: a cue can set only the names added here, and the type
// given here decides how the cue's text is read.
AnimationItemQuad::AnimationItemQuad(const std::wstring& name) : AnimationItem(name, AIK_SimpleQuad)
{
    Add(L"Visible", PT_Boolean, L"true");
    Add(L"Pos", PT_Float3, L"0,0,0");
    Add(L"Size", PT_Float2, L"2,2");
    Add(L"Rotation", PT_Float3, L"0,0,0");
    Add(L"RGBA", PT_Float4, L"1,1,1,1");
    Add(L"BlendingMode", PT_Text, L"ADD,ONE,ZERO");
    Add(L"ColorCombinationMode", PT_Text, L"REPLACE,TEXTURE_COLOR");
    Add(L"AlphaCombinationMode", PT_Text, L"REPLACE,TEXTURE_ALPHA");
}

AnimationItemProcessor* AnimationItemQuad::CreateProcessor(GPU::Renderer& renderer, Animation& animation)
{
    return new AnimationItemQuadProcessor(renderer, animation, *this);
}

// V1 to V4 run left to right along y = 1 and then along y = -1, not around the outline. T1 to T4
// keep the same order, so V3 (-1,-1) goes with T3 (0,1).
AnimationItemCustomQuad::AnimationItemCustomQuad(const std::wstring& name)
    : AnimationItem(name, AIK_CustomQuad)
{
    Add(L"Visible", PT_Boolean, L"true");
    Add(L"V1", PT_Float3, L"-1,1,0");
    Add(L"V2", PT_Float3, L"1,1,0");
    Add(L"V3", PT_Float3, L"-1,-1,0");
    Add(L"V4", PT_Float3, L"1,-1,0");
    Add(L"T1", PT_Float2, L"0,0");
    Add(L"T2", PT_Float2, L"1,0");
    Add(L"T3", PT_Float2, L"0,1");
    Add(L"T4", PT_Float2, L"1,1");
    Add(L"Translation", PT_Float3, L"0,0,0");
    Add(L"Rotation", PT_Float3, L"0,0,0");
    Add(L"RGBA", PT_Float4, L"1,1,1,1");
    Add(L"BlendingMode", PT_Text, L"ADD,ONE,ZERO");
    Add(L"ColorCombinationMode", PT_Text, L"REPLACE,TEXTURE_COLOR");
    Add(L"AlphaCombinationMode", PT_Text, L"REPLACE,TEXTURE_ALPHA");
}

AnimationItemProcessor* AnimationItemCustomQuad::CreateProcessor(GPU::Renderer& renderer,
                                                                 Animation& animation)
{
    return new AnimationItemCustomQuadProcessor(renderer, animation, *this);
}

// Cues.

bool Animation::CreateRecord(const AnimationItem& item, const std::wstring& property,
                             const std::wstring& text, PropertyValueRecord& record)
{
    // The declared property supplies the type, since the cue's text carries none: "1,0,0" is read
    // as three floats for Pos but would be kept as plain text for BlendingMode.
    const AnimationItemProperty* declared = item.GetProperty(property);
    if (!declared)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"Error parsing property record, property \"%ls\" not declared in item \"%ls\"",
                       property.c_str(), item.GetName().c_str());
        return false;
    }
    std::unique_ptr<PropertyValue> value(PropertyValue::Create(declared->value.type, text));
    if (!value)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error parsing property record: %ls.%ls=\"%ls\"",
                       item.GetName().c_str(), property.c_str(), text.c_str());
        return false;
    }
    // Written only after both checks have passed, so a refused record leaves the caller's object
    // untouched. The value is copied, and the unique_ptr frees the parsed one.
    record.item = item.GetName();
    record.property = property;
    record.value = *value;
    return true;
}

AnimationCue* AnimationCue::Parse(const TiXmlElement& element,
                                  const std::vector<std::unique_ptr<AnimationItem>>& items)
{
    // Held by a unique_ptr so that each early return below frees the cue; release() hands it to
    // the caller only at the end. Attributes that are missing keep the defaults of the class, such
    // as a length of 1.
    auto cue = std::make_unique<AnimationCue>();
    std::wstring text;
    if (FXText::Attribute(element, "length", text))
    {
        // Read through a float because %f needs one, while the cue stores a double.
        float length = 0.0f;
        if (std::swscanf(text.c_str(), L"%f", &length) != 1)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__,
                           L"Error parsing AnimationCue, syntaxt error in \"length\" (\"%ls\")",
                           text.c_str());
            return nullptr;
        }
        cue->length = length;
    }
    // The test of the attribute comes first, so a missing beatLength skips the scan and is not
    // taken for a syntax error.
    if (FXText::Attribute(element, "beatLength", text) &&
        std::swscanf(text.c_str(), L"%d", &cue->beatLength) != 1)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"Error parsing AnimationCue, syntaxt error in \"beatLength\" (\"%ls\")",
                       text.c_str());
        return nullptr;
    }
    if (FXText::Attribute(element, "interpolate", text) && !FXText::ReadBoolean(text, cue->interpolate))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"Error parsing AnimationCue, syntaxt error in \"interpolate\" (\"%ls\")",
                       text.c_str());
        return nullptr;
    }
    if (FXText::Attribute(element, "clear", text) && !FXText::ReadBoolean(text, cue->clear))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"Error parsing AnimationCue, syntaxt error in \"clear\" (\"%ls\")", text.c_str());
        return nullptr;
    }
    const std::wstring body = FXText::FromUtf8(element.GetText());
    StringTokenizer tokens(body.c_str(), 2, L"= ");
    // Tokens are taken in pairs, a key such as Logo.Pos and then its quoted value.
    for (Token* key = tokens.first; key; key = key->next)
    {
        const std::wstring keyText = key->text;
        // The split is at the first dot: "Logo.Pos" gives item "Logo" and property "Pos". An item
        // whose own name contains a dot can therefore never be matched by a cue.
        const size_t dot = keyText.find(L'.');
        if (dot == std::wstring::npos)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__,
                           L"Error parsing AnimationItem, syntaxt error in recording (\"%ls\")",
                           keyText.c_str());
            return nullptr;
        }
        const std::wstring itemName = keyText.substr(0, dot);
        const std::wstring propertyName = keyText.substr(dot + 1);
        if (!FXText::CheckLength(L"Cue item name", itemName) ||
            !FXText::CheckLength(L"Cue property name", propertyName))
            return nullptr;
        const AnimationItem* item = nullptr;
        // With two items of the same name, the first one declared is used.
        for (const auto& candidate : items)
            if (candidate->GetName() == itemName)
            {
                item = candidate.get();
                break;
            }
        if (!item)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Error parsing AnimationCue: item \"%ls\" not declared",
                           itemName.c_str());
            return nullptr;
        }
        if (!item->GetProperty(propertyName))
        {
            Trace::UserLog(__FILE_NAME__, __LINE__,
                           L"Error parsing AnimationItem, property \"%ls\" not found in item \"%ls\"",
                           propertyName.c_str(), itemName.c_str());
            return nullptr;
        }
        Token* value = key->next;
        if (!value)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__,
                           L"Error parsing AnimationCue: no value after item property \"%ls.%ls\"",
                           itemName.c_str(), propertyName.c_str());
            return nullptr;
        }
        // The token "0,1,0" in its quotes has seven characters and becomes the five inside. The
        // size test matters for an empty token, where substr(1) would throw.
        std::wstring valueText = value->text;
        // The value's quotes, whatever the two characters are.
        valueText = valueText.size() >= 2 ? valueText.substr(1, valueText.size() - 2) : std::wstring();
        PropertyValueRecord record;
        if (!Animation::CreateRecord(*item, propertyName, valueText, record))
            return nullptr;
        cue->records.push_back(std::move(record));
        // Moves onto the value, so that the loop's own step lands on the next key.
        key = value;
    }
    return cue.release();
}

// Null means that this cue does not set the property. If a cue sets the same property twice, both
// records are stored but the later one is never returned from here.
const PropertyValue* AnimationCue::GetPropertyValueRecord(const std::wstring& item,
                                                          const std::wstring& property) const
{
    for (const PropertyValueRecord& record : records)
        if (record.item == item && record.property == property)
            return &record.value;
    return nullptr;
}

// Animation.

Animation* Animation::Parse(const TiXmlElement& element)
{
    // Owns everything read so far, so any return of null below also frees the items and cues
    // already added.
    auto animation = std::make_unique<Animation>();
    std::wstring text;
    if (FXText::Attribute(element, "LoopMode", text))
    {
        if (text == L"once")
            animation->loopMode = ALM_Once;
        else if (text == L"loop")
            animation->loopMode = ALM_Loop;
        else if (text == L"pingpong")
            animation->loopMode = ALM_PingPong;
        else
        {
            Log(L"Animation loop mode syntaxt error");
            return nullptr;
        }
    }
    if (FXText::Attribute(element, "UsePrivateRT", text) &&
        !FXText::ReadBoolean(text, animation->usePrivateRT))
    {
        Log(L"Animation UsePrivateRT syntaxt error");
        return nullptr;
    }
    // The node itself is required, but it may hold no Item elements; only the cues are checked for
    // being empty.
    const TiXmlElement* items = element.FirstChildElement("Items");
    if (!items)
    {
        Log(L"Error: Animation has no Items node");
        return nullptr;
    }
    for (const TiXmlElement* item = items->FirstChildElement("Item"); item;
         item = item->NextSiblingElement("Item"))
    {
        AnimationItem* parsed = AnimationItem::Parse(*item);
        if (!parsed)
            return nullptr;
        animation->items.emplace_back(parsed);
    }
    const TiXmlElement* sequence = element.FirstChildElement("Sequence");
    if (!sequence)
    {
        Log(L"Error: Animation has no Sequence node");
        return nullptr;
    }
    for (const TiXmlElement* cue = sequence->FirstChildElement("Cue"); cue;
         cue = cue->NextSiblingElement("Cue"))
    {
        AnimationCue* parsed = nullptr;
        // An exception thrown while a cue is read is reported and becomes a refused animation, so
        // it does not reach the caller. Item parsing above is outside this guard.
        try
        {
            parsed = AnimationCue::Parse(*cue, animation->items);
        }
        catch (...)
        {
            Breakpad::ReportException(__FILE_NAME__, __LINE__);
            return nullptr;
        }
        if (!parsed)
            return nullptr;
        animation->cues.emplace_back(parsed);
    }
    if (animation->cues.empty())
    {
        Log(L"Error: Animation has no Cue");
        return nullptr;
    }
    // The negated comparison also catches NaN, which fails every comparison. The scan of a cue's
    // length accepts "nan" and "inf", so both tests are needed.
    const double length = animation->GetSequenceLength();
    if (!(length > 0.0) || !std::isfinite(length))
    {
        Log(L"Error: Animation sequence length is not positive");
        return nullptr;
    }
    return animation.release();
}

double Animation::GetSequenceLength() const
{
    double total = 0.0;
    for (const auto& cue : cues)
        total += cue->length;
    return total;
}

// Sums the lengths before the cue: lengths 1, 2, 1 give starts 0, 1, 3. An index past the end
// gives the whole length, and a negative one gives 0.
double Animation::GetCueStart(int cue) const
{
    double start = 0.0;
    for (int k = 0; k < cue && k < static_cast<int>(cues.size()); ++k)
        start += cues[static_cast<size_t>(k)]->length;
    return start;
}

// With lengths 1, 2, 1 and t = 1.5 the segment runs from 1 to 3, so forward gives cue 1 to cue 2
// at 0.25, and backward gives cue 2 to cue 1 at 0.75.
void Animation::SelectCues(double t, bool forward, int& start, int& target, float& fraction) const
{
    const int n = static_cast<int>(cues.size());
    start = 0;
    target = 0;
    fraction = 0.0f;
    if (n == 0)
        return;
    double d = 0.0, g = 0.0;
    bool found = false;
    double s = 0.0;
    // Stops before the last cue, which has no following cue to run to. Both ends of a segment
    // count, so a time on a border belongs to the earlier one: t = 1 above gives cue 0 to cue 1 at
    // fraction 1.
    for (int k = 0; k + 1 < n; ++k)
    {
        const double next = s + cues[static_cast<size_t>(k)]->length;
        if (s <= t && t <= next)
        {
            start = k;
            target = k + 1;
            d = s;
            g = next;
            found = true;
            break;
        }
        s = next;
    }
    // Reached in the last cue's own span, and at once when there is a single cue. Playing once
    // holds the last cue, while the other two modes lead back to cue 0: with lengths 1, 2, 1, t =
    // 3.5 gives cue 2 to cue 0 at 0.5.
    if (!found)
    {
        start = n - 1;
        d = GetCueStart(n - 1);
        if (loopMode == ALM_Once)
        {
            target = n - 1;
            g = d;
        }
        else
        {
            target = 0;
            g = d + cues[static_cast<size_t>(n - 1)]->length;
        }
    }
    // Equal ends come from the held last cue or from a cue of length 0; fraction 1 then selects
    // the target outright and avoids dividing by zero.
    fraction = g == d ? 1.0f : static_cast<float>((t - d) / (g - d));
    // Swapping the cues and mirroring the fraction together keep the same point on the timeline,
    // seen from the other end.
    if (!forward)
    {
        fraction = 1.0f - fraction;
        std::swap(start, target);
    }
}
