// enginebench [--frames N] [--size WxH] [--rounds R] [--cases still,movie,fused,effect,ffmpeg]
//
// Frames per second of the render graph over 1, 4 and 8 layers of stills and of live H.264 movies
// in blend modes, beside the same pass structure drawn by a plain GL loop in the same run, the
// one-pass ceiling of the movie work and ffmpeg's own blend filters. See README.md.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <time.h>

#include "Effects/Contrast/Contrast.h"
#include "Framework/Path.h"
#include "Framework/T_Installable.h"
#include "Framework/TimeService.h"
#include "Framework/ZelResourcesService.h"
#include "Framework/Trace.h"
#include "Framework/ZelBitmap.h"
#include "GL/GLContext.h"
#include "GPU/GPUResourceService.h"
#include "GPU/RenderTargetPool.h"
#include "GPUService/GPULevelService.h"
#include "GPUService/Renderer.h"
#include "GPUService/Service.h"
#include "Graph/Base/GraphInitParams.h"
#include "Graph/RUDGraph.h"
#include "Model/FourCC.h"
#include "Model/LayerList.h"
#include "Model/RenderLayers/RenderLayerManager.h"
#include "Model/RenderLayers/RenderLayerManagerService.h"
#include "Services/VisualSources/ImageLoaders/ImageSource.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGMoviePlayer.h"
#include "Services/VisualSources/VisualSourceFrame.h"
#include "SourceController/SourceControllerService.h"
#include "System/SysTime.h"
#include "System/DisplayProperties.h"
#include "System/StringService.h"
#include "SystemAdapters/OSX/OSXStringService.h"
#include "SystemAdapters/OSX/StderrTrace.h"
#include "Startup/EngineRegistries.h"
#include "Transitions/TransitionLibrary.h"
#include "Transitions/TransitionProcessor.h"

namespace
{

// Modes of the layers from the bottom up, as the engine numbers them.
const BlenderCopyMode kModes[8] = {BCM_None,    BCM_Multiply,  BCM_Add,    BCM_Difference,
                                   BCM_Lighten, BCM_Exclusion, BCM_Darken, BCM_Subtract};

// One quad over the whole target, texture coordinates 0..1.
void DrawFullScreenQuad()
{
    // Texture row 0 lands at the bottom of the target (t = 0 at y = -1), so a bitmap uploaded
    // first row first comes out with that row at the bottom. LargestDifference counts on this when
    // it flips one of the two pictures.
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
}

double Now()
{
    // The steady clock does not jump when the wall clock is set, so the difference of two calls is
    // a usable duration; a single value means nothing by itself.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The modes the blender draws straight onto the picture below with GL's blending at opacity 1
// (its other modes read both pictures into a second target); add and subtract only for a layer
// without alpha.
bool BlendsInPlace(BlenderCopyMode mode, bool opaque)
{
    // Multiply comes out exact at any layer alpha, because scaling the picture by mix(1, b, alpha)
    // equals the weighted mix. Add and subtract do not: with a = 0.8, b = 0.6 and alpha 0.5 the
    // two-texture mix clamps the sum first and gives 0.4 + 0.5 = 0.9, while blending gives 0.8 +
    // 0.3, clamped to 1.0. With alpha 1 both ways agree.
    return mode == BCM_None || mode == BCM_Multiply || (opaque && (mode == BCM_Add || mode == BCM_Subtract));
}

// Compiles and links one program of the plain loops; a shader that does not compile is said.
GLuint LinkProgram(const char* vertex, const char* fragment)
{
    // The caller owns the returned program and deletes it. The samplers are left at their default
    // unit; each caller sets them after linking.
    GLuint program = glCreateProgram();
    for (auto [type, source] : {std::pair<GLenum, const char*>(GL_VERTEX_SHADER, vertex),
                                std::pair<GLenum, const char*>(GL_FRAGMENT_SHADER, fragment)})
    {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok)
        {
            char log[1024] = {};
            glGetShaderInfoLog(shader, sizeof log, nullptr, log);
            std::fprintf(stderr, "enginebench: shader: %s\n", log);
        }
        glAttachShader(program, shader);
        // GL only marks an attached shader for deletion here; it lives on until the program is
        // deleted, so nobody has to keep the shader names.
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    return program;
}

// The plain loop, in the blender's pass structure: the bottom layer and every layer in a mode
// that reads both pictures take one pass into the other of two ping-pong targets (the picture so
// far and the layer, nearest sampling, the layer's mode; a bottom layer in mode none reads the
// layer alone, as the blender does over nothing); a layer in a mode GL's blending does is drawn
// onto the picture so far, reading the layer only.
class PlainLoop
{
public:
    // Needs a current GL context. The pictures are copied into textures here, so the bitmaps are
    // not read again once the constructor returns.
    PlainLoop(int width, int height, const std::vector<ZelBitmap*>& pictures) : width_(width), height_(height)
    {
        // MakeTexture takes its stride in pixels and the bitmaps give theirs in bytes, hence the
        // division by the four bytes of a BGRA pixel.
        for (ZelBitmap* picture : pictures)
            layers_.push_back(MakeTexture(picture->GetWidth(), picture->GetHeight(), picture->GetDataPtr(),
                                          picture->GetRowBytes() / 4));
        // One transparent black texel, stretched over the whole quad by nearest sampling, stands
        // for the picture below the bottom layer.
        const uint32_t clear = 0;
        empty_ = MakeTexture(1, 1, reinterpret_cast<const unsigned char*>(&clear), 1);
        for (int i = 0; i < 2; ++i)
        {
            // A null pixel pointer allocates storage without filling it. No clear is needed, as
            // the first pass of a frame into a target overwrites all of it with blending off.
            targets_[i] = MakeTexture(width, height, nullptr, width);
            glGenFramebuffers(1, &framebuffers_[i]);
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffers_[i]);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targets_[i], 0);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // One program per mode, its mode a constant: the compiler keeps only that mode's maths, as
        // the blender's own per-mode shaders do.
        for (int mode = 0; mode < BCM_Count; ++mode)
        {
            // Both arrays are indexed by the mode's own number, so Frame can pick a program
            // straight from kModes. A pair is built for each number below BCM_Count, whether or
            // not kModes uses it.
            programs_[mode] = MakeProgram(mode);
            ontoPrograms_[mode] = MakeOntoProgram(mode);
        }
    }
    ~PlainLoop()
    {
        // Deleting GL objects needs the context still current. In main this object is declared
        // after the renderer and so is destroyed before it.
        for (int mode = 0; mode < BCM_Count; ++mode)
        {
            glDeleteProgram(programs_[mode]);
            glDeleteProgram(ontoPrograms_[mode]);
        }
        glDeleteFramebuffers(2, framebuffers_);
        glDeleteTextures(2, targets_);
        glDeleteTextures(1, &empty_);
        for (GLuint texture : layers_)
            glDeleteTextures(1, &texture);
    }

    // The stills have an alpha channel.
    void Frame(int layers) { Frame(layers, layers_, false); }

    // The same passes over textures of the caller's (the movie layers', opaque).
    void Frame(int layers, const std::vector<GLuint>& textures, bool opaque)
    {
        // The graph draws on the same thread between the measured rounds and may leave other state
        // behind, so the state these passes depend on is set again for each frame.
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glViewport(0, 0, width_, height_);
        // `below` is the texture the next two-picture pass reads, and `holder` is the index of the
        // target that contains it, -1 until the first pass. Eight stills go: none into target 0,
        // multiply onto 0, then add, difference, lighten, exclusion, darken and subtract
        // alternately into 1, 0, 1, 0, 1, 0. Opaque movies also add and subtract in place, which
        // leaves four passes into a fresh target after the first layer's own... down to
        // difference, lighten, exclusion and darken.
        GLuint below = empty_;
        int holder = -1;
        for (int i = 0; i < layers; ++i)
        {
            const BlenderCopyMode mode = kModes[i % 8];
            // The bottom layer never gets here, since holder is still -1 and there is no picture
            // to blend onto.
            if (holder >= 0 && BlendsInPlace(mode, opaque))
            {
                // The draw goes into the target that already holds the picture, so neither
                // `holder` nor `below` changes on this path.
                glBindFramebuffer(GL_FRAMEBUFFER, framebuffers_[holder]);
                glUseProgram(ontoPrograms_[mode]);
                glActiveTexture(GL_TEXTURE1);
                glBindTexture(GL_TEXTURE_2D, 0);
                glActiveTexture(GL_TEXTURE0);
                // The modulo repeats the textures when there are more layers than textures; the
                // vector must not be empty.
                glBindTexture(GL_TEXTURE_2D, textures[i % textures.size()]);
                glEnable(GL_BLEND);
                // Reverse subtract computes destination minus source, that is the picture minus
                // the layer: 0.7 - 0.3 = 0.4, and a negative result is clamped to 0 by the
                // fixed-point target. Alpha keeps the adding equation in every mode.
                glBlendEquationSeparate(mode == BCM_Subtract ? GL_FUNC_REVERSE_SUBTRACT : GL_FUNC_ADD,
                                        GL_FUNC_ADD);
                // Multiply drops the source term and scales the picture by the shader's colour.
                // Add and subtract take both colours whole, and mode none is premultiplied over.
                // In all three, alpha becomes b.a + a.a * (1 - b.a), the same as in the
                // two-texture programs.
                if (mode == BCM_Multiply)
                    glBlendFuncSeparate(GL_ZERO, GL_SRC_COLOR, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                else if (mode == BCM_Add || mode == BCM_Subtract)
                    glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                else
                    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                DrawFullScreenQuad();
                // Put back to plain adding for colour and alpha, so that code which later enables
                // blending does not inherit the reversed subtract.
                glBlendEquation(GL_FUNC_ADD);
                glDisable(GL_BLEND);
                continue;
            }
            // Maps -1 to 0, 0 to 1 and 1 to 0. The pass must not write the target it samples,
            // because GL leaves the result of such a feedback loop undefined.
            const int into = holder == 0 ? 1 : 0;
            holder = into;
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffers_[into]);
            // `below` equals empty_ only until the first pass has run, so this is the bottom
            // layer's case. The colour it writes is b.rgb * b.a, which is what the two-texture mix
            // gives over transparent black.
            if (below == empty_ && mode == BCM_None)
            {
                // Over nothing the layer's own one-texture form is the mix, written without blending.
                glUseProgram(ontoPrograms_[mode]);
                glActiveTexture(GL_TEXTURE1);
                glBindTexture(GL_TEXTURE_2D, 0);
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, textures[i % textures.size()]);
                DrawFullScreenQuad();
                below = targets_[into];
                continue;
            }
            // Unit 0 carries the picture so far and unit 1 the layer, as MakeProgram binds its
            // samplers. The one-texture programs read the layer from unit 0 instead.
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, below);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, textures[i % textures.size()]);
            glUseProgram(programs_[mode]);
            DrawFullScreenQuad();
            below = targets_[into];
        }
        // Remembered for ReadPicture; with zero layers it stays -1 and ReadPicture returns
        // nothing.
        picture_ = holder;
        // Unbinding the targets and textures keeps later GL work from drawing into or sampling
        // them. Unit 0 is left active, which MovieFeed::Next relies on when it binds without
        // choosing a unit.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glUseProgram(0);
        // Waits for the drawing to complete, so that the measured time covers the rendering and
        // not just the queueing of commands. The graph's side of each measurement ends with the
        // same call.
        glFinish();
    }

    // The last frame's picture as BGRA words, rows from the bottom (empty before any frame).
    std::vector<uint32_t> ReadPicture() const
    {
        if (picture_ < 0)
            return {};
        std::vector<uint32_t> pixels(static_cast<size_t>(width_) * static_cast<size_t>(height_));
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffers_[picture_]);
        // Packed this way a pixel reads as 0xAARRGGBB in a uint32_t, the same format ReadMaster
        // asks for, so the two pictures compare word by word.
        glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return pixels;
    }

    // Also used by MovieFeed, EffectPasses and main for their own textures. `rowPixels` is the
    // stride in pixels, not bytes; 7680 bytes a row are 1920. The caller owns the returned name.
    static GLuint MakeTexture(int width, int height, const unsigned char* pixels, int rowPixels)
    {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // GL's default minifying filter expects mipmaps, and without them the texture would be
        // incomplete and not sample its pixels. Nearest also keeps texels exact when the texture
        // is as large as the target.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rowPixels);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     pixels);
        // The row length is state of the context and not of the texture; left set, it would skew
        // the next upload that assumes tightly packed rows.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        return texture;
    }

private:
    // Pasted into the source after the #version line, which GLSL wants ahead of all other
    // statements.
    static std::string ModeLine(int mode) { return "const int mode = " + std::to_string(mode) + ";\n"; }

    // The layer alone, as the blend stage takes it: over (premultiplied) or multiply.
    static GLuint MakeOntoProgram(int mode)
    {
        static const char* vertex =
            "#version 120\n"
            "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = gl_Vertex; }\n";
        // For multiply the colour fades towards white as alpha falls, because white leaves the
        // picture unchanged: b = 0.2 at alpha 0.25 gives 0.75 + 0.05 = 0.8. The literal 2 has to
        // equal the value of BCM_Multiply.
        const std::string fragment =
            "#version 120\n"
            "uniform sampler2D layer;\n" +
            ModeLine(mode) +
            "void main() {\n"
            "  vec4 b = texture2D(layer, gl_TexCoord[0].st);\n"
            "  gl_FragColor = vec4(mode == 2 ? mix(vec3(1.0), b.rgb, b.a) : b.rgb * b.a, b.a);\n"
            "}\n";
        GLuint program = LinkProgram(vertex, fragment.c_str());
        // glUniform1i writes to the program in use, so it must be bound first. The value stays
        // with the program, and Frame need not set it again.
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "layer"), 0);
        glUseProgram(0);
        return program;
    }

    // The picture so far and the layer mixed in the layer's mode at full weight.
    static GLuint MakeProgram(int mode)
    {
        static const char* vertex =
            "#version 120\n"
            "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = gl_Vertex; }\n";
        // `m` is the mode's result at full strength and is clamped before the layer's alpha weighs
        // it against the picture. Add with a = 0.5, b = 0.8 and alpha 0.5 gives m = 1.3, clamped
        // to 1.0, then 0.25 + 0.5 = 0.75. Darken and lighten choose one of the two whole colours
        // by luma, not channel by channel. The mode literals have to equal the values of
        // BlenderCopyMode, and FusedPass repeats the same formulas.
        const std::string fragment =
            "#version 120\n"
            "uniform sampler2D below; uniform sampler2D layer;\n" +
            ModeLine(mode) +
            "float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }\n"
            "void main() {\n"
            "  vec4 a = texture2D(below, gl_TexCoord[0].st); vec4 b = texture2D(layer, gl_TexCoord[0].st);\n"
            "  vec3 m = b.rgb;\n"
            "  if (mode == 2) m = a.rgb * b.rgb;\n"
            "  else if (mode == 3) m = a.rgb + b.rgb;\n"
            "  else if (mode == 4) m = a.rgb - b.rgb;\n"
            "  else if (mode == 5) m = abs(a.rgb - b.rgb);\n"
            "  else if (mode == 6) m = a.rgb + b.rgb - 2.0 * a.rgb * b.rgb;\n"
            "  else if (mode == 7) m = luma(b.rgb) < luma(a.rgb) ? b.rgb : a.rgb;\n"
            "  else if (mode == 8) m = luma(b.rgb) > luma(a.rgb) ? b.rgb : a.rgb;\n"
            "  float wa = 1.0 - b.a;\n"
            "  gl_FragColor = clamp(vec4(a.rgb * wa + clamp(m, 0.0, 1.0) * b.a, a.a * wa + b.a), 0.0, 1.0);\n"
            "}\n";
        GLuint program = LinkProgram(vertex, fragment.c_str());
        glUseProgram(program);
        // These units match the binding order in Frame; swapping them would turn subtract around
        // and exchange the picture with the layer.
        glUniform1i(glGetUniformLocation(program, "below"), 0);
        glUniform1i(glGetUniformLocation(program, "layer"), 1);
        glUseProgram(0);
        return program;
    }

    int width_, height_;
    // The stills' textures, owned here. Textures handed to the other Frame overload stay the
    // caller's.
    std::vector<GLuint> layers_;
    GLuint empty_ = 0;
    GLuint targets_[2] = {};
    GLuint framebuffers_[2] = {};
    int picture_ = -1; // the target holding the last frame's picture
    // Programs reading both the picture and the layer, indexed by mode number; ontoPrograms_ holds
    // the ones that read the layer alone.
    GLuint programs_[BCM_Count] = {};
    GLuint ontoPrograms_[BCM_Count] = {};
};

// The program clock of the movie cases: one clip frame per engine frame, whatever the wall clock
// says, so every frame of every case needs one new decoded picture per layer.
class StepClock : public SysTime
{
public:
    // Time stands still between two calls unless main moves `now`, so a slow frame does not make
    // the engine skip clip frames.
    int GetMilliSecs() override { return now; }
    // Milliseconds. The movie and effect cases add kClipFrameMs before each graph frame, warm-up
    // frames included.
    int now = 0;
};

// Has to agree with rate=25 in MakeClips: 1000 / 25 = 40.
constexpr int kClipFrameMs = 40; // the clips' 25 frames a second
// The clip length handed to ffmpeg, and also the point from which MovieFeed::Next works out when
// to start over.
constexpr int kClipSeconds = 12;

// Eight 1080p H.264 clips made by ffmpeg (kept in the bench folder between runs), each a test
// picture turned to another hue.
bool MakeClips(const std::filesystem::path& folder, int width, int height, std::vector<std::string>& clips)
{
    // Appends eight paths in layer order and returns false at the first encode that fails.
    for (int i = 0; i < 8; ++i)
    {
        // The size is part of the name, so runs at different sizes keep separate clips. The rate,
        // length and encoder settings are not: after changing those, the old files must be deleted
        // or they will be used again.
        const std::filesystem::path file =
            folder / ("clip" + std::to_string(i) + "-" + std::to_string(width) + "x" +
                      std::to_string(height) + ".mp4");
        clips.push_back(file.string());
        if (std::filesystem::exists(file))
            continue;
        // ffmpeg writes to a .part.mp4 name and the file gets its final name only when the encode
        // succeeded. An interrupted run therefore leaves nothing that the existence check would
        // take for a finished clip. The hue turns by 45 degrees a clip, from 0 to 315.
        const std::string command =
            "ffmpeg -v error -y -f lavfi -i testsrc2=size=" + std::to_string(width) + "x" +
            std::to_string(height) + ":rate=25:duration=" + std::to_string(kClipSeconds) +
            " -vf hue=h=" + std::to_string(i * 45) +
            " -c:v libx264 -preset veryfast -g 25 -pix_fmt yuv420p '" + file.string() + ".part.mp4' && mv '" +
            file.string() + ".part.mp4' '" + file.string() + "'";
        if (std::system(command.c_str()) != 0)
            return false;
    }
    return true;
}

// The decoding side of the plain loops: the same FFmpeg players the layers use, each on its own
// worker, one frame asked for ahead and uploaded into a BGRA texture as soon as it is there.
class MovieFeed
{
public:
    bool Open(const std::vector<std::string>& clips, int count, int width, int height)
    {
        // `count` must not exceed the number of clips. A false return means the feed must not be
        // used for frames.
        for (int i = 0; i < count; ++i)
        {
            const std::wstring path(clips[i].begin(), clips[i].end());
            auto player = std::make_unique<FFMPEGMoviePlayer>(path.c_str(), true, true);
            if (!player->Init() || !player->Start(true))
                return false;
            VisualSourceFrame* frame = player->AllocateFrame();
            if (!frame)
                return false;
            // players_, frames_ and textures run in parallel: index i is the same layer in all
            // three, and they grow together only after each step for that layer has worked.
            players_.push_back(std::move(player));
            frames_.push_back(frame);
            textures.push_back(PlainLoop::MakeTexture(width, height, nullptr, width));
        }
        // The first pictures are asked for here, so that the first Next already has a request to
        // wait for.
        for (size_t i = 0; i < players_.size(); ++i)
            request(i, 0.0);
        return true;
    }
    ~MovieFeed()
    {
        for (size_t i = 0; i < players_.size(); ++i)
        {
            // The outstanding request is waited for first, because the worker may still be writing
            // into the frame. Only then is the frame ended and given back, and the player stopped
            // and closed after that.
            players_[i]->WaitForFrame();
            players_[i]->EndRequestFrame(*frames_[i]);
            players_[i]->ReleaseFrame(frames_[i]);
            players_[i]->Stop();
            players_[i]->Close();
        }
        if (!textures.empty())
            glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    }

    // Waits for each layer's picture of this frame, uploads it and asks for the next one.
    void Next()
    {
        // position_ is the time of the picture to ask for, not of the one about to be uploaded.
        // The first call uploads the picture of 0.00 s requested by Open and asks for 0.04 s.
        position_ += kClipFrameMs / 1000.0;
        // Starts over once the position passes 11 s, about 275 frames in, so that no request comes
        // near the end of the 12 s clip.
        if (position_ > kClipSeconds - 1.0)
            position_ = 0.0;
        for (size_t i = 0; i < players_.size(); ++i)
        {
            // Time spent waiting for a late decoder counts in the measured frame, so the plain
            // loops' rates include decoding as the graph's do.
            players_[i]->WaitForFrame();
            ZelBitmap* bitmap = frames_[i]->bitmap_;
            // Held while GL reads the bitmap's memory. glTexSubImage2D has taken its copy of
            // client memory when it returns, so the lock can go straight after.
            players_[i]->Lock();
            glBindTexture(GL_TEXTURE_2D, textures[i]);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, bitmap->GetRowBytes() / 4);
            // Refills the existing storage instead of allocating anew. The bitmap must fit the
            // size the texture was made with in Open; the clips are encoded at that same size.
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, bitmap->GetWidth(), bitmap->GetHeight(), GL_BGRA,
                            GL_UNSIGNED_INT_8_8_8_8_REV, bitmap->GetDataPtr());
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            players_[i]->Unlock();
            // Comes after the upload because each layer has a single frame, which the new request
            // reuses. The player can then decode while this thread draws.
            request(i, position_);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    // Public so that the loops can sample them directly. The names stay the same for the feed's
    // life; only their contents change with each Next.
    std::vector<GLuint> textures;

private:
    void request(size_t i, double time) { players_[i]->RequestFrame(*frames_[i], time); }

    std::vector<std::unique_ptr<FFMPEGMoviePlayer>> players_;
    // Raw pointers from each player's AllocateFrame, handed back to the same player by
    // ReleaseFrame in the destructor.
    std::vector<VisualSourceFrame*> frames_;
    double position_ = 0.0;
};

// The contrast effect the effect case puts on every layer: brightness 0.6, contrast 0.3, as the
// engine's "Contrast" maps them, (c + v) * (1 + k) with v = (0.6 - 0.5) - 0.5 * 0.3.
constexpr float kEffectBrightness = 0.6f, kEffectContrast = 0.3f;
const char* kEffectLine = "b.rgb = clamp((b.rgb + vec3(-0.05)) * 1.3, 0.0, 1.0);\n";

// The ceiling: all the layers (eight unless told) blended in one full-screen pass with nearest
// sampling, each mode as the blender mixes it; with `effect` each layer's picture goes through
// the contrast effect first, in the same pass.
class FusedPass
{
public:
    // `count` may be at most eight, the length of kModes, and it fixes the shader's array sizes
    // and loop bound.
    explicit FusedPass(int count = 8, bool effect = false) : count_(count)
    {
        static const char* vertex =
            "#version 120\n"
            "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = gl_Vertex; }\n";
        std::string modes;
        // Builds the mode list as comma-separated numbers in layer order, bottom first, for the
        // constant array in the shader.
        for (int i = 0; i < count; ++i)
            modes += (i ? ", " : "") + std::to_string(kModes[i]);
        const std::string n = std::to_string(count);
        // The loop carries `a`, the picture so far, from layer to layer in a register where
        // PlainLoop would write it to a target and read it back. It starts transparent black, like
        // PlainLoop's empty texture, and uses the same mode formulas.
        const std::string fragment =
            "#version 120\n"
            "uniform sampler2D layers[" +
            n +
            "];\n"
            "const int modes[" +
            n + "] = int[" + n + "](" + modes +
            ");\n"
            "float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }\n"
            "void main() {\n"
            "  vec4 a = vec4(0.0);\n"
            "  for (int i = 0; i < " +
            n +
            "; ++i) {\n"
            "    vec4 b = texture2D(layers[i], gl_TexCoord[0].st); int mode = modes[i];\n" +
            (effect ? std::string("    ") + kEffectLine : std::string()) +
            "    vec3 m = b.rgb;\n"
            "    if (mode == 2) m = a.rgb * b.rgb;\n"
            "    else if (mode == 3) m = a.rgb + b.rgb;\n"
            "    else if (mode == 4) m = a.rgb - b.rgb;\n"
            "    else if (mode == 5) m = abs(a.rgb - b.rgb);\n"
            "    else if (mode == 6) m = a.rgb + b.rgb - 2.0 * a.rgb * b.rgb;\n"
            "    else if (mode == 7) m = luma(b.rgb) < luma(a.rgb) ? b.rgb : a.rgb;\n"
            "    else if (mode == 8) m = luma(b.rgb) > luma(a.rgb) ? b.rgb : a.rgb;\n"
            "    float wa = 1.0 - b.a;\n"
            "    a = clamp(vec4(a.rgb * wa + clamp(m, 0.0, 1.0) * b.a, a.a * wa + b.a), 0.0, 1.0);\n"
            "  }\n"
            "  gl_FragColor = a;\n"
            "}\n";
        program_ = LinkProgram(vertex, fragment.c_str());
        glUseProgram(program_);
        // Each element of a sampler array is a uniform location of its own here; element i reads
        // texture unit i.
        for (int i = 0; i < count; ++i)
            glUniform1i(glGetUniformLocation(program_, ("layers[" + std::to_string(i) + "]").c_str()), i);
        glUseProgram(0);
    }
    ~FusedPass() { glDeleteProgram(program_); }

    // Draws into the caller's framebuffer. `textures` should hold as many entries as the
    // constructor's count, since the shader samples that many units.
    void Frame(int width, int height, GLuint framebuffer, const std::vector<GLuint>& textures)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, width, height);
        // The shader has already mixed the layers, so its result must replace the target's
        // contents and not be blended with them.
        glDisable(GL_BLEND);
        glUseProgram(program_);
        for (size_t i = 0; i < textures.size() && i < static_cast<size_t>(count_); ++i)
        {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
            glBindTexture(GL_TEXTURE_2D, textures[i]);
        }
        DrawFullScreenQuad();
        // Counts down so that unit 0 is the active one at the end; MovieFeed::Next binds its
        // textures to whichever unit is active.
        for (int i = count_ - 1; i >= 0; --i)
        {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glUseProgram(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glFinish();
    }

private:
    int count_;
    GLuint program_ = 0;
};

// The plain loop's effect: the contrast effect drawn from each layer's texture into a target of
// its own, nearest sampling, one pass per layer, as an effect element draws it.
class EffectPasses
{
public:
    // Gives each layer its own texture and framebuffer, because PlainLoop::Frame needs all the
    // processed pictures at once afterwards.
    EffectPasses(int count, int width, int height) : width_(width), height_(height)
    {
        static const char* vertex =
            "#version 120\n"
            "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = gl_Vertex; }\n";
        // Alpha passes through unchanged, so an opaque movie picture is still opaque after the
        // effect and may be blended in place.
        const std::string fragment = std::string("#version 120\n"
                                                 "uniform sampler2D layer;\n"
                                                 "void main() {\n"
                                                 "  vec4 b = texture2D(layer, gl_TexCoord[0].st);\n  ") +
                                     kEffectLine + "  gl_FragColor = b;\n}\n";
        program_ = LinkProgram(vertex, fragment.c_str());
        glUseProgram(program_);
        glUniform1i(glGetUniformLocation(program_, "layer"), 0);
        glUseProgram(0);
        for (int i = 0; i < count; ++i)
        {
            textures.push_back(PlainLoop::MakeTexture(width, height, nullptr, width));
            GLuint framebuffer = 0;
            glGenFramebuffers(1, &framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures.back(), 0);
            framebuffers_.push_back(framebuffer);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    ~EffectPasses()
    {
        // The textures belong to this object; PlainLoop only borrows them during a frame.
        glDeleteProgram(program_);
        glDeleteFramebuffers(static_cast<GLsizei>(framebuffers_.size()), framebuffers_.data());
        glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    }

    void Frame(const std::vector<GLuint>& inputs)
    {
        glDisable(GL_BLEND);
        glViewport(0, 0, width_, height_);
        glUseProgram(program_);
        glActiveTexture(GL_TEXTURE0);
        // inputs[i] is drawn into textures[i], so layer order is kept. There is no glFinish here:
        // PlainLoop::Frame follows in the same measured frame and waits for these passes too.
        for (size_t i = 0; i < framebuffers_.size() && i < inputs.size(); ++i)
        {
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffers_[i]);
            glBindTexture(GL_TEXTURE_2D, inputs[i]);
            DrawFullScreenQuad();
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        glUseProgram(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    std::vector<GLuint> textures; // the effect's pictures, one per layer

private:
    // Size of each target and of the viewport; the inputs are sampled by 0..1 coordinates,
    // whatever their own size.
    int width_, height_;
    GLuint program_ = 0;
    std::vector<GLuint> framebuffers_;
};

// The user's offline alternative: ffmpeg's blend filters over the same eight clips, to nowhere.
double FfmpegBlendFps(const std::vector<std::string>& clips, int frames)
{
    std::string command = "ffmpeg -v error -nostdin";
    for (const std::string& clip : clips)
        command += " -i '" + clip + "'";
    // Seven filters in a chain, each taking the result so far and the next input, so the command
    // needs exactly eight clips. The modes are a list of its own and not kModes, which makes this
    // rate a comparison of workload and not of pictures.
    command += " -filter_complex \"[0][1]blend=all_mode=screen[a];[a][2]blend=all_mode=multiply[b];"
               "[b][3]blend=all_mode=addition[c];[c][4]blend=all_mode=overlay[d];"
               "[d][5]blend=all_mode=difference[e];[e][6]blend=all_mode=lighten[f];"
               "[f][7]blend=all_mode=normal:all_opacity=0.5[out]\" -map \"[out]\" -frames:v " +
               std::to_string(frames) + " -f null -";
    // The time covers the whole process: starting up, decoding eight clips and blending. The null
    // muxer leaves out encoding and writing a file.
    const double start = Now();
    if (std::system(command.c_str()) != 0)
        return 0.0;
    return frames / (Now() - start);
}

// The master output of the graph's last frame as BGRA words, rows from the bottom.
std::vector<uint32_t> ReadMaster(GPU::Renderer& renderer, RUDGraph& graph, int width, int height)
{
    // The cast gives null for a missing texture or one of another kind. That or a different size
    // returns an empty vector, which LargestDifference reports as 255.
    auto* target = dynamic_cast<GPU::RenderTarget2D*>(graph.GetMasterOutputTexture());
    if (!target || target->GetSize() != GPU::Vector2DI(width, height))
        return {};
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    if (renderer.BeginScene(*target) == 0)
        glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    renderer.EndScene();
    return pixels;
}

// The largest difference of a channel between the graph's picture and the plain loop's, which
// holds the same picture upside down (the graph puts a picture's first row at the top); 255 when
// either is missing.
int LargestDifference(const std::vector<uint32_t>& graph, const std::vector<uint32_t>& plain, int width,
                      int height)
{
    // Different sizes count as missing too, which also keeps the indexing below within both
    // vectors.
    if (graph.empty() || graph.size() != plain.size())
        return 255;
    int largest = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Row y of the graph's picture is compared with row height - 1 - y of the plain one:
            // at 1080 rows, row 0 with row 1079.
            const uint32_t a = graph[static_cast<size_t>(y) * width + x];
            const uint32_t b = plain[static_cast<size_t>(height - 1 - y) * width + x];
            // Walks the four bytes of the word, alpha included. Bytes 0x80 and 0x7E give a
            // difference of 2, and the largest over all pixels is kept.
            for (int shift = 0; shift < 32; shift += 8)
                largest = std::max(largest, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                                     static_cast<int>((b >> shift) & 0xFF)));
        }
    return largest;
}

double Median(std::vector<double> values)
{
    // Sorts its own copy, so the caller's order is kept. For an even number of values it takes the
    // upper of the middle two: 10 and 20 give 20.
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// CPU seconds of the calling thread: the engine thread's serial work per frame, which the
// rasteriser's threads cannot take off it.
double ThreadCpu()
{
    // Time this thread spends asleep, such as waiting for a decoder, is not counted, so the figure
    // can be far below the frame's wall time.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One measured run of frames, as FramesPerSecond returns it and Rounds collects it.
struct Rate
{
    double fps = 0.0;
    double cpuMs = 0.0; // this thread's CPU per frame
};

// `frame` has to wait for its own GL work, or the rate would count submitted frames and not
// finished ones. `frames` must be above zero; main raises it to at least 1.
template <class F> Rate FramesPerSecond(int frames, F frame)
{
    // Three unmeasured frames let first-use costs pass before the clocks start. Draw counts taken
    // around this call include them, which is why main divides by frames + 3.
    for (int i = 0; i < 3; ++i)
        frame();
    const double start = Now(), cpu = ThreadCpu();
    for (int i = 0; i < frames; ++i)
        frame();
    // Wall time gives the rate and thread CPU time the milliseconds: 30 frames in 0.5 s are 60
    // fps, and 0.06 s of CPU over them is 2 ms a frame.
    return {frames / (Now() - start), (ThreadCpu() - cpu) * 1000.0 / frames};
}

// Medians of the rounds' rates and CPU times.
struct Rounds
{
    // The two lists are sorted apart, so the median rate and the median CPU time may come from
    // different rounds.
    std::vector<double> fps, cpuMs;
    void Add(const Rate& rate)
    {
        fps.push_back(rate.fps);
        cpuMs.push_back(rate.cpuMs);
    }
    double Fps() const { return Median(fps); }
    double CpuMs() const { return Median(cpuMs); }
};

} // namespace

// Reads the options, starts the engine without a window, runs the chosen cases in a fixed order
// and takes everything down again. Returns 2 for a wrong option or size and 1 when something
// cannot be started or made.
int main(int argc, char** argv)
{
    int frames = 30, rounds = 3, width = 1920, height = 1080;
    std::string cases = "still,movie,fused,effect,ffmpeg";
    std::vector<int> layerCounts = {1, 4, 8};
    for (int i = 1; i < argc; ++i)
    {
        // An option whose value is missing matches no branch and ends in the usage text. So does a
        // --size that does not parse: `arg` still says --size, and the later branches do not match
        // it.
        const std::string arg = argv[i];
        if (arg == "--frames" && i + 1 < argc)
            frames = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--size" && i + 1 < argc && std::sscanf(argv[++i], "%dx%d", &width, &height) == 2)
            continue;
        else if (arg == "--cases" && i + 1 < argc)
            cases = argv[++i];
        else if (arg == "--layers" && i + 1 < argc)
        {
            layerCounts.clear();
            // Reads numbers separated by commas and stops at the first that is not from 1 to 8,
            // keeping those before it: "4,9,2" leaves just 4. Eight is the limit because there are
            // eight modes, stills and clips.
            for (const char* next = argv[++i]; *next;)
            {
                char* end = nullptr;
                const long count = std::strtol(next, &end, 10);
                if (end == next || count < 1 || count > 8)
                    break;
                layerCounts.push_back(static_cast<int>(count));
                next = *end == ',' ? end + 1 : end;
            }
        }
        else
        {
            std::fprintf(stderr, "usage: enginebench [--frames N] [--size WxH] [--rounds R] [--cases LIST] "
                                 "[--layers LIST]\n");
            return 2;
        }
    }
    // With a comma at both ends a name is found only as a whole entry, wherever it stands in the
    // list; a longer word that merely contains it does not match.
    cases = "," + cases + ",";
    auto runs = [&](const char* name)
    { return cases.find("," + std::string(name) + ",") != std::string::npos; };
    if (width < 16 || height < 16 || width > 8192 || height > 8192)
    {
        std::fprintf(stderr, "enginebench: size out of range\n");
        return 2;
    }

    T_Installable<Trace>::Install(new StderrTrace());
    T_Installable<StringService>::Install(new OSXStringService());
    // The plain pointer is kept beside the installed clock so that the cases can move the time
    // forward themselves.
    auto* clock = new StepClock;
    SysTime::Install(clock);
    // The engine's shaders, from the program folder beside this executable.
    T_Installable<ZelResourcesService>::Install(new ZelResourcesService());
    std::error_code ignored;
    // Resolves the running executable's real path, so the folders are found whatever the working
    // directory is. For /x/bin/enginebench the shaders are looked for in /x/Resources/Shaders/CG.
    const std::filesystem::path bin = std::filesystem::canonical("/proc/self/exe", ignored).parent_path();
    Path::SetAlias(L"shaders", (bin.parent_path() / "Resources" / "Shaders" / "CG").wstring().c_str());
    Path::SetAlias(L"res", (bin.parent_path() / "Resources").wstring().c_str());
    // Chosen ahead of Boot, so that the GL context can come up without a window or display.
    PlatformGL::SetBackend(PlatformGL::Backend::Surfaceless);
    bool a = false, b = false, c = false;
    if (GPU::Service::Boot(a, b, c) != 0)
    {
        std::fprintf(stderr, "enginebench: the GPU service did not start\n");
        return 1;
    }
    DisplayProperties properties;
    properties.width = width;
    properties.height = height;
    // Owned here and declared before the GL helpers below, which are therefore destroyed while it
    // still exists. The display, the renderer and the pool all get the benchmark's size.
    std::unique_ptr<GPU::Renderer> renderer(T_Installable<GPU::Service>::Instance()->CreateRenderer(
        properties, GPU::Vector2DI(width, height), GPU::RendererParameters()));
    if (!renderer)
    {
        std::fprintf(stderr, "enginebench: no renderer\n");
        return 1;
    }
    GPULevelService::Instance()->Classify(renderer->GetGPUCapabilities());
    GPUResourceService::Instance()->Initialize();
    GPUResourceService::Instance()->CreateResources(*renderer);
    RenderTargetPool::Instance()->Init(*renderer, GPU::Vector2DI(width, height));
    EngineRegistries::Boot();
    // The same parameters, with a borrowed renderer pointer, are used again for the graph's Init
    // further down.
    GraphInitParams params;
    params.renderer = renderer.get();
    params.mappingMode = 0;
    if (!TransitionLibrary::Instance()->OnGraphInit(params))
    {
        std::fprintf(stderr, "enginebench: the blender did not start\n");
        return 1;
    }

    // Eight stills, one per layer.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "enginebench";
    std::filesystem::create_directories(folder);
    // One look per layer, bottom first, all distinct, so that each mode has different pictures to
    // work on.
    const char* looks[8] = {
        "gradient:#ff2000-#0030ff", "plasma:fractal",   "gradient:#10e020-#f0f000", "pattern:checkerboard",
        "gradient:#8040c0-#f0a020", "pattern:hexagons", "gradient:#202020-#e0e0e0", "pattern:bricks"};
    std::vector<std::unique_ptr<ImageSource>> stills;
    std::vector<ZelBitmap*> pictures;
    // The files stay in the temporary folder and are reused by later runs of the same names.
    for (int i = 0; i < 8; ++i)
    {
        const std::filesystem::path file = folder / ("still" + std::to_string(i) + ".png");
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        // The built-in patterns are small images, so tile: repeats them over the full size, while
        // gradients and plasma are generated at that size. The fixed seed makes the plasma
        // repeatable, and PNG32 forces an alpha channel into the file.
        const std::string command =
            std::string(looks[i]).rfind("pattern", 0) == 0
                ? "convert -size " + size + " tile:" + looks[i] + " PNG32:" + file.string()
                : "convert -seed 1 -size " + size + " " + looks[i] + " PNG32:" + file.string();
        if (!std::filesystem::exists(file) && std::system(command.c_str()) != 0)
        {
            std::fprintf(stderr, "enginebench: could not make %s\n", file.c_str());
            return 1;
        }
        stills.push_back(std::make_unique<ImageSource>(Path(file.wstring()), FILETYPE_PNG));
        stills.back()->ActivateImageSizer(false);
        if (!stills.back()->Init())
        {
            std::fprintf(stderr, "enginebench: could not open %s\n", file.c_str());
            return 1;
        }
        // Borrowed from the ImageSource, which must stay alive while PlainLoop's constructor reads
        // the bitmaps.
        pictures.push_back(stills.back()->GetBitmap());
    }

    // The manager is given a pointer to these preferences, so they are declared first and outlive
    // it.
    FixedRenderLayerPreferences preferences(GPU::Vector2DI(width, height));
    RenderLayerManager manager;
    manager.Init(nullptr, &preferences);
    manager.ReconstructDefaultRenderZones(false);
    RenderLayerManagerService table;
    table.SetFolders(folder.wstring());
    table.Init(&manager);
    table.Update(false);

    RUDGraph* graph = RUDGraph::Instance();
    graph->SetRenderLayerManager(&manager);
    if (!graph->Init(params) || !graph->Start())
    {
        std::fprintf(stderr, "enginebench: the graph did not start\n");
        return 1;
    }
    // Made once the renderer has brought up GL. It serves the movie and effect cases as well,
    // through the overload that takes the caller's textures.
    PlainLoop plain(width, height, pictures);

    for (int layers : layerCounts)
    {
        if (!runs("still"))
            break;
        // Layer 7 is the bottom: the first picture goes there.
        for (int i = 0; i < LayerList::kLayerCount; ++i)
            LayerList::Instance()->GetLayer(i).Kill();
        // Picture i goes to layer 7 - i, so four layers fill 7, 6, 5 and 4. All layers were killed
        // just before, so none from the previous count is still drawn. Full opacity matches the
        // plain loop, which mixes at full weight.
        for (int i = 0; i < layers; ++i)
        {
            Layer& layer = LayerList::Instance()->GetLayer(7 - i);
            layer.StartVisualSource(stills[i].get());
            layer.SetCopyMode(kModes[i]);
            layer.FindVariable(VarID::TRANSPARENCY)->SetFloat(1.0f);
        }
        Rounds graphFps, plainFps;
        long draws = 0;
        // Graph and plain loop take turns within a round, so a slow change in the machine's speed
        // touches both about equally, and the medians drop single outliers.
        for (int round = 0; round < rounds; ++round)
        {
            const long before = renderer->GetDrawCount();
            graphFps.Add(FramesPerSecond(frames,
                                         [&]
                                         {
                                             graph->ProcessFrame();
                                             glFinish();
                                         }));
            // The count also holds the three warm-up frames of FramesPerSecond, so they belong in
            // the divisor.
            draws = (renderer->GetDrawCount() - before) / (frames + 3);
            plainFps.Add(FramesPerSecond(frames, [&] { plain.Frame(layers); }));
        }
        // Both sides must have drawn the same picture for their rates to compare.
        graph->ProcessFrame();
        glFinish();
        // The plain loop's last measured frame drew these same layers and is still in its target.
        // 0 means identical pictures; 255 can also mean that one of them was missing.
        const int difference = LargestDifference(ReadMaster(*renderer, *graph, width, height),
                                                 plain.ReadPicture(), width, height);
        const double fps = graphFps.Fps(), baseline = plainFps.Fps();
        // A ratio above 1 means the graph is faster than the plain loop.
        std::printf("layers=%d source=still fps=%.1f baseline=%.1f ratio=%.2f draws=%ld cpu_ms=%.3f "
                    "baseline_cpu_ms=%.3f difference=%d\n",
                    layers, fps, baseline, baseline > 0 ? fps / baseline : 0.0, draws, graphFps.CpuMs(),
                    plainFps.CpuMs(), difference);
        // Shows each result as soon as it is known, and keeps it if a later case ends the program.
        std::fflush(stdout);
    }

    // Live movies: every frame of every case takes one new decoded picture per layer.
    std::vector<std::string> clips;
    // Done whichever cases were chosen. The first run at a new size spends its time here, outside
    // the measurements.
    if (!MakeClips(folder, width, height, clips))
    {
        std::fprintf(stderr, "enginebench: ffmpeg could not make the clips\n");
        return 1;
    }
    // The graph's own players, reused over all layer counts and by the effect case. MovieFeed
    // opens separate ones, so neither side takes decoded frames from the other.
    std::vector<std::unique_ptr<FFMPEGMoviePlayer>> movies;
    for (const std::string& clip : clips)
    {
        const std::wstring path(clip.begin(), clip.end());
        movies.push_back(std::make_unique<FFMPEGMoviePlayer>(path.c_str(), true, true));
        if (!movies.back()->Init())
        {
            std::fprintf(stderr, "enginebench: could not open %s\n", clip.c_str());
            return 1;
        }
    }
    double movieFps8 = 0.0;
    // Nine entries let the layer count be the index. A count that was not measured stays 0, and
    // its ratio prints as 0.00.
    std::vector<double> movieFps(9, 0.0); // by layer count
    for (int layers : layerCounts)
    {
        if (!runs("movie"))
            break;
        for (int i = 0; i < LayerList::kLayerCount; ++i)
            LayerList::Instance()->GetLayer(i).Kill();
        for (int i = 0; i < layers; ++i)
        {
            Layer& layer = LayerList::Instance()->GetLayer(7 - i);
            layer.StartVisualSource(movies[i].get());
            layer.SetCopyMode(kModes[i]);
            layer.FindVariable(VarID::TRANSPARENCY)->SetFloat(1.0f);
        }
        // A new feed for each count, with just as many players as layers; it is closed at the end
        // of the loop body, before the next count is measured.
        MovieFeed feed;
        if (!feed.Open(clips, layers, width, height))
        {
            std::fprintf(stderr, "enginebench: the plain loop's players did not start\n");
            return 1;
        }
        Rounds graphFps, plainFps;
        long draws = 0;
        size_t targets = 0;
        for (int round = 0; round < rounds; ++round)
        {
            const long before = renderer->GetDrawCount();
            const size_t made = RenderTargetPool::Instance()->GetCreatedCount();
            graphFps.Add(FramesPerSecond(frames,
                                         [&]
                                         {
                                             // The step comes before the frame, so each graph
                                             // frame sees a time 40 ms later and asks the movies
                                             // for a new picture.
                                             clock->now += kClipFrameMs;
                                             graph->ProcessFrame();
                                             glFinish();
                                         }));
            draws = (renderer->GetDrawCount() - before) / (frames + 3);
            // The first round warms the pool up; a later one must make no target.
            if (round > 0)
                targets += RenderTargetPool::Instance()->GetCreatedCount() - made;
            // The movies are opaque, so add and subtract are drawn in place here, unlike with the
            // stills. The two sides keep their own clip positions, and no picture comparison is
            // made in this case.
            plainFps.Add(FramesPerSecond(frames,
                                         [&]
                                         {
                                             feed.Next();
                                             plain.Frame(layers, feed.textures, true);
                                         }));
        }
        const double fps = graphFps.Fps(), baseline = plainFps.Fps();
        movieFps[layers] = fps;
        if (layers == 8)
            movieFps8 = fps;
        std::printf("layers=%d source=movie fps=%.1f baseline=%.1f ratio=%.2f draws=%ld targets=%zu "
                    "cpu_ms=%.3f baseline_cpu_ms=%.3f\n",
                    layers, fps, baseline, baseline > 0 ? fps / baseline : 0.0, draws, targets,
                    graphFps.CpuMs(), plainFps.CpuMs());
        std::fflush(stdout);
    }
    // The ceiling of each layer count the run has; eight when it has none of the movie case.
    std::vector<int> fusedCounts = layerCounts;
    // Without movie rates to set against it the ceiling is measured once, at the full eight
    // layers.
    if (!runs("movie"))
        fusedCounts = {8};
    for (int layers : fusedCounts)
    {
        if (!runs("fused"))
            break;
        MovieFeed feed;
        if (!feed.Open(clips, layers, width, height))
            return 1;
        FusedPass fused(layers);
        // The single pass needs one target of its own; PlainLoop's ping-pong pair is private to
        // it.
        GLuint output = PlainLoop::MakeTexture(width, height, nullptr, width), framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, output, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        Rounds fusedFps;
        for (int round = 0; round < rounds; ++round)
            fusedFps.Add(FramesPerSecond(frames,
                                         [&]
                                         {
                                             feed.Next();
                                             fused.Frame(width, height, framebuffer, feed.textures);
                                         }));
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &output);
        const double ceiling = fusedFps.Fps();
        // movie_ratio is the graph's movie rate as a share of this ceiling: 60 fps against 120
        // gives 0.50.
        std::printf("layers=%d source=fused-ceiling fps=%.1f movie_ratio=%.2f\n", layers, ceiling,
                    ceiling > 0 ? movieFps[layers] / ceiling : 0.0);
        std::fflush(stdout);
    }
    // Live movies each through the contrast effect: the graph, the plain loop (an effect pass per
    // layer, then the blend passes) and the ceiling (effects and blends in one pass), alternating.
    for (int layers : layerCounts)
    {
        if (!runs("effect"))
            break;
        // Lives for one layer count only, and the layers are given its address below, so they must
        // drop it before this loop body ends.
        Contrast contrast;
        if (!contrast.Init(*renderer))
        {
            std::fprintf(stderr, "enginebench: the contrast effect did not start\n");
            return 1;
        }
        for (int i = 0; i < LayerList::kLayerCount; ++i)
            LayerList::Instance()->GetLayer(i).Kill();
        for (int i = 0; i < layers; ++i)
        {
            Layer& layer = LayerList::Instance()->GetLayer(7 - i);
            layer.StartVisualSource(movies[i].get());
            layer.SetCopyMode(kModes[i]);
            layer.FindVariable(VarID::TRANSPARENCY)->SetFloat(1.0f);
            // Connects the effect and its two parameters to the layer, with the same values from
            // which kEffectLine is worked out.
            layer.FindVariable(VarID::EFFECT)->SetPointer(&contrast);
            layer.FindVariable(VarID::FXPARAM1)->SetFloat(kEffectBrightness);
            layer.FindVariable(VarID::FXPARAM2)->SetFloat(kEffectContrast);
        }
        MovieFeed feed;
        if (!feed.Open(clips, layers, width, height))
        {
            std::fprintf(stderr, "enginebench: the plain loop's players did not start\n");
            return 1;
        }
        EffectPasses effects(layers, width, height);
        // The effect goes into the same shader as the blending, so the ceiling has no extra pass
        // or intermediate target for it.
        FusedPass fused(layers, true);
        GLuint output = PlainLoop::MakeTexture(width, height, nullptr, width), framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, output, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        Rounds graphFps, plainFps, fusedFps;
        long draws = 0;
        for (int round = 0; round < rounds; ++round)
        {
            const long before = renderer->GetDrawCount();
            graphFps.Add(FramesPerSecond(frames,
                                         [&]
                                         {
                                             clock->now += kClipFrameMs;
                                             graph->ProcessFrame();
                                             glFinish();
                                         }));
            draws = (renderer->GetDrawCount() - before) / (frames + 3);
            plainFps.Add(FramesPerSecond(frames,
                                         [&]
                                         {
                                             // The effect passes read the feed's textures and the
                                             // blend passes read the effect's, so these three
                                             // calls have to stay in this order.
                                             feed.Next();
                                             effects.Frame(feed.textures);
                                             plain.Frame(layers, effects.textures, true);
                                         }));
            fusedFps.Add(FramesPerSecond(frames,
                                         [&]
                                         {
                                             // Uses the same feed as the plain loop and carries on
                                             // from the clip position where that one stopped.
                                             feed.Next();
                                             fused.Frame(width, height, framebuffer, feed.textures);
                                         }));
        }
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &output);
        // Starts letting go of `contrast`, whose address the layers hold; Close below must come
        // after the graph has processed the kill.
        for (int i = 0; i < LayerList::kLayerCount; ++i)
            LayerList::Instance()->GetLayer(i).Kill();
        // The layers let go of their processors before the effect goes.
        graph->ProcessFrame();
        graph->ProcessFrame();
        contrast.Close();
        const double fps = graphFps.Fps(), baseline = plainFps.Fps(), ceiling = fusedFps.Fps();
        std::printf("layers=%d source=movie-effect fps=%.1f baseline=%.1f ratio=%.2f ceiling=%.1f "
                    "ceiling_ratio=%.2f draws=%ld cpu_ms=%.3f\n",
                    layers, fps, baseline, baseline > 0 ? fps / baseline : 0.0, ceiling,
                    ceiling > 0 ? fps / ceiling : 0.0, draws, graphFps.CpuMs());
        std::fflush(stdout);
    }
    if (runs("ffmpeg"))
    {
        // At least 100 frames, so that starting the process and opening the clips weighs less in
        // the rate.
        const double offline = FfmpegBlendFps(clips, std::max(frames, 100));
        // Set against the graph's eight-layer movie rate, which is 0 if that case was not run.
        std::printf("layers=8 source=ffmpeg-blend fps=%.1f movie_ratio=%.2f\n", offline,
                    offline > 0 ? movieFps8 / offline : 0.0);
        std::fflush(stdout);
    }

    // The layers were given plain pointers to the stills and movies, so they are emptied before
    // the graph stops and long before those sources are destroyed.
    for (int i = 0; i < LayerList::kLayerCount; ++i)
        LayerList::Instance()->GetLayer(i).Kill();
    graph->Stop();
    graph->Close();
    // The singletons are reset here while the renderer still exists. Left to static destruction
    // they would go after main's locals, the renderer among them.
    T_Singleton<RUDGraph>::Reset();
    SourceControllerService::Instance()->Close();
    T_Singleton<SourceControllerService>::Reset();
    // The players close only once the graph and the source controller, which worked with them, are
    // gone.
    for (auto& movie : movies)
        movie->Close();
    movies.clear();
    T_Singleton<TransitionLibrary>::Reset();
    TransitionProcessor::UnloadResources();
    // The pool and the shared GPU resources were set up from the renderer, so they are released
    // before it is destroyed on return.
    RenderTargetPool::Instance()->Close();
    GPUResourceService::Instance()->ReleaseResources();
    return 0;
}
