#pragma once

#include <memory>
#include <vector>

#include "Effects/Animation/Model/Animation.h"
#include "GPUService/GraphicalObject.h"

class GPUSurface;
namespace GPU
{
class Texture;
}

// Draws one item of an animation from its own copy of the item's properties, which
// SetSequenceTime animates. Engine thread only.
class AnimationItemProcessor : public AnimationComponent, public GPU::GraphicalObject
{
public:
    AnimationItemProcessor(GPU::Renderer& renderer, Animation& animation, AnimationItem& item);
    ~AnimationItemProcessor() override;

    void SetSequenceTime(double time, bool forward);
    virtual void SetTexture(GPU::Texture& texture);
    int Display() override;

    const std::vector<AnimationItemProperty>& GetValues() const { return values_; }
    const PropertyValue* GetValue(const wchar_t* name) const;
    GPUSurface& GetSurface() const { return *surface_; }

protected:
    // Writes the four corners (and for custom quads the texture coordinates) into the surface.
    virtual void WriteGeometry() = 0;

    Animation& animation_;
    AnimationItem& item_;
    std::vector<AnimationItemProperty> values_;
    std::unique_ptr<GPUSurface> surface_;
};

class AnimationItemQuadProcessor : public AnimationItemProcessor
{
public:
    using AnimationItemProcessor::AnimationItemProcessor;

protected:
    void WriteGeometry() override;
};

class AnimationItemCustomQuadProcessor : public AnimationItemProcessor
{
public:
    using AnimationItemProcessor::AnimationItemProcessor;

protected:
    void WriteGeometry() override;
};

// The words of the text properties; false for a word outside its table.
bool GetBlendingFunctionFromString(const std::wstring& word, int& value);
bool GetBlendingSrcFactorFromString(const std::wstring& word, int& value);
bool GetBlendingDstFactorFromString(const std::wstring& word, int& value);
bool GetSamplerColorFunctionFromString(const std::wstring& word, int& value);
bool GetSamplerColorArgFromString(const std::wstring& word, int& value);
bool GetSamplerAlphaFunctionFromString(const std::wstring& word, int& value);
bool GetSamplerAlphaArgFromString(const std::wstring& word, int& value);

// One animation drawn by one pass: a processor per item, the cues of the last time shown.
class AnimationObject : public GPU::GraphicalObject
{
public:
    AnimationObject(GPU::Renderer& renderer, Animation& animation);
    ~AnimationObject() override;

    bool Init();
    void SetSequenceTime(double time, bool forward);
    void SetTexture(GPU::Texture& texture);
    // Needs a time set first.
    int Display() override;

    double GetSequenceTime() const { return time_; }
    int GetStartCue() const { return startCue_; }
    int GetTargetCue() const { return targetCue_; }
    const std::vector<std::unique_ptr<AnimationItemProcessor>>& GetProcessors() const { return processors_; }

private:
    Animation& animation_;
    std::vector<std::unique_ptr<AnimationItemProcessor>> processors_;
    int startCue_ = -1;
    int targetCue_ = -1;
    double time_ = 0.0;
};
