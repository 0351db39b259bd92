#pragma once

#include <cstdint>
#include <string>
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

    bool IsValid() const { return copyProgram_ && frameBuffer_; }
    // Texture A copied onto the target.
    void Copy();

    // A program of the caller's pixel shader text over A (sampler "texture_0", coordinates
    // gl_TexCoord[0]) and B ("texture_1", gl_TexCoord[1]), with "factor_A" and "factor_B" at 0.5;
    // 0 when it does not compile. The pass owns it.
    unsigned int AddProgram(const std::string& fragment);
    void Draw(unsigned int program) { Draw(program, 2); }

private:
    void Draw(unsigned int program, int textures);

    int width_, height_;
    unsigned int textures_[2] = {};
    unsigned int target_ = 0;
    unsigned int frameBuffer_ = 0;
    unsigned int copyProgram_ = 0;
    std::vector<unsigned int> programs_;
};
