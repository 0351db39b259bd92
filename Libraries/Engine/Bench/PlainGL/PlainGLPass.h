#pragma once

#include <cstdint>
#include <vector>

// The yardstick of the engine benches: full-frame passes written straight in OpenGL, with nothing
// of the GPU service between the program and the driver. Its own 2D textures (nearest sampling,
// BGRA in unsized RGBA, as the engine stores them) and its own frame buffer of the same size.
// Needs a current OpenGL context; every pass ends with glFinish.
class PlainGLPass
{
public:
    // `a` and `b` are width x height BGRA pixels, rows packed.
    PlainGLPass(int width, int height, const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);
    ~PlainGLPass();
    PlainGLPass(const PlainGLPass&) = delete;
    PlainGLPass& operator=(const PlainGLPass&) = delete;

    bool IsValid() const { return copyProgram_ && blendProgram_ && frameBuffer_; }
    // Texture A copied onto the target.
    void Copy();
    // Textures A and B read per pixel and mixed by B's alpha and a factor.
    void Blend();

private:
    void Draw(unsigned int program, int textures);

    int width_, height_;
    unsigned int textures_[2] = {};
    unsigned int target_ = 0;
    unsigned int frameBuffer_ = 0;
    unsigned int copyProgram_ = 0;
    unsigned int blendProgram_ = 0;
};
