/*
 * Draws full-frame quads from two uploaded textures into a private frame buffer. The constructor
 * uploads the pixels, builds the target and links the copy shader; Copy and the public Draw both
 * end in the private Draw, which differs by program and number of textures bound. Link builds the
 * copy program and those of AddProgram alike, so they share one vertex shader and one set of
 * sampler units. Failures leave a zero handle rather than throw.
 */
#include "PlainGLPass.h"

// Must precede the GL headers: glext.h declares functions such as glCreateShader as prototypes
// only when this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

namespace
{

// GLSL 1.20 still has gl_Vertex and gl_MultiTexCoord0, which the glBegin drawing in Draw feeds.
// Positions pass through untransformed, and both textures get the same coordinates.
const char* const kVertex = "#version 120\n"
                            "void main() { gl_Position = gl_Vertex; gl_TexCoord[0] = gl_MultiTexCoord0;\n"
                            "              gl_TexCoord[1] = gl_MultiTexCoord0; }\n";
const char* const kCopy = "#version 120\n"
                          "uniform sampler2D a;\n"
                          "void main() { gl_FragColor = texture2D(a, gl_TexCoord[0].xy); }\n";
// Returns a program the caller must delete, or 0 if a shader does not compile or the link fails.
unsigned int Link(const char* fragment)
{
    auto compile = [](GLenum kind, const char* text)
    {
        GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        GLint ok = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok)
        {
            glDeleteShader(shader);
            return 0u;
        }
        return shader;
    };
    GLuint vertex = compile(GL_VERTEX_SHADER, kVertex);
    GLuint pixel = compile(GL_FRAGMENT_SHADER, fragment);
    GLuint program = 0;
    if (vertex && pixel)
    {
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, pixel);
        glLinkProgram(program);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok)
        {
            glDeleteProgram(program);
            program = 0;
        }
    }
    // Deleting an attached shader just marks it, and it lives until its program goes; a 0 from a
    // failed compile is ignored.
    glDeleteShader(vertex);
    glDeleteShader(pixel);
    if (program)
    {
        // glUniform calls act on the program in use. A name the shader lacks has location -1,
        // which OpenGL ignores silently, so one list serves the copy shader and the callers'
        // shaders.
        glUseProgram(program);
        for (const char* name : {"a", "texture_0"})
            glUniform1i(glGetUniformLocation(program, name), 0);
        for (const char* name : {"b", "texture_1"})
            glUniform1i(glGetUniformLocation(program, name), 1);
        for (const char* name : {"factor", "factor_A", "factor_B"})
            glUniform1f(glGetUniformLocation(program, name), 0.5f);
        glUseProgram(0);
    }
    return program;
}

} // namespace

// Both vectors must hold at least width * height pixels, because glTexImage2D reads that many
// without knowing their size.
PlainGLPass::PlainGLPass(int width, int height, const std::vector<uint32_t>& a,
                         const std::vector<uint32_t>& b)
    : width_(width), height_(height)
{
    glGenTextures(2, textures_);
    const std::vector<uint32_t>* pixels[2] = {&a, &b};
    for (int i = 0; i < 2; ++i)
    {
        glBindTexture(GL_TEXTURE_2D, textures_[i]);
        // The default minifying filter expects mipmaps; with level 0 alone the texture would be
        // incomplete and could not be sampled properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Clears any row length left by other code; 0 means rows are exactly width pixels long.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        // This format and type read each uint32_t as 0xAARRGGBB: 0xFF9E3779 is red 9E, green 37,
        // blue 79, alpha FF.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     pixels[i]->data());
    }
    glGenTextures(1, &target_);
    glBindTexture(GL_TEXTURE_2D, target_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &frameBuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        glDeleteFramebuffers(1, &frameBuffer_);
        // Zero makes IsValid return false.
        frameBuffer_ = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    copyProgram_ = Link(kCopy);
}

// Needs the context current. Zero handles are ignored, so a partly built pass can be destroyed
// too.
PlainGLPass::~PlainGLPass()
{
    for (unsigned int program : programs_)
        glDeleteProgram(program);
    glDeleteProgram(copyProgram_);
    glDeleteFramebuffers(1, &frameBuffer_);
    glDeleteTextures(1, &target_);
    glDeleteTextures(2, textures_);
}

// Puts back the caller's frame buffer and program. Viewport, blending, depth test and texture
// bindings stay as set here.
void PlainGLPass::Draw(unsigned int program, int textures)
{
    GLint previousFrameBuffer = 0, previousProgram = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFrameBuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer_);
    glViewport(0, 0, width_, height_);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    // Texture i goes to unit i, matching the sampler values 0 and 1 set in Link.
    for (int i = 0; i < textures; ++i)
    {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        glBindTexture(GL_TEXTURE_2D, textures_[i]);
    }
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(program);
    // Four corners of clip space make two triangles covering the frame. Coordinate v = 0 lies at y
    // = -1, so texture row 0 lands in target row 0, unflipped.
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glEnd();
    glFinish();
    glUseProgram(static_cast<GLuint>(previousProgram));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFrameBuffer));
}

void PlainGLPass::Copy()
{
    Draw(copyProgram_, 1);
}

unsigned int PlainGLPass::AddProgram(const std::string& fragment)
{
    const unsigned int program = Link(fragment.c_str());
    // Kept so the destructor deletes it; callers must not.
    if (program)
        programs_.push_back(program);
    return program;
}
