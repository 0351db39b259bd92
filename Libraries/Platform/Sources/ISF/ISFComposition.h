#pragma once

// ISF compositions: a JSON header of typed inputs and passes, then a GLSL fragment shader. The
// parser needs no GL; the renderer draws in the OpenGL context current on the calling thread.

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace ISF
{

enum class InputType
{
    Event,
    Bool,
    Long,
    Float,
    Point2D,
    Color,
    Image,
    Audio,
    AudioFFT,
    Unknown
};

struct Input
{
    std::string name;
    InputType type = InputType::Unknown;
    std::string label;
    bool hasMinimum = false;
    bool hasMaximum = false;
    double minimum = 0.0;
    double maximum = 1.0;
    std::vector<double> defaultValue; // one number, or 2 (point) or 4 (colour)
};

struct Pass
{
    std::string target; // empty: the output
    bool persistent = false;
    std::string width; // expressions of $WIDTH, $HEIGHT and number inputs; empty: the render size
    std::string height;
};

class Composition
{
public:
    // Null with the reason in `error` for a file that cannot be read or is no ISF composition.
    static std::unique_ptr<Composition> Load(const std::string& path, std::string& error);
    static std::unique_ptr<Composition> Parse(const std::string& text, std::string& error);

    const std::vector<Input>& GetInputs() const { return inputs_; }
    const std::vector<Pass>& GetPasses() const { return passes_; }
    const std::string& GetDescription() const { return description_; }
    // The shader text after the header.
    const std::string& GetShader() const { return shader_; }
    const Input* FindInput(const std::string& name) const;

private:
    Composition() = default;
    std::vector<Input> inputs_;
    std::vector<Pass> passes_;
    std::string description_;
    std::string shader_;
};

// Evaluates a pass size expression: numbers, $WIDTH, $HEIGHT, the named values, + - * /, brackets,
// floor, ceil, round, min, max. False for text it cannot read.
bool EvaluateExpression(const std::string& text, double width, double height,
                        const std::vector<std::pair<std::string, double>>& values, double& result);

class Renderer
{
public:
    // Compiles the composition for a width x height output in the current context; null with
    // the compiler's words in `error`.
    static std::unique_ptr<Renderer> Create(const Composition& composition, int width, int height,
                                            std::string& error);
    ~Renderer(); // needs the context current
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Numbers for a float, long, bool or event input (one value), a point (2), a colour (3 or 4,
    // alpha 1 when 3) or an audio input (its samples, 0..1). False when there is no input of that
    // name or the count does not fit its type.
    bool SetValue(const std::string& name, const double* values, int count);
    // A picture for an image input: BGRA rows of `stride` bytes. False without such an input.
    bool SetImage(const std::string& name, const uint8_t* pixels, int width, int height, int stride,
                  bool bottomUp);
    // Draws every pass at `time` seconds; the last one into the output.
    bool Render(double time);
    // The output as BGRA rows of `stride` bytes, bottom row first.
    bool ReadPixels(uint8_t* pixels, int stride) const;
    unsigned int GetOutputTexture() const;
    unsigned int GetOutputFrameBuffer() const;
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }

private:
    struct Impl;
    Renderer() = default;
    std::unique_ptr<Impl> impl_;
    int width_ = 0;
    int height_ = 0;
};

} // namespace ISF
