#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Effects/Animation/Model/PropertyValue.h"

class TiXmlElement;
class Animation;
class AnimationItemProcessor;
namespace GPU
{
class Renderer;
}

// Base of the parts of an animation.
class AnimationComponent
{
public:
    virtual bool Init(GPU::Renderer&) { return true; }
    virtual void Close() {}
    virtual ~AnimationComponent() = default;
};

enum AnimationItemKind
{
    AIK_SimpleQuad = 0,
    AIK_CustomQuad = 1
};

// A named quad with its properties at their defaults; processors draw it from animated copies.
class AnimationItem : public AnimationComponent
{
public:
    static AnimationItem* Parse(const TiXmlElement& element);

    virtual AnimationItemProcessor* CreateProcessor(GPU::Renderer& renderer, Animation& animation) = 0;

    const std::wstring& GetName() const { return name_; }
    AnimationItemKind GetKind() const { return kind_; }
    const std::vector<AnimationItemProperty>& GetProperties() const { return properties_; }
    const AnimationItemProperty* GetProperty(const std::wstring& name) const;

protected:
    AnimationItem(const std::wstring& name, AnimationItemKind kind) : name_(name), kind_(kind) {}
    void Add(const wchar_t* name, PropertyType type, const wchar_t* value);

    std::wstring name_;
    AnimationItemKind kind_;
    std::vector<AnimationItemProperty> properties_;
};

// Placed by a position, a size and three turning angles.
class AnimationItemQuad : public AnimationItem
{
public:
    explicit AnimationItemQuad(const std::wstring& name);
    AnimationItemProcessor* CreateProcessor(GPU::Renderer& renderer, Animation& animation) override;
};

// Given by its four corners and their texture coordinates.
class AnimationItemCustomQuad : public AnimationItem
{
public:
    explicit AnimationItemCustomQuad(const std::wstring& name);
    AnimationItemProcessor* CreateProcessor(GPU::Renderer& renderer, Animation& animation) override;
};

// One keyframe: its length in sequence seconds and the property values it sets.
class AnimationCue : public AnimationComponent
{
public:
    static AnimationCue* Parse(const TiXmlElement& element,
                               const std::vector<std::unique_ptr<AnimationItem>>& items);

    // The first record for that item and property, or null.
    const PropertyValue* GetPropertyValueRecord(const std::wstring& item, const std::wstring& property) const;

    double length = 1.0;
    int beatLength = 1;
    bool interpolate = false;
    bool clear = false;
    std::vector<PropertyValueRecord> records;
};

enum AnimationLoopMode
{
    ALM_Once = 0,
    ALM_Loop = 1,
    ALM_PingPong = 2
};

// Items and cues read from an "Animation" element. Read once with its description and shared
// by every copy of the description; nothing writes to it afterwards.
class Animation : public AnimationComponent
{
public:
    // A new animation, or null after its log line. Animations without cues or of zero length are
    // refused: no time could be shown.
    static Animation* Parse(const TiXmlElement& element);
    // A record for one property of an item, or null after its log line.
    static bool CreateRecord(const AnimationItem& item, const std::wstring& property,
                             const std::wstring& text, PropertyValueRecord& record);

    double GetSequenceLength() const;
    double GetCueStart(int cue) const;
    // The segment of time t: start and target cue and the fraction f through it.
    void SelectCues(double t, bool forward, int& start, int& target, float& fraction) const;

    AnimationLoopMode loopMode = ALM_Loop;
    bool usePrivateRT = false;
    std::vector<std::unique_ptr<AnimationItem>> items;
    std::vector<std::unique_ptr<AnimationCue>> cues;
};
