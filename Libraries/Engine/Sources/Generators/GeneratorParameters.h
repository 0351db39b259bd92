#pragma once

#include <cstdint>
#include <string>

#include "GPU/Common/Vector2DF.h"
#include "GPU/Common/Vector3DF.h"
#include "GPU/Common/Vector4DF.h"
#include "Framework/T_Singleton.h"
#include "GPUService/GPUTypes.h"

// Typed values of generator module parameters, parsed from the text of a description's
// "parameter" element. A value belongs to one processor and is read on the engine thread.

enum GeneratorParameterType : int32_t
{
    GPT_Value = 0,
    GPT_Vector2D = 1,
    GPT_Vector3D = 2,
    GPT_Vector4D = 3,
    GPT_Color = 4,
    GPT_String = 5
};

class GeneratorParameter
{
public:
    explicit GeneratorParameter(GeneratorParameterType kind) : kind_(kind) {}
    // True only when every number of the kind was read; numbers read before a failure have
    // already replaced the old ones.
    virtual bool InitFromString(std::wstring value) = 0;
    GeneratorParameterType GetKind() const { return kind_; }

protected:
    ~GeneratorParameter() = default;

private:
    GeneratorParameterType kind_;
};

class GeneratorValue : public GeneratorParameter
{
public:
    explicit GeneratorValue(float value = 0.0f) : GeneratorParameter(GPT_Value), value_(value) {}
    bool InitFromString(std::wstring value) override;
    float Get() const { return value_; }
    void Set(float value) { value_ = value; }

private:
    float value_;
};

class GeneratorVector2D : public GeneratorParameter
{
public:
    explicit GeneratorVector2D(const GPU::Vector2DF& value = {})
        : GeneratorParameter(GPT_Vector2D), value_(value)
    {
    }
    bool InitFromString(std::wstring value) override;
    const GPU::Vector2DF& Get() const { return value_; }
    void Set(const GPU::Vector2DF& value) { value_ = value; }

private:
    GPU::Vector2DF value_;
};

class GeneratorVector3D : public GeneratorParameter
{
public:
    explicit GeneratorVector3D(const GPU::Vector3DF& value = {})
        : GeneratorParameter(GPT_Vector3D), value_(value)
    {
    }
    bool InitFromString(std::wstring value) override;
    const GPU::Vector3DF& Get() const { return value_; }
    void Set(const GPU::Vector3DF& value) { value_ = value; }

private:
    GPU::Vector3DF value_;
};

class GeneratorVector4D : public GeneratorParameter
{
public:
    explicit GeneratorVector4D(const GPU::Vector4DF& value = {})
        : GeneratorParameter(GPT_Vector4D), value_(value)
    {
    }
    bool InitFromString(std::wstring value) override;
    const GPU::Vector4DF& Get() const { return value_; }

private:
    GPU::Vector4DF value_;
};

// A fixed colour, or one of five colours animated by the clock, each with a phase of its own.
class GeneratorColor : public GeneratorParameter
{
public:
    enum Animation : int32_t
    {
        Fixed = 0,
        FastRainbow = 1,
        Rainbow = 2,
        Blue = 3,
        Red = 4,
        Green = 5
    };

    explicit GeneratorColor(const GPU::Color& color = GPU::Color(1.0f, 1.0f, 1.0f, 1.0f));
    // "r,g,b,a", "r,g,b" (opaque) or one of the animation names (exact case).
    bool InitFromString(std::wstring value) override;
    // The colour now: the clock's seconds plus the phase for an animated colour.
    GPU::Color GetValue() const;
    // The colour of the animation at t seconds (clock plus phase); the fixed colour for Fixed.
    GPU::Color GetValueAt(double t) const;
    // True for an animated colour, whose value changes with time.
    bool HasChanged() const { return animation_ != Fixed; }
    Animation GetAnimation() const { return animation_; }
    float GetPhase() const { return phase_; }

private:
    GPU::Color color_;
    Animation animation_ = Fixed;
    float phase_; // seconds, in (-20, 0]
};

class GeneratorString : public GeneratorParameter
{
public:
    GeneratorString() : GeneratorParameter(GPT_String) {}
    bool InitFromString(std::wstring value) override
    {
        value_ = std::move(value);
        return true;
    }
    const std::wstring& Get() const { return value_; }

private:
    std::wstring value_;
};

namespace GPU
{
struct Polar
{
    float radius = 0.0f;
    float angle = 0.0f; // radians; 0 along -y, growing towards +x
};
} // namespace GPU

// Polar coordinates in which a radius of 1 reaches the corners (±1, ±1).
class GeneratorTools : public T_Singleton<GeneratorTools>
{
public:
    static void CartesianToPolar(const GPU::Vector2DF& v, GPU::Polar& p);
    static void PolarToCartesian(const GPU::Polar& p, GPU::Vector2DF& v);
};
