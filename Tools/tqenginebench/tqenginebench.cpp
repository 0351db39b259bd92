// tqenginebench [FRAMES] [--window] [--engine-only]: the mapping engine's frame beside a plain OpenGL draw of
// the same meshes, in one run on one offscreen renderer; the plain draw has its own context sharing the
// picture. With --window the 1920 x 1080 case is performed on a window of the X display ($DISPLAY,
// a screen of at least 1920 x 1080) as on the program's fullscreen output: the frame is the whole
// frame up to its present, multisampled (the preference's default) and not, also through the
// group's render target copied onto the display; the picture is read from the window.
//
// An output group with 8 surfaces (4 rotated rectangles, 4 curved 31 x 31 warp grids) showing one
// picture is loaded from a generated mapping file, in two cases: a 1920 x 1080 group showing a
// 1920 x 1080 picture (surfaces about half the group's width: minified about 2.2 times), and a
// 960 x 540 group showing a 3840 x 2160 picture (about 9 times). Each engine frame (messages, the
// graph, the group's render target, present) and each plain frame (clear, the same vertex arrays
// in the same order with one textured program, alpha blending) ends with glFinish. The forms run
// in blocks of 10 frames, each round starting one form later, so that all see the same load;
// medians are printed with their ratios. Fails when the engine's picture is not the plain draw's.
//
// The engine's frame in three forms: as it is (each surface's picture through the filter its
// scale needs), every picture through the anisotropic trilinear sampler (the engine before it
// chose), and level 0 only with every vertex of the warp grids (before the picture had mip levels
// and the grids were thinned). Then the plain draw of every vertex through each filter alone, and
// a live picture (a new frame uploaded each time) drawn in four ways: level 0 only through the
// anisotropic filter or bilinearly, its mip levels made each frame, a half-size copy each frame.

#include "Model/TQOutputGroup.h"
#include "Model/TQOutputManager.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"
#include "Model/VisualSources/TQImageSource.h"
#include "Model/VisualSources/TQSourcePool.h"
#include "Persistency/TQMappingFile.h"

#include "EngineAdapter.h"
#include "Files/SafeSave.h"
#include "GL/GLContext.h"
#include "GPU/Renderer/Renderer.h"
#include "GPU/OpenGL/GLApi.h"
#include "Graph/Graph.h"
#include "GraphData/GraphData.h"
#include "GraphData/GraphOutputGroupData.h"
#include "GraphData/GraphVirtualScreen/GraphVirtualScreenData.h"
#include "Graph/GraphDrawing.h"
#include "LibBase/System/Debug/TQLog.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace TQ;
namespace gl = TQ::GPU::gl;

namespace
{

// The output group's size and the picture's, set for each case the bench runs.
int kW = 1920, kH = 1080;
int kPictureW = 1920, kPictureH = 1080;
// --engine-only: the first case and the engine's own frame only, for runs side by side with
// another build of the bench.
bool gEngineOnly = false;

// The performance's output of a case: offscreen (no window: the group's render target is the
// picture), or a window of the X display as the program's fullscreen output, multisampled or not.
struct CaseOutput
{
    Display* display = nullptr;
    Window window = 0;
    bool multiSampled = false;
};

class OneDisplay : public I_TQDisplayService
{
public:
    int CreateGPULayout(std::shared_ptr<TQDisplayLayout>& layout) override
    {
        layout = std::make_shared<TQDisplayLayout>();
        layout->adapters.resize(1);
        TQAdapterOutput o;
        o.name = L"Offscreen";
        o.uniqueIdentifier = "1";
        o.currentMode = TQDisplayMode{kW, kH, 60};
        o.modes = {o.currentMode};
        o.modesGenerated = true;
        layout->adapters[0].outputs.push_back(o);
        return 0;
    }
    int GenerateAvailableDisplayModes(TQDisplayLayout&) override { return 0; }
};

std::string gridXml(int n, float cx, float cy, float half, float bend)
{
    std::ostringstream x;
    x << "<OBB c_x=\"0\" c_y=\"0\" w=\"2\" h=\"2\" angle=\"0\"/><GEOMGRID tepol0=\"1\" tepol1=\"3\">"
      << "<GRIDCORE dimx=\"" << n << "\" dimy=\"" << n
      << "\" defcvtype=\"1\" ivs=\"10\" iac=\"0\"><CTRPOINTS>";
    for (int i = 0; i < n; ++i)
    {
        x << "<CTRPOINTSV ch_count=\"" << n << "\">";
        for (int j = 0; j < n; ++j)
        {
            const float s = float(j) / float(n - 1), t = float(i) / float(n - 1);
            const float px = cx - half + 2 * half * s + bend * std::sin(3.14159f * t);
            const float py = cy - half + 2 * half * t + bend * std::sin(3.14159f * s);
            x << "<CTRPT uvx=\"" << s << "\" uvy=\"" << 1 - t << "\" px=\"" << px << "\" py=\"" << py
              << "\" type=\"1\"/>";
        }
        x << "</CTRPOINTSV>";
    }
    x << "</CTRPOINTS><SEGH>";
    for (int i = 0; i < n; ++i)
    {
        x << "<SEG addi=\"0\" count=\"" << n - 1 << "\">";
        for (int j = 0; j + 1 < n; ++j)
            x << "<SEG type=\"1\"/>";
        x << "</SEG>";
    }
    x << "</SEGH><SEGV>";
    for (int j = 0; j < n; ++j)
    {
        x << "<SEG addi=\"0\" count=\"" << n - 1 << "\">";
        for (int i = 0; i + 1 < n; ++i)
            x << "<SEG type=\"1\"/>";
        x << "</SEG>";
    }
    x << "</SEGV></GRIDCORE></GEOMGRID>";
    return x.str();
}

std::string mappingXml()
{
    std::ostringstream sets, order;
    const char* fullGrid =
        "<OBB c_x=\"0\" c_y=\"0\" w=\"2\" h=\"2\" angle=\"0\"/><GEOMGRID tepol0=\"1\" tepol1=\"3\">"
        "<GRIDCORE dimx=\"2\" dimy=\"2\" defcvtype=\"0\" ivs=\"10\" iac=\"0\"><CTRPOINTS>"
        "<CTRPOINTSV ch_count=\"2\"><CTRPT uvx=\"0\" uvy=\"1\" px=\"-1\" py=\"-1\" type=\"0\"/>"
        "<CTRPT uvx=\"1\" uvy=\"1\" px=\"1\" py=\"-1\" type=\"0\"/></CTRPOINTSV>"
        "<CTRPOINTSV ch_count=\"2\"><CTRPT uvx=\"0\" uvy=\"0\" px=\"-1\" py=\"1\" type=\"0\"/>"
        "<CTRPT uvx=\"1\" uvy=\"0\" px=\"1\" py=\"1\" type=\"0\"/></CTRPOINTSV></CTRPOINTS>"
        "<SEGH><SEG addi=\"0\" count=\"1\"><SEG type=\"0\"/></SEG><SEG addi=\"0\" count=\"1\">"
        "<SEG type=\"0\"/></SEG></SEGH><SEGV><SEG addi=\"0\" count=\"1\"><SEG type=\"0\"/></SEG>"
        "<SEG addi=\"0\" count=\"1\"><SEG type=\"0\"/></SEG></SEGV></GRIDCORE></GEOMGRID>";
    for (int k = 0; k < 8; ++k)
    {
        const int id = 200 + 2 * k;
        const float cx = -0.6f + 0.4f * float(k % 4), cy = k < 4 ? 0.45f : -0.45f;
        order << "<VIRTUAL_SCREEN_OUTPUT ID=\"" << id << "\"/>";
        const bool grid = k % 2 == 1;
        std::ostringstream out, sam;
        if (grid)
        {
            out << gridXml(31, cx, cy, 0.45f, 0.05f);
            sam << fullGrid;
        }
        else
        {
            out << "<SIZE X=\"" << cx << "\" Y=\"" << cy
                << "\" WIDTH=\"0.8\" HEIGHT=\"0.8\" ROTATION=\"0.2\"/>";
            sam << "<SIZE X=\"0\" Y=\"0\" WIDTH=\"2\" HEIGHT=\"2\" ROTATION=\"0\"/>";
        }
        const char* kind = grid ? "Grid" : "RotRectangle";
        sets << "<VIRTUAL_SCREEN_SET MAXIMUM_QUALITY_RENDERING=\"true\"><VIRTUAL_SCREEN TYPE=\"Output\" ID=\""
             << id << "\" GEOM_TYPE=\"" << kind << "\" NAME=\"S" << k << "\" LOCK=\"false\" VISIBLE=\"true\">"
             << "<MASK enabled=\"false\" mode=\"0\" invert=\"false\" path=\"\"/><GEOMETRY>" << out.str()
             << "</GEOMETRY></VIRTUAL_SCREEN><VIRTUAL_SCREEN TYPE=\"Sampling\" ID=\"" << id + 1
             << "\" GEOM_TYPE=\"" << kind << "\" NAME=\"S" << k
             << "\" LOCK=\"false\" VISIBLE=\"true\"><GEOMETRY>" << sam.str()
             << "</GEOMETRY></VIRTUAL_SCREEN></VIRTUAL_SCREEN_SET>";
    }
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><TESSAPLANAR version=\"1\"><OUTPUTMANAGER "
         "VERSION=\"2\"><MAPPING>"
      << "<OUTPUT_GROUP ID=\"100\" NAME=\"Bench\"><OUTPUT ID=\"101\" Name=\"Display\" GPUName=\"\" "
         "ADAPTER_OUTPUT_ID=\"1\"/>"
      << "<GROUP_RESOLUTION custres_h=\"0\" custres_v=\"0\" custres_hz=\"0\" scmode=\"0\" active=\"1\" "
         "draft=\"false\" usecustres=\"0\" res_h=\""
      << kW << "\" res_v=\"" << kH << "\" res_hz=\"60\" span_x=\"1\" span_y=\"1\"/>"
      << "<SCREEN_ARRANGEMENT size_x=\"1\" size_y=\"1\"><ARRANGEMENT uid=\"1\"/></SCREEN_ARRANGEMENT>"
      << "<GROUP_BACKGROUND mode=\"0\" path=\"\"/><VIRTUAL_SCREEN_OUTPUT_ZORDER>" << order.str()
      << "</VIRTUAL_SCREEN_OUTPUT_ZORDER>" << sets.str()
      << "</OUTPUT_GROUP></MAPPING></OUTPUTMANAGER></TESSAPLANAR>";
    return x.str();
}

// The same meshes drawn with plain OpenGL: one program, one vertex array per mesh, indices as the
// small renderer's grid mesh makes them (two triangles per cell).
class PlainDraw
{
public:
    bool Init(const std::vector<std::pair<std::vector<::GPU::VERTEX_3P4C2T2T>, std::pair<int, int>>>& meshes,
              unsigned texture)
    {
        texture_ = texture;
        const char* vs =
            "#version 330 core\nlayout(location=0) in vec3 p; layout(location=1) in vec2 t; out vec2 uv;"
            "void main(){ uv = vec2(t.x, 1.0 - t.y); gl_Position = vec4(p, 1.0); }\n";
        const char* fs = "#version 330 core\nin vec2 uv; uniform sampler2D tex; out vec4 c;"
                         "void main(){ c = texture(tex, uv); }\n";
        program_ = gl::CreateProgram();
        for (auto [type, src] :
             {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vs}, {GL_FRAGMENT_SHADER, fs}})
        {
            GLuint s = gl::CreateShader(type);
            gl::ShaderSource(s, 1, &src, nullptr);
            gl::CompileShader(s);
            GLint ok = 0;
            gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
            if (!ok)
                return false;
            gl::AttachShader(program_, s);
            gl::DeleteShader(s);
        }
        gl::LinkProgram(program_);
        for (const auto& [vertices, size] : meshes)
        {
            Mesh m;
            std::vector<uint16_t> indices;
            const int w = size.first, h = size.second;
            for (int r = 0; r + 1 < h; ++r)
                for (int c = 0; c + 1 < w; ++c)
                {
                    const uint16_t a = uint16_t(r * w + c), b = uint16_t(a + 1), d = uint16_t(a + w),
                                   e = uint16_t(d + 1);
                    indices.insert(indices.end(), {a, b, d, b, e, d});
                }
            if (w == 3 && h == 1) // a triangle
                indices = {0, 1, 2};
            m.count = GLsizei(indices.size());
            gl::GenVertexArrays(1, &m.vao);
            gl::BindVertexArray(m.vao);
            gl::GenBuffers(1, &m.vbo);
            gl::BindBuffer(GL_ARRAY_BUFFER, m.vbo);
            gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(vertices[0])),
                           vertices.data(), GL_STATIC_DRAW);
            gl::GenBuffers(1, &m.ibo);
            gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
            gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(),
                           GL_STATIC_DRAW);
            const GLsizei stride = sizeof(::GPU::VERTEX_3P4C2T2T);
            gl::EnableVertexAttribArray(0);
            gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                                    (void*)offsetof(::GPU::VERTEX_3P4C2T2T, x));
            gl::EnableVertexAttribArray(1);
            gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                                    (void*)offsetof(::GPU::VERTEX_3P4C2T2T, u));
            gl::BindVertexArray(0);
            meshes_.push_back(m);
        }
        gl::GenTextures(1, &target_);
        gl::BindTexture(GL_TEXTURE_2D, target_);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kW, kH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl::GenFramebuffers(1, &fbo_);
        gl::BindFramebuffer(GL_FRAMEBUFFER, fbo_);
        gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_, 0);
        const bool complete = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
        return complete;
    }
    GLuint Program() const { return program_; }
    void Frame(GLuint sampled = 0)
    {
        gl::BindFramebuffer(GL_FRAMEBUFFER, fbo_);
        gl::Viewport(0, 0, kW, kH);
        gl::ClearColor(0, 0, 0, 0);
        gl::Clear(GL_COLOR_BUFFER_BIT);
        gl::Enable(GL_BLEND);
        gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl::UseProgram(program_);
        gl::ActiveTexture(GL_TEXTURE0);
        gl::BindTexture(GL_TEXTURE_2D, sampled ? sampled : texture_); // filtered as the caller set it
        gl::Uniform1i(gl::GetUniformLocation(program_, "tex"), 0);
        for (const Mesh& m : meshes_)
        {
            gl::BindVertexArray(m.vao);
            gl::DrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_SHORT, nullptr);
        }
        gl::BindVertexArray(0);
        gl::Disable(GL_BLEND);
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl::Finish();
    }

    // The picture drawn, top row first.
    std::vector<unsigned char> Read() const
    {
        const size_t row = size_t(kW) * 4;
        std::vector<unsigned char> pixels(row * kH), out(row * kH);
        gl::BindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        gl::PixelStorei(GL_PACK_ALIGNMENT, 4);
        gl::ReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        gl::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        for (int r = 0; r < kH; ++r)
            std::copy_n(pixels.data() + size_t(kH - 1 - r) * row, row, out.data() + size_t(r) * row);
        return out;
    }

private:
    struct Mesh
    {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
    };
    std::vector<Mesh> meshes_;
    GLuint program_ = 0, fbo_ = 0, target_ = 0, texture_ = 0;
};

// A live picture as the frame-sharing source receives it: each frame a new picture into a texture of
// its size, then what the form does with it before the outputs sample it:
// 0 nothing, sampled through the anisotropic filter at level 0 (its only smoothing);
// 1 nothing, sampled bilinearly at level 0 (no smoothing);
// 2 its mip levels made again (glGenerateMipmap), sampled at the nearest level bilinearly;
// 3 a half-size copy drawn from it, sampled bilinearly.
class LiveFrames
{
public:
    static constexpr int kForms = 4;
    static constexpr const char* kNames[kForms] = {"level 0 only, anisotropic", "level 0 only, bilinear",
                                                   "mip levels made each frame, nearest level",
                                                   "a half-size copy each frame, bilinear"};

    bool Init(int w, int h, const std::vector<unsigned char>& rgba, GLuint program)
    {
        w_ = w, h_ = h, pixels_ = rgba, program_ = program;
        gl::GenTextures(1, &frame_);
        gl::BindTexture(GL_TEXTURE_2D, frame_);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
        gl::GenerateMipmap(GL_TEXTURE_2D);
        gl::GenTextures(1, &half_);
        gl::BindTexture(GL_TEXTURE_2D, half_);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w / 2, h / 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl::BindTexture(GL_TEXTURE_2D, 0);
        gl::GenFramebuffers(1, &fbo_);
        gl::BindFramebuffer(GL_FRAMEBUFFER, fbo_);
        gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, half_, 0);
        const bool complete = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
        // The whole target, texture coordinates as the plain program flips them.
        const float quad[] = {-1, -1, 0, 0, 1, 1, -1, 0, 1, 1, -1, 1, 0, 0, 0, 1, 1, 0, 1, 0};
        gl::GenVertexArrays(1, &vao_);
        gl::BindVertexArray(vao_);
        gl::GenBuffers(1, &vbo_);
        gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
        gl::BufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
        gl::EnableVertexAttribArray(0);
        gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
        gl::EnableVertexAttribArray(1);
        gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), (void*)(3 * sizeof(float)));
        gl::BindVertexArray(0);
        return complete;
    }

    // A new frame and the form's work on it; the texture the outputs then sample, its filters set.
    GLuint NewFrame(int form)
    {
        gl::BindTexture(GL_TEXTURE_2D, frame_);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, form == 2 ? 1000 : 0);
        gl::TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w_, h_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                          form == 2 ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
        gl::TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, form == 0 ? 16.0f : 1.0f);
        if (form == 2)
            gl::GenerateMipmap(GL_TEXTURE_2D);
        gl::BindTexture(GL_TEXTURE_2D, 0);
        if (form != 3)
            return frame_;
        gl::BindFramebuffer(GL_FRAMEBUFFER, fbo_);
        gl::Viewport(0, 0, w_ / 2, h_ / 2);
        gl::Disable(GL_BLEND);
        gl::UseProgram(program_);
        gl::ActiveTexture(GL_TEXTURE0);
        gl::BindTexture(GL_TEXTURE_2D, frame_);
        gl::BindVertexArray(vao_);
        gl::DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        gl::BindVertexArray(0);
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
        return half_;
    }

private:
    int w_ = 0, h_ = 0;
    std::vector<unsigned char> pixels_;
    GLuint program_ = 0, frame_ = 0, half_ = 0, fbo_ = 0, vao_ = 0, vbo_ = 0;
};

// What the output window shows, RGBA with alpha 255, top row first; empty when it cannot be read.
std::vector<unsigned char> readWindow(const CaseOutput& out)
{
    XSync(out.display, False);
    XImage* image = XGetImage(out.display, out.window, 0, 0, unsigned(kW), unsigned(kH), AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::vector<unsigned char> pixels(size_t(kW) * kH * 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
        {
            const unsigned long p = XGetPixel(image, x, y);
            unsigned char* q = pixels.data() + (size_t(y) * kW + x) * 4;
            q[0] = (p >> 16) & 0xff, q[1] = (p >> 8) & 0xff, q[2] = p & 0xff, q[3] = 255;
        }
    XDestroyImage(image);
    return pixels;
}

// The engine's picture of the group, top row first; empty when there is none.
std::vector<unsigned char> readGroup(EngineAdapter& engine)
{
    GraphData* data = engine.GetGraphData();
    TQ::GPU::RenderTarget2D* target =
        data && !data->GetGroups().empty() ? data->GetGroups().begin()->second->GetRenderTarget() : nullptr;
    auto* renderer = dynamic_cast<TQ::GPU::OGLRenderer*>(engine.GetRenderer().get());
    std::vector<unsigned char> pixels;
    if (!renderer || renderer->ReadRenderTarget(target, 0, 0, kW, kH, pixels) < 0)
        return {};
    return pixels;
}

// The CPU time this process (every thread of it) has used, in milliseconds.
double processCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1e3 +
           (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) * 1e-3;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

// One case: the engine's frame in its three forms (mip levels or level 0 only, the thinned warp
// meshes or every vertex) and the plain draw, alternating in blocks. 0 when the pictures agree.
// With an output window only the engine's forms are timed, each frame with its present.
int runCase(int frames, const CaseOutput& output)
{
    const bool windowed = output.window != 0;
    char pattern[] = "/tmp/tqenginebench-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    const std::string mapping = dir + "/Mapping.xml", picture = dir + "/picture.png";
    std::string error;
    if (!SafeSave::Save(mapping, mappingXml(), &error))
    {
        std::fprintf(stderr, "tqenginebench: could not write %s: %s\n", mapping.c_str(), error.c_str());
        return 1;
    }
    {
        QImage image(kPictureW, kPictureH, QImage::Format_ARGB32);
        QPainter p(&image);
        QLinearGradient g(0, 0, kPictureW, kPictureH);
        g.setColorAt(0, Qt::red);
        g.setColorAt(0.5, Qt::green);
        g.setColorAt(1, Qt::blue);
        p.fillRect(image.rect(), g);
        p.end();
        image.save(QString::fromStdString(picture));
    }

    OneDisplay displays;
    TQOutputManager manager;
    manager.Init(&displays);
    manager.DisplayHasReconfigured();
    if (!TQMappingFile().Load(mapping, manager, error))
    {
        std::fprintf(stderr, "tqenginebench: %s\n", error.c_str());
        return 1;
    }
    manager.DisplayHasReconfigured();
    TQSourcePool pool;
    TQImageSource* source = pool.LoadSourceImage(std::wstring(picture.begin(), picture.end()));
    if (!source)
        return 1;
    pool.SelectSource(source->GetId());

    // The GPU side of the same machine.
    boost::intrusive_ptr<TQ::GPU::GPULayout> layout(new TQ::GPU::GPULayout());
    {
        auto adapter = std::make_unique<TQ::GPU::GPUAdapter>();
        auto out = std::make_unique<TQ::GPU::GPUAdapterOutput>(adapter.get());
        out->displayID = 1;
        out->width = kW;
        out->height = kH;
        out->GenerateUniqueIdentifier();
        adapter->outputs.push_back(std::move(out));
        layout->adapters.push_back(std::move(adapter));
    }
    boost::intrusive_ptr<TQ::GPU::DisplaySettings> settings(
        new TQ::GPU::DisplaySettings(TQ::GPU::SZELGPUAPI_OPENGL));
    settings->ResyncWithGPULayout(layout);
    for (auto& o : settings->outputs)
    {
        o->enabled = 1;
        o->outputType = TQ::GPU::DisplaySettingsOutput::OutputType_FullscreenCurrentMode;
        auto window = std::make_unique<TQ::GPU::X11ViewOutputWindow>();
        window->SetNativeWindow(output.window);
        o->window = std::move(window);
    }

    EngineAdapter engine(nullptr, manager, &pool);
    engine.SetTimerEnabled(false);
    engine.SetRendererFactory(
        [](const boost::intrusive_ptr<TQ::GPU::GPULayout>& l,
           const boost::intrusive_ptr<TQ::GPU::DisplaySettings>& s, TQ::GPU::ZEL_GPU_DESC_RENDERER& d,
           boost::intrusive_ptr<TQ::GPU::Renderer>& out, std::string*)
        {
            boost::intrusive_ptr<TQ::GPU::X11OGLRenderer> r(
                new TQ::GPU::X11OGLRenderer(TQ::GPU::SZELGPUAPI_OPENGL, nullptr));
            if (r->Create(d, l, s) < 0)
                return -1;
            out = r;
            return 0;
        });
    if (engine.Start(layout, settings, EENGINEADAPTERMODE_PERFORMANCE) < 0 ||
        engine.GetState() != EngineAdapter::State_Running)
    {
        std::fprintf(stderr, "tqenginebench: the engine did not start\n");
        return 1;
    }
    engine.GetGraphData()->SetMultiSampled(output.multiSampled);
    engine.run();
    // The renderer made its context current; the plain draw gets its own, sharing the textures, so
    // that neither sees the other's GL state (the renderer keeps a record of what it bound).
    auto* renderer = dynamic_cast<TQ::GPU::X11OGLRenderer*>(engine.GetRenderer().get());
    std::string contextError;
    std::unique_ptr<PlatformGL::GLContext> plainContext =
        PlatformGL::GLContext::Create(16, 16, PlatformGL::GLContext::GetCurrent(), 0, &contextError);
    if (!renderer || !plainContext)
    {
        std::fprintf(stderr, "tqenginebench: no context for the plain draw: %s\n", contextError.c_str());
        return 1;
    }

    // The meshes as the model has them, in z-order, and the picture the engine samples.
    TQOutputGroup* group = manager.GetOutputGroups().begin()->second;
    std::vector<std::pair<std::vector<::GPU::VERTEX_3P4C2T2T>, std::pair<int, int>>> meshes;
    int grids = 0;
    for (const TQVirtualScreenOutput* s : group->GetZOrder())
    {
        if (!s)
            continue;
        GraphOutputGroupData* g = engine.GetGraphData()->GetGroups().begin()->second;
        GraphVirtualScreenData* d = g->getVirtualScreenOutput(s->GetId());
        const ::GPU::Vector2DI size = d ? d->GetGridMeshSize() : ::GPU::Vector2DI(2, 2);
        grids += s->GetKind() == EVIRTSCREENTGEOMTYPE_GRID;
        meshes.push_back({s->GetVertices(), {size.x, size.y}});
    }
    GraphVirtualScreenData* sampling = engine.GetGraphData()->GetSamplingsById().begin()->second;
    TQ::GPU::Texture2D* texture = sampling ? sampling->GetSamplingTexture() : nullptr;
    PlainDraw plain;
    if (meshes.size() != 8 || grids != 4 || !texture || !plainContext->MakeCurrent() ||
        !plain.Init(meshes, texture->GetOGLName()))
    {
        std::fprintf(stderr, "tqenginebench: the mapping did not load as expected (%zu surfaces, %d grids)\n",
                     meshes.size(), grids);
        return 1;
    }

    // The engine's forms, set on the plain draw's context (the texture is shared, and the engine's
    // renderer keeps a record of what it bound and applied):
    // 0 the engine as it is: each surface's picture through the filter its scale needs;
    // 1 every picture through the anisotropic trilinear sampler (the engine before that choice);
    // 2 level 0 only with bilinear filtering and the anisotropy, every vertex of the warp grids (the
    //   engine before the picture had mip levels and the grids were thinned).
    // 3 (on an output window) as it is, but the group drawn into its render target and the display
    //   showing a copy of it (the engine before the displays drew the screens themselves).
    // Forms 1 and 2 set the filters the anisotropic sampler leaves on the texture; forms 0 and 3
    // set them in their frames.
    const GLuint sampled = texture->GetOGLName();
    auto textureFilter = [&](int maxLevel, GLint minFilter, float anisotropy)
    {
        plainContext->MakeCurrent();
        gl::BindTexture(GL_TEXTURE_2D, sampled);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, maxLevel);
        if (minFilter)
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        if (anisotropy > 0.0f)
            gl::TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
        gl::BindTexture(GL_TEXTURE_2D, 0);
        gl::Finish();
    };
    GraphData* graph = engine.GetGraphData();
    auto useForm = [&](int form)
    {
        const bool asItIs = form == 0 || form == 3;
        if (asItIs)
            textureFilter(1000, 0, 0.0f);
        else
            textureFilter(form == 1 ? 1000 : 0, form == 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR, 16.0f);
        graph->chooseOutputSamplers = asItIs;
        graph->thinOutputMeshes = form != 2;
        graph->drawOutputsDirectly = form != 3;
        renderer->ReclaimCurrentContext();
        // A texture's parameters changed in another context are seen where it is bound again:
        // the engine's context binds its first units again, as they were.
        GLint active = 0;
        gl::GetIntegerv(GL_ACTIVE_TEXTURE, &active);
        for (GLenum unit : {GL_TEXTURE0, GL_TEXTURE1})
        {
            GLint bound = 0;
            gl::ActiveTexture(unit);
            gl::GetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            gl::BindTexture(GL_TEXTURE_2D, 0);
            gl::BindTexture(GL_TEXTURE_2D, GLuint(bound));
        }
        gl::ActiveTexture(GLenum(active));
    };

    // What each filter costs by itself: the plain draw of every vertex sampling the picture through
    // it. The level read alone is the one the first surface's scale picks.
    int surfaceLevel = 0;
    std::vector<int> entries;
    for (GraphVirtualScreenData* d : graph->GetGroups().begin()->second->GetZOrder())
        if (d && d->GetPartner())
        {
            const ::GPU::Vector2DF texels{float(kPictureW), float(kPictureH)};
            const VivAvev::TextureFootprint& f = d->GetOutputFootprint(texels);
            entries.push_back(GraphDrawing::OutputSamplerEntry(f, true));
            if (entries.size() == 1)
                surfaceLevel = std::max(0, int(std::lround(std::log2(std::max(1.0f, f.maxScale)))));
        }
    struct PlainFilter
    {
        const char* name;
        GLint minFilter;
        float anisotropy;
        bool oneLevel;
    };
    const PlainFilter plainFilters[] = {
        {"anisotropic trilinear (the plain draw)", GL_LINEAR_MIPMAP_LINEAR, 16.0f, false},
        {"trilinear", GL_LINEAR_MIPMAP_LINEAR, 1.0f, false},
        {"nearest level, bilinear", GL_LINEAR_MIPMAP_NEAREST, 1.0f, false},
        {"one level for the draw, bilinear", GL_LINEAR, 1.0f, true},
        {"level 0 only, bilinear", GL_LINEAR, 1.0f, false},
    };
    constexpr int kEngineForms = 4, kPlainForms = int(std::size(plainFilters)),
                  kLiveForms = LiveFrames::kForms;
    LiveFrames live;
    {
        QImage frame = QImage(QString::fromStdString(picture)).convertToFormat(QImage::Format_RGBA8888);
        std::vector<unsigned char> rgba(size_t(frame.sizeInBytes()));
        std::copy_n(frame.constBits(), rgba.size(), rgba.begin());
        plainContext->MakeCurrent();
        if (!live.Init(kPictureW, kPictureH, rgba, plain.Program()))
        {
            std::fprintf(stderr, "tqenginebench: no target for the live frames' copy\n");
            return 1;
        }
    }
    auto usePlain = [&](int k)
    {
        const PlainFilter& f = plainFilters[k];
        const bool levelZero = k == kPlainForms - 1;
        textureFilter(levelZero ? 0 : 1000, f.minFilter, f.anisotropy);
        plainContext->MakeCurrent();
        gl::BindTexture(GL_TEXTURE_2D, sampled);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, f.oneLevel ? surfaceLevel : 0);
        gl::BindTexture(GL_TEXTURE_2D, 0);
    };

    using Clock = std::chrono::steady_clock;
    std::vector<double> times[kEngineForms + kPlainForms + kLiveForms];
    // The CPU time of each engine frame, all threads: less moved by other work on a shared machine
    // than the frame's time (the X server's share of a present is not in it).
    std::vector<double> cpuTimes[kEngineForms];
    std::vector<unsigned char> drawnIn[kEngineForms];
    // Offscreen, with no display to draw on, the copy through the group's target is the frame
    // itself; on a window the plain and live forms are left out.
    std::vector<int> rotation;
    for (int k = 0; k < kEngineForms + kPlainForms + kLiveForms; ++k)
        if (gEngineOnly ? k == 0 || (windowed && k == 3) : windowed ? k < kEngineForms : k != 3)
            rotation.push_back(k);
    const int block = 10, forms = int(rotation.size());
    // Blocks of each form in turn, each round starting one form later, so that none always comes
    // first after a switch.
    int round = 0;
    for (int done = 0; done < frames; done += block, ++round)
        for (int k = 0; k < forms; ++k)
        {
            const int form = rotation[size_t((k + round) % forms)];
            if (form < kEngineForms)
                useForm(form);
            else if (form < kEngineForms + kPlainForms)
                usePlain(form - kEngineForms);
            else
                plainContext->MakeCurrent();
            for (int i = 0; i < block; ++i)
            {
                const auto t0 = Clock::now();
                const double cpu0 = processCpuMs();
                if (form < kEngineForms)
                {
                    engine.run();
                    gl::Finish();
                }
                else if (form < kEngineForms + kPlainForms)
                    plain.Frame();
                else
                    plain.Frame(live.NewFrame(form - kEngineForms - kPlainForms));
                times[form].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                if (form < kEngineForms)
                    cpuTimes[form].push_back(processCpuMs() - cpu0);
            }
            if (form < kEngineForms && drawnIn[form].empty())
                drawnIn[form] = windowed ? readWindow(output) : readGroup(engine);
        }
    // The engine's picture beside the plain draw's (every vertex through the anisotropic trilinear
    // sampler, as the engine drew before it chose): a faster engine that drew less would not be
    // faster.
    usePlain(0);
    plain.Frame();
    std::vector<unsigned char> plainDrawn = plain.Read();
    if (windowed) // a window shows no alpha
        for (size_t i = 3; i < plainDrawn.size(); i += 4)
            plainDrawn[i] = 255;
    auto share = [&](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int limit)
    {
        size_t differing = 0;
        for (size_t i = 0; i + 3 < a.size() && a.size() == b.size(); i += 4)
            for (size_t c = 0; c < 4; ++c)
                if (std::abs(int(a[i + c]) - int(b[i + c])) > limit)
                {
                    ++differing;
                    break;
                }
        return a.empty() || a.size() != b.size() ? 1.0 : double(differing) / double(size_t(kW) * kH);
    };
    auto largest = [](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
    {
        int most = a.size() == b.size() ? 0 : 255;
        for (size_t i = 0; i < a.size() && a.size() == b.size(); ++i)
            most = std::max(most, std::abs(int(a[i]) - int(b[i])));
        return most;
    };
    const double differingShare = share(drawnIn[0], plainDrawn, 8);
    double m[kEngineForms + kPlainForms + kLiveForms];
    for (int k = 0; k < kEngineForms + kPlainForms + kLiveForms; ++k)
        m[k] = median(times[k]);
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    int thinned = 0, full = 0;
    for (GraphVirtualScreenData* d : graph->GetGroups().begin()->second->GetZOrder())
        if (d && d->GetKind() == EVIRTSCREENTGEOMTYPE_GRID && d->GetGridMesh())
        {
            graph->thinOutputMeshes = true;
            thinned += d->GetOutputDrawMesh()->TriangleCount();
            full += 2 * (d->GetGridMeshSize().x - 1) * (d->GetGridMeshSize().y - 1);
        }
    std::string chosen;
    for (int e : entries)
        chosen += std::string(chosen.empty() ? "" : " ") + (e == 7   ? "anisotropic"
                                                            : e == 6 ? "trilinear"
                                                                     : "one-level");
    std::printf("renderer: %s\n", reinterpret_cast<const char*>(gl::GetString(GL_RENDERER)));
    std::printf("%dx%d group, %dx%d picture, 8 surfaces (4 curved 31x31 grids, vertex grids %dx%d), %d "
                "frames each%s\n",
                kW, kH, kPictureW, kPictureH, meshes[1].second.first, meshes[1].second.second,
                int(times[0].size()),
                !windowed             ? ""
                : output.multiSampled ? ", on an output window, multisampled (the preference's default)"
                                      : ", on an output window, not multisampled");
    std::printf("  grid triangles drawn: %d thinned of %d; filters chosen: %s\n", thinned, full,
                chosen.c_str());
    std::printf("  engine frame, filter per surface            %.2f ms (median), %.2f ms of CPU\n", m[0],
                median(cpuTimes[0]));
    if (gEngineOnly)
        std::printf("  largest channel difference from the plain draw %d; pixels more than 8 of 255 off: "
                    "%.3f%%\n",
                    largest(drawnIn[0], plainDrawn), differingShare * 100.0);
    else
    {
        std::printf("  engine frame, anisotropic trilinear for all %.2f ms, %.2f ms of CPU\n", m[1],
                    median(cpuTimes[1]));
        std::printf(
            "  engine frame, level 0, every vertex         %.2f ms (before mip levels), %.2f ms of CPU\n",
            m[2], median(cpuTimes[2]));
        std::printf("  ratio filter per surface / anisotropic for all %.3f, / before mip levels %.3f\n",
                    ratio(m[0], m[1]), ratio(m[0], m[2]));
        std::printf(
            "  largest channel difference from the plain draw: filter per surface %d, anisotropic for "
            "all %d, before %d; pixels more than 8 of 255 off: %.3f%%\n",
            largest(drawnIn[0], plainDrawn), largest(drawnIn[1], plainDrawn), largest(drawnIn[2], plainDrawn),
            differingShare * 100.0);
    }
    const bool judged = !output.multiSampled; // multisampled edges differ from the plain draw's
    if (windowed)
    {
        std::printf("  engine frame, through the group's target    %.2f ms (before the displays drew the "
                    "screens), %.2f ms of CPU\n",
                    m[3], median(cpuTimes[3]));
        std::printf("  ratio filter per surface / through the group's target %.3f; largest channel "
                    "difference between the two %d\n",
                    ratio(m[0], m[3]), largest(drawnIn[0], drawnIn[3]));
        engine.Stop();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        if (judged && differingShare > 0.01)
        {
            std::fprintf(stderr, "tqenginebench: the output window's picture is not the plain draw's\n");
            return 1;
        }
        return 0;
    }
    if (!gEngineOnly)
    {
        std::printf("  plain GL draw of every vertex by filter (level read alone: %d):\n", surfaceLevel);
        for (int k = 0; k < kPlainForms; ++k)
            std::printf("    %-40s %.2f ms, %.3f of the anisotropic\n", plainFilters[k].name,
                        m[kEngineForms + k], ratio(m[kEngineForms + k], m[kEngineForms]));
        std::printf("  a live picture, each frame new (uploaded) and drawn as the plain draw:\n");
        for (int k = 0; k < kLiveForms; ++k)
            std::printf("    %-44s %.2f ms, %.3f of the first\n", LiveFrames::kNames[k],
                        m[kEngineForms + kPlainForms + k],
                        ratio(m[kEngineForms + kPlainForms + k], m[kEngineForms + kPlainForms]));
    }
    engine.Stop();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (differingShare > 0.01)
    {
        std::fprintf(stderr, "tqenginebench: the engine's picture is not the plain draw's\n");
        return 1;
    }
    return 0;
}

int main(int argc, char** argv)
{
    int frames = 40;
    bool windowed = false;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--window")
            windowed = true;
        else if (std::string(argv[i]) == "--engine-only")
            gEngineOnly = true;
        else
            frames = std::max(10, std::atoi(argv[i]));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TQLog::SetSink([](const char*, int, const std::wstring&) {});
    if (windowed)
    {
        // The 1080p case as the program performs it: a window of the X display is the output, its
        // frame presented; multisampled as the preference's default, then not.
        PlatformGL::SetBackend(PlatformGL::Backend::X11);
        Display* display = XOpenDisplay(nullptr);
        if (!display)
        {
            std::fprintf(stderr, "tqenginebench: --window needs an X display\n");
            return 1;
        }
        XSetWindowAttributes a{};
        a.override_redirect = True;
        CaseOutput output;
        output.display = display;
        output.window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, unsigned(kW), unsigned(kH),
                                      0, CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &a);
        XMapWindow(display, output.window);
        XSync(display, False);
        int failed = 0;
        for (bool multiSampled : {true, false})
        {
            output.multiSampled = multiSampled;
            failed |= runCase(frames, output);
        }
        XDestroyWindow(display, output.window);
        XCloseDisplay(display);
        return failed;
    }
    PlatformGL::SetBackend(PlatformGL::Backend::Surfaceless);
    // A picture of the output's size on surfaces about half as wide (minified about 2.2 times),
    // then a 3840 x 2160 picture on a 960 x 540 output (about 9 times).
    const int cases[2][4] = {{1920, 1080, 1920, 1080}, {960, 540, 3840, 2160}};
    int failed = 0;
    for (const auto& c : cases)
    {
        kW = c[0], kH = c[1], kPictureW = c[2], kPictureH = c[3];
        failed |= runCase(frames, CaseOutput());
        if (gEngineOnly)
            break;
    }
    return failed;
}
