/*
 * Builds an animation shape from its XML element and drives what it draws. parse reads the
 * keyframe animation and keeps speed, position, fades and tempo lock as text;
 * create_graphic_object makes an AnimationObject and notes a pointer to it; Trigger turns the
 * texts into numbers, moves one animation time on and hands it to the noted objects. That time and
 * the time of the last trigger are the state carried between calls, so Trigger has to see a
 * steadily rising clock. Objects must be built before Trigger has an effect.
 */
#include "Effects/ShaderFXLoader/FXAnimationShape.h"

#include <cmath>
#include <cstdio>

#include <tinyxml.h>

#include "Effects/Animation/AnimationItemProcessor.h"
#include "Effects/Animation/Model/Animation.h"
#include "Effects/ShaderFXLoader/FXText.h"
#include "Effects/ShaderFXLoader/FXVariable.h"
#include "Framework/Breakpad.h"
#include "Framework/Trace.h"
#include "Services/ControllerService.h"
#include "Services/TempoService.h"

namespace
{
// The value of a source text: a variable of the description, a built-in, a channel (when a name
// is given for that), a number; false when none applies.
bool Resolve(const std::string& text, const std::wstring* channelName, const FXVariableList* variables,
             const FXVariableList* builtins, float& value)
{
    // The order decides name clashes: a variable of the description hides a built-in of the same
    // name, and both hide a channel. A plain number such as "0.6" falls through these lookups and
    // is parsed last.
    if (variables)
        if (const FXVariable* v = variables->get_fx_variable(text))
        {
            value = v->GetValue();
            return true;
        }
    if (builtins)
        if (const FXVariable* v = builtins->get_fx_variable(text))
        {
            value = v->GetValue();
            return true;
        }
    if (channelName && ControllerService::Instance()->ReadChannelValue(*channelName, value))
        return true;
    // Reads a leading number, so "0.5x" gives 0.5. Text with no number at its start, or empty
    // text, returns false, and callers then set their own default.
    return std::sscanf(text.c_str(), "%f", &value) == 1;
}
} // namespace

FXAnimationShape::FXAnimationShape(const std::wstring& name) : FXShape(name, FXST_Animation) {}

// The keyframes are shared with the source through the shared_ptr. The object list and both times
// are left out, so a copy never moves the source's objects and starts its own clock at its first
// trigger.
FXAnimationShape::FXAnimationShape(const FXAnimationShape& o)
    : FXShape(o), animation_(o.animation_), controlMode_(o.controlMode_), bpmSync_(o.bpmSync_),
      speed_(o.speed_), position_(o.position_), fadeIn_(o.fadeIn_), fadeOut_(o.fadeOut_),
      speedName_(o.speedName_), positionName_(o.positionName_), firstTrigger_(true)
{
}

FXAnimationShape::~FXAnimationShape() = default;

std::string FXAnimationShape::Narrow(const std::wstring& text)
{
    return FXText::Narrow(text);
}

// Both forms are needed: variables and numbers are looked up by the narrow text, controller
// channels by the wide one. Setting one without the other would let the two lookups disagree.
void FXAnimationShape::SetSpeedStr(const std::wstring& text)
{
    speed_ = Narrow(text);
    speedName_ = text;
}

void FXAnimationShape::SetPositionStr(const std::wstring& text)
{
    position_ = Narrow(text);
    positionName_ = text;
}

// Returns a new shape that the caller owns, or null when the name, the Animation node, the control
// mode or a source text is refused.
FXAnimationShape* FXAnimationShape::parse(const TiXmlElement& element)
{
    std::wstring name;
    if (!FXText::Attribute(element, "name", name))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Shape name not defined.");
        return nullptr;
    }
    if (!FXText::CheckLength(L"Shape name", name))
        return nullptr;
    const TiXmlElement* node = element.FirstChildElement("Animation");
    if (!node)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"Error parsing AnimationShape, Animation node not found");
        return nullptr;
    }
    std::unique_ptr<FXAnimationShape> shape(new FXAnimationShape(name));
    Animation* animation = nullptr;
    // An exception from the animation parser ends here as a report and a null result, so a bad
    // element refuses the shape instead of unwinding through the loader.
    try
    {
        animation = Animation::Parse(*node);
    }
    catch (...)
    {
        Breakpad::ReportException(__FILE_NAME__, __LINE__);
        return nullptr;
    }
    if (!animation)
        return nullptr;
    shape->animation_.reset(animation);
    std::wstring text;
    if (FXText::Attribute(element, "control_mode", text))
    {
        if (text == L"speed_control")
            shape->controlMode_ = FXACM_Speed;
        else if (text == L"position_control")
            shape->controlMode_ = FXACM_Position;
        else
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Unknown Animation Control Mode: %ls", text.c_str());
            return nullptr;
        }
    }
    // Attributes that are absent skip their setter and leave the default from the class, for
    // example speed "0.6" and bpm_sync "off".
    const struct
    {
        const char* attribute;
        void (FXAnimationShape::*set)(const std::wstring&);
    } sources[] = {{"bpm_sync", &FXAnimationShape::SetBPMSyncStr},
                   {"speed", &FXAnimationShape::SetSpeedStr},
                   {"position", &FXAnimationShape::SetPositionStr},
                   {"fade_in", &FXAnimationShape::SetFadeInStr},
                   {"fade_out", &FXAnimationShape::SetFadeOutStr}};
    for (const auto& source : sources)
        if (FXText::Attribute(element, source.attribute, text))
        {
            if (!FXText::CheckLength(L"Animation shape source", text))
                return nullptr;
            (shape.get()->*source.set)(text);
        }
    return shape.release();
}

GPU::GraphicalObject* FXAnimationShape::create_graphic_object(GPU::Renderer& renderer, GPU::Mapping&)
{
    auto object = std::make_unique<AnimationObject>(renderer, *animation_);
    if (!object->Init())
        return nullptr;
    // Every pass that draws this shape starts at sequence time 0, not only the last one built.
    object->SetSequenceTime(0.0, true);
    // Noted only after Init succeeded, so a failed object, deleted on the early return, never
    // enters the list. Ownership goes to the caller, and the object must outlive later calls to
    // Trigger.
    objects_.push_back(object.get());
    return object.release();
}

void FXAnimationShape::Trigger(double time, const FXVariableList* variables, const FXVariableList* builtins)
{
    // "on" and "off" are fixed words; other text names a user variable that turns the lock on from
    // 0.5 upwards. An unknown name leaves it off.
    bool bpmSync = false;
    if (bpmSync_ == "on")
        bpmSync = true;
    else if (bpmSync_ != "off" && variables)
        if (const FXVariable* v = variables->get_fx_variable(bpmSync_))
            bpmSync = v->GetValue() >= 0.5f;
    float s = 0.6f;
    if (!Resolve(speed_, &speedName_, variables, builtins, s))
        s = 0.6f;
    float p = 0.0f;
    if (!Resolve(position_, &positionName_, variables, builtins, p))
    {
        const FXVariable* elapsed =
            builtins ? builtins->get_fx_variable(std::string("elapsed_time")) : nullptr;
        p = elapsed ? elapsed->GetValue() : 0.0f;
    }
    float fi = 0.0f, fo = 0.0f;
    if (!Resolve(fadeIn_, nullptr, variables, builtins, fi))
        fi = 0.0f;
    if (!Resolve(fadeOut_, nullptr, variables, builtins, fo))
        fo = 0.0f;
    // Folds the position into 0 to 1: -1.25 becomes 0.25 and 2.0 becomes 0, while exactly 1.0
    // stays and means the end. A growing elapsed time thus repeats the sequence.
    p = std::fabs(p);
    if (p > 1.0f)
        p = std::fmod(p, 1.0f);

    // Leaves before firstTrigger_ is cleared, so the clock starts at the first trigger that has
    // something to show.
    if (objects_.empty())
        return;
    // The first trigger only records the time. Without it, dt would span everything from 0 to now
    // and the animation would jump.
    if (firstTrigger_)
    {
        firstTrigger_ = false;
        animationTime_ = 0.0;
        lastTriggerTime_ = time;
        for (AnimationObject* object : objects_)
            object->SetSequenceTime(0.0, true);
        return;
    }
    // The outer tenths are stretched five times. With the rate below, 0.5 stands still, 0.6 gives
    // 1.2, 0.9 gives 4.8, 1.0 becomes 1.4 and gives 10.8, and 0 gives -10.8, playing backwards.
    if (s > 0.9f)
        s = (s - 0.9f) * 5.0f + 0.9f;
    if (s < 0.1f)
        s = (s - 0.1f) * 5.0f + 0.1f;
    const float rate = (s - 0.5f) * 12.0f;
    const double dt = time - lastTriggerTime_;
    if (controlMode_ == FXACM_Speed)
    {
        // Locked to the tempo, the rate is rounded up to a whole number per beat: 1.2 becomes 2,
        // which at tempo 120 moves the time by 4 for a dt of 1.
        if (bpmSync)
            animationTime_ += dt * std::ceil(rate) * TempoService::Instance()->GetTempo() / 60.0;
        else
            animationTime_ += dt * rate;
    }
    else if (controlMode_ == FXACM_Position)
    {
        // The 0.001 keeps position 1 just short of the end: a length of 8 gives 7.999.
        const float target = static_cast<float>(p * (animation_->GetSequenceLength() - 0.001));
        if (animationTime_ > target)
        {
            // A zero fade jumps straight to the target and also keeps the division below from
            // dividing by zero.
            if (fo == 0.0f)
                animationTime_ = target;
            else
            {
                // The fade is the time spent per unit of sequence time: with 2 and a dt of 0.5 the
                // animation moves back 0.25. The clamp stops it at the target instead of swinging
                // around it. Moving forward uses the fade-in the same way.
                animationTime_ += dt * (-1.0 / fo);
                if (animationTime_ < target)
                    animationTime_ = target;
            }
        }
        else if (animationTime_ < target)
        {
            if (fi == 0.0f)
                animationTime_ = target;
            else
            {
                animationTime_ += dt * (1.0 / fi);
                if (animationTime_ > target)
                    animationTime_ = target;
            }
        }
    }
    for (AnimationObject* object : objects_)
        object->SetSequenceTime(animationTime_, true);
    lastTriggerTime_ = time;
}
