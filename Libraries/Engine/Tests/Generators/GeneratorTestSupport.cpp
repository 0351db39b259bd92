/*
 * Gives the generator tests their common steps: write a description into the test's folder, load
 * it, start it on the offscreen renderer, draw a frame and read it back. Load reaches the written
 * file through the "gen" alias, which SetUp points at that folder. The usual order is Load or
 * OnePass with Load, then Run, Frame, Stop and OnGraphClose.
 */
#include "GeneratorTestSupport.h"

#include <cstdlib>

#include "Framework/Path.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/RenderTargetProperties.h"
#include "Generators/GeneratorLibrary.h"
#include "Generators/GeneratorTextures.h"
#include "Services/TempoService.h"
#include "Services/VisualSources/ImageLoaders/PNGLoader.h"
#include "Services/VisualSources/VisualSourceService.h"

// Hides the base class's static function of the same name, so that one has to be called
// explicitly.
void GeneratorTest::SetUpTestSuite()
{
    ShaderFXTest::SetUpTestSuite();
    GeneratorLibrary::Instance();
    bool png = false;
    // The service is shared by the suites of a process; the search keeps a second suite from
    // adding another PNG loader.
    for (VisualHandler* handler : VisualSourceService::Instance()->GetHandlers())
        png = png || dynamic_cast<PNGLoader*>(handler);
    if (!png)
        VisualSourceService::Instance()->AddVisualSourceHandler(new PNGLoader());
}

void GeneratorTest::SetUp()
{
    ShaderFXTest::SetUp();
    // The folder and the renderer come from the base set-up, so these lines must follow it.
    Path::SetAlias(L"gen", folder_.wstring().c_str());
    params_.renderer = renderer_;
    tempo_ = std::make_unique<SteeredTempo>();
    TempoService::Instance()->SetSource(*tempo_);
    ASSERT_TRUE(Picture("p.png", "-size 8x8 xc:#FF0000"));
}

void GeneratorTest::TearDown()
{
    // The service was given the source by reference, so it has to let go before the object is
    // destroyed.
    TempoService::Instance()->ClearSource();
    tempo_.reset();
    ShaderFXTest::TearDown();
}

void GeneratorTest::Beat(bool beat)
{
    tempo_->beat = beat;
}

void GeneratorTest::Tempo(float bpm)
{
    tempo_->tempo = bpm;
}

// Runs ImageMagick's convert through the shell and succeeds only on exit code 0. The # in
// "xc:#FF0000" is harmless unquoted because it doesn't begin a word.
bool GeneratorTest::Picture(const std::string& file, const std::string& recipe)
{
    return std::system(("convert " + recipe + " '" + (folder_ / file).string() + "'").c_str()) == 0;
}

std::unique_ptr<Generator> GeneratorTest::Load(const std::string& name, const std::string& xml)
{
    Write(name + ".xml", xml);
    auto generator =
        std::make_unique<Generator>(::Path(L"gen:" + std::wstring(name.begin(), name.end()) + L".xml"));
    if (!generator->LoadResources())
        return nullptr;
    return generator;
}

// The texts are inserted without escaping, so they must already be valid inside XML attributes and
// elements.
std::string GeneratorTest::OnePass(const std::string& module, const std::vector<std::string>& parameters,
                                   const std::string& textures, const std::string& cameras,
                                   const std::string& passAttributes)
{
    std::string xml = "<Generator name=\"" + module + " test\"><Textures>" + textures + "</Textures>";
    if (!cameras.empty())
        xml += "<Cameras>" + cameras + "</Cameras>";
    xml += "<Passes><pass module=\"" + module + "\" " + passAttributes + ">";
    for (const std::string& p : parameters)
        xml += "<parameter exp=\"" + p + "\"/>";
    return xml + "</pass></Passes></Generator>";
}

// Start is not tried when the initialisation fails. After a false result the caller may still have
// to call OnGraphClose, as the initialisation may have succeeded.
bool GeneratorTest::Run(Generator& generator)
{
    return generator.OnGraphInit(params_) && generator.Start(true);
}

std::vector<uint32_t> GeneratorTest::Frame(Generator& generator, double time)
{
    RenderTargetProperties properties(renderer_->GetSize(), false);
    generator.Trigger(time, &properties);
    GPU::RenderTarget2D* main = generator.GetMainRenderTarget()->GetRenderTarget();
    // Empty when the main target has no render target, so callers should index the result only
    // after a successful Run.
    return main ? Read(*main) : std::vector<uint32_t>();
}
