// enginebench [--frames N] [--size WxH] [--rounds R]
//
// Frames per second of the render graph over 1, 4 and 8 layers of stills in blend modes, beside
// the same pass structure drawn by a plain GL loop in the same run. See README.md.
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

#include "Framework/T_Installable.h"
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
#include "System/DisplayProperties.h"
#include "System/StringService.h"
#include "SystemAdapters/OSX/OSXStringService.h"
#include "SystemAdapters/OSX/StderrTrace.h"
#include "Transitions/TransitionLibrary.h"
#include "Transitions/TransitionProcessor.h"
#include "Transitions/Transparency/TransitionTransparency.h"

namespace
{

// Modes of the layers from the bottom up, as the engine numbers them.
const BlenderCopyMode kModes[8] = {BCM_None,    BCM_Multiply,  BCM_Add,    BCM_Difference,
                                   BCM_Lighten, BCM_Exclusion, BCM_Darken, BCM_Subtract};

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class Preferences : public RenderLayerPreferences
{
public:
    explicit Preferences(GPU::Vector2DI size) : size_(size) {}
    int GetVideoMappingMode() override { return 0; }
    GPU::Vector2DI GetMappingResolution() override { return GPU::Vector2DI(0, 0); }
    void SetMappingResolution(const GPU::Vector2DI&) override {}
    GPU::Vector2DI GetFullScreenSize() override { return size_; }

private:
    GPU::Vector2DI size_;
};

// The plain loop: one pass per layer into two ping-pong targets, each pass reading the picture so
// far and the layer with nearest sampling and mixing them with the layer's mode as the blender
// does.
class PlainLoop
{
public:
    PlainLoop(int width, int height, const std::vector<ZelBitmap*>& pictures) : width_(width), height_(height)
    {
        for (ZelBitmap* picture : pictures)
            layers_.push_back(MakeTexture(picture->GetWidth(), picture->GetHeight(), picture->GetDataPtr(),
                                          picture->GetRowBytes() / 4));
        const uint32_t clear = 0;
        empty_ = MakeTexture(1, 1, reinterpret_cast<const unsigned char*>(&clear), 1);
        for (int i = 0; i < 2; ++i)
        {
            targets_[i] = MakeTexture(width, height, nullptr, width);
            glGenFramebuffers(1, &framebuffers_[i]);
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffers_[i]);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targets_[i], 0);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        program_ = MakeProgram();
    }
    ~PlainLoop()
    {
        glDeleteProgram(program_);
        glDeleteFramebuffers(2, framebuffers_);
        glDeleteTextures(2, targets_);
        glDeleteTextures(1, &empty_);
        for (GLuint texture : layers_)
            glDeleteTextures(1, &texture);
    }

    void Frame(int layers)
    {
        glUseProgram(program_);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glViewport(0, 0, width_, height_);
        GLuint below = empty_;
        for (int i = 0; i < layers; ++i)
        {
            const int into = i % 2;
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffers_[into]);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, below);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, layers_[i % layers_.size()]);
            glUniform1i(modeLocation_, kModes[i % 8]);
            glUniform2f(factorLocation_, 0.0f, 1.0f);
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
            below = targets_[into];
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glUseProgram(0);
        glFinish();
    }

private:
    static GLuint MakeTexture(int width, int height, const unsigned char* pixels, int rowPixels)
    {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rowPixels);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     pixels);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        return texture;
    }

    GLuint MakeProgram()
    {
        static const char* vertex =
            "#version 120\n"
            "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = gl_Vertex; }\n";
        static const char* fragment =
            "#version 120\n"
            "uniform sampler2D below; uniform sampler2D layer; uniform int mode; uniform vec2 factors;\n"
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
            "  float wa = 1.0 - (1.0 - factors.x) * b.a; float wb = factors.y * b.a;\n"
            "  gl_FragColor = clamp(vec4(a.rgb * wa + clamp(m, 0.0, 1.0) * wb, a.a * wa + wb), 0.0, 1.0);\n"
            "}\n";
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
                std::fprintf(stderr, "enginebench: baseline shader: %s\n", log);
            }
            glAttachShader(program, shader);
            glDeleteShader(shader);
        }
        glLinkProgram(program);
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "below"), 0);
        glUniform1i(glGetUniformLocation(program, "layer"), 1);
        modeLocation_ = glGetUniformLocation(program, "mode");
        factorLocation_ = glGetUniformLocation(program, "factors");
        glUseProgram(0);
        return program;
    }

    int width_, height_;
    std::vector<GLuint> layers_;
    GLuint empty_ = 0;
    GLuint targets_[2] = {};
    GLuint framebuffers_[2] = {};
    GLuint program_ = 0;
    GLint modeLocation_ = -1;
    GLint factorLocation_ = -1;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

template <class F> double FramesPerSecond(int frames, F frame)
{
    for (int i = 0; i < 3; ++i)
        frame();
    const double start = Now();
    for (int i = 0; i < frames; ++i)
        frame();
    return frames / (Now() - start);
}

} // namespace

int main(int argc, char** argv)
{
    int frames = 30, rounds = 3, width = 1920, height = 1080;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--frames" && i + 1 < argc)
            frames = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--size" && i + 1 < argc && std::sscanf(argv[++i], "%dx%d", &width, &height) == 2)
            continue;
        else
        {
            std::fprintf(stderr, "usage: enginebench [--frames N] [--size WxH] [--rounds R]\n");
            return 2;
        }
    }
    if (width < 16 || height < 16 || width > 8192 || height > 8192)
    {
        std::fprintf(stderr, "enginebench: size out of range\n");
        return 2;
    }

    T_Installable<Trace>::Install(new StderrTrace());
    T_Installable<StringService>::Install(new OSXStringService());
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
    TransitionLibrary::Instance()->Add(*new TransitionTransparency(TC_Linear), L"Fades");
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
    const char* looks[8] = {
        "gradient:#ff2000-#0030ff", "plasma:fractal",   "gradient:#10e020-#f0f000", "pattern:checkerboard",
        "gradient:#8040c0-#f0a020", "pattern:hexagons", "gradient:#202020-#e0e0e0", "pattern:bricks"};
    std::vector<std::unique_ptr<ImageSource>> stills;
    std::vector<ZelBitmap*> pictures;
    for (int i = 0; i < 8; ++i)
    {
        const std::filesystem::path file = folder / ("still" + std::to_string(i) + ".png");
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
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
        pictures.push_back(stills.back()->GetBitmap());
    }

    Preferences preferences(GPU::Vector2DI(width, height));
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
    PlainLoop plain(width, height, pictures);

    for (int layers : {1, 4, 8})
    {
        // Layer 7 is the bottom: the first picture goes there.
        for (int i = 0; i < LayerList::kLayerCount; ++i)
            LayerList::Instance()->GetLayer(i).Kill();
        for (int i = 0; i < layers; ++i)
        {
            Layer& layer = LayerList::Instance()->GetLayer(7 - i);
            layer.StartVisualSource(stills[i].get());
            layer.SetCopyMode(kModes[i]);
            layer.FindVariable(VarID::TRANSPARENCY)->SetFloat(1.0f);
        }
        std::vector<double> graphFps, plainFps;
        long draws = 0;
        for (int round = 0; round < rounds; ++round)
        {
            const long before = renderer->GetDrawCount();
            graphFps.push_back(FramesPerSecond(frames,
                                               [&]
                                               {
                                                   graph->ProcessFrame();
                                                   glFinish();
                                               }));
            draws = (renderer->GetDrawCount() - before) / (frames + 3);
            plainFps.push_back(FramesPerSecond(frames, [&] { plain.Frame(layers); }));
        }
        const double fps = Median(graphFps), baseline = Median(plainFps);
        std::printf("layers=%d source=still fps=%.1f baseline=%.1f ratio=%.2f draws=%ld\n", layers, fps,
                    baseline, baseline > 0 ? fps / baseline : 0.0, draws);
        std::fflush(stdout);
    }

    for (int i = 0; i < LayerList::kLayerCount; ++i)
        LayerList::Instance()->GetLayer(i).Kill();
    graph->Stop();
    graph->Close();
    T_Singleton<RUDGraph>::Reset();
    T_Singleton<TransitionLibrary>::Reset();
    TransitionProcessor::UnloadResources();
    RenderTargetPool::Instance()->Close();
    GPUResourceService::Instance()->ReleaseResources();
    return 0;
}
