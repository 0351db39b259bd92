#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Effects/ShaderFXLoader/FXShape.h"

class Animation;
class AnimationObject;
class FXVariableList;

enum FXAnimationControlMode
{
    FXACM_Speed = 0,
    FXACM_Position = 1
};

// A pass's geometry as a keyframe animation of quads, shown at a time that runs at a speed (free
// or locked to the tempo) or follows a position. Speed, position, fades and the tempo lock are
// numbers, variable names, built-in names or controller channel addresses.
class FXAnimationShape : public FXShape
{
public:
    static FXAnimationShape* parse(const TiXmlElement& element);
    ~FXAnimationShape() override;

    GPU::GraphicalObject* create_graphic_object(GPU::Renderer& renderer, GPU::Mapping& mapping) override;
    FXShape* clone() const override { return new FXAnimationShape(*this); }
    void Trigger(double time, const FXVariableList* variables, const FXVariableList* builtins);

    void SetBPMSyncStr(const std::wstring& text) { bpmSync_ = Narrow(text); }
    void SetSpeedStr(const std::wstring& text);
    void SetPositionStr(const std::wstring& text);
    void SetFadeInStr(const std::wstring& text) { fadeIn_ = Narrow(text); }
    void SetFadeOutStr(const std::wstring& text) { fadeOut_ = Narrow(text); }

    const Animation& GetAnimation() const { return *animation_; }
    // The object built last; every object this shape built is shown at the same time.
    AnimationObject* GetGraphicObject() const { return objects_.empty() ? nullptr : objects_.back(); }
    int GetControlMode() const { return controlMode_; }
    double GetAnimationTime() const { return animationTime_; }

private:
    explicit FXAnimationShape(const std::wstring& name);
    FXAnimationShape(const FXAnimationShape& other);
    static std::string Narrow(const std::wstring& text);

    std::shared_ptr<Animation> animation_;
    // A shape without "control_mode" runs at its speed.
    int controlMode_ = FXACM_Speed;
    std::string bpmSync_ = "off";
    std::string speed_ = "0.6";
    std::string position_ = "elapsed_time";
    std::string fadeIn_ = "0";
    std::string fadeOut_ = "0";
    std::wstring speedName_ = L"0.6";
    std::wstring positionName_ = L"elapsed_time";
    // Owned by the runner's list of graphic objects; engine thread.
    std::vector<AnimationObject*> objects_;
    bool firstTrigger_ = true;
    double animationTime_ = 0.0;
    double lastTriggerTime_ = 0.0;
};
