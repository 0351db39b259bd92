/*
 * Reads an effect description from XML, checks that its parts fit together and builds the shader
 * programs that run it. Passes refer to shapes, textures, samplers and shaders by name, and those
 * names are looked up again whenever a pass is used. FXLoad must succeed first: it fills the
 * lists, adds missing samplers, validates and works out the GPU level. FXInit then compiles the
 * shaders and stores one program entry per pass, and FXClose releases them again.
 */
#include "Effects/ShaderFXLoader/FXCore.h"

#include <algorithm>
#include <exception>

#include <tinyxml.h>

#include "Effects/ShaderFXLoader/FXText.h"
#include "Framework/Breakpad.h"
#include "Framework/Trace.h"
#include "GPUService/GPULevelService.h"
#include "GPUService/Shader.h"
#include "GPUService/ShaderFactory.h"
#include "GPUService/ShaderProgram.h"

namespace
{
void Log(const wchar_t* text)
{
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", text);
}

// Names a pass may read or draw into without a sampler of the description.
bool NeedsNoSampler(const std::wstring& name)
{
    // "output" is listed because render targets go through the same check, and it is no texture of
    // the description; without it, a pass drawing to the output would be refused. The comparison
    // is exact, including case.
    return name == L"input_visual" || name == L"input_visual_B" || name == L"input_background" ||
           name == L"output" || name == L"reserved_rgb_2_hsv" || name == L"reserved_hsv_2_rgb";
}
} // namespace

// The lists exist from the start because the accessors dereference them without a test, and
// optional sections may never replace them.
FXCore::FXCore()
    : shapes_(std::make_unique<FXShapeList>()), textures_(std::make_unique<FXTextureList>()),
      samplers_(std::make_unique<FXSamplerList>()), passes_(std::make_unique<FXPassList>()),
      shaders_(std::make_unique<FXShaderList>())
{
}

// Each list is copied into a new one, so changes to the copy's lists stay out of the source.
// Programs are not copied: GetShaderProgram returns null on the copy until its own FXInit has run.
FXCore::FXCore(const FXCore& o)
    : id_(o.id_), category_(o.category_), name_(o.name_), iconFile_(o.iconFile_),
      generatesAlpha_(o.generatesAlpha_), gpuLevel_(o.gpuLevel_),
      shapes_(std::make_unique<FXShapeList>(*o.shapes_)), variables_(o.variables_),
      textures_(std::make_unique<FXTextureList>(*o.textures_)),
      samplers_(std::make_unique<FXSamplerList>(*o.samplers_)),
      passes_(std::make_unique<FXPassList>(*o.passes_)), shaders_(std::make_unique<FXShaderList>(*o.shaders_))
{
}

FXCore::~FXCore()
{
    FXClose();
}

// Fills `into` when given, else this object. A null element returns false and changes nothing.
bool FXCore::FXLoad(const TiXmlElement* element, FXCore* into)
{
    FXCore& target = into ? *into : *this;
    return element && target.Read(*element);
}

// Variables, shapes, textures, samplers and shaders are optional; passes are required. Each
// section is fetched by name, so their order in the XML does not matter, and only the first
// element of each name is read. A list replaces the old one only once it has parsed completely,
// but a later refusal does not undo the earlier ones.
bool FXCore::Read(const TiXmlElement& element)
{
    std::wstring text;
    // The id must have exactly four characters, because it is packed into the four bytes of an
    // int32_t below.
    if (!FXText::Attribute(element, "id", text) || text.size() != 4)
    {
        Log(L"Effect \"id\" is not defined");
        return false;
    }
    const std::string narrow = FXText::Narrow(text);
    id_ = 0;
    // The first character lands in the highest byte: "ABCD" becomes 0x41424344. The shift is done
    // unsigned, and each char passes through unsigned char, so a byte above 127 cannot sign-extend
    // over the ones before it.
    for (char c : narrow)
        id_ = static_cast<int32_t>((static_cast<uint32_t>(id_) << 8) | static_cast<unsigned char>(c));
    // No translation catalogue is loaded by this program, so a name shows as written.
    name_ = FXText::AttributeOr(element, "name", L"");
    if (!FXText::CheckLength(L"Effect name", name_))
        return false;
    if (!FXText::Attribute(element, "category", category_))
    {
        Log(L"Effect \"category\" is not defined");
        return false;
    }
    if (!FXText::CheckLength(L"Effect category", category_))
        return false;
    generatesAlpha_ = FXText::AttributeOr(element, "generates_alpha", L"") == L"true";
    // Unlike the id and the category, a missing icon is only logged; loading goes on with an empty
    // file name.
    if (!FXText::Attribute(element, "icon", iconFile_))
    {
        Log(L"Effect \"icon\" is undefined");
        iconFile_.clear();
    }

    if (const TiXmlElement* section = element.FirstChildElement("variables"))
    {
        FXVariableList variables;
        if (!variables.parse(*section))
            return false;
        variables_ = variables;
    }
    if (const TiXmlElement* section = element.FirstChildElement("shapes"))
    {
        auto shapes = std::make_unique<FXShapeList>();
        if (!shapes->parse(*section))
            return false;
        shapes_ = std::move(shapes);
    }
    if (const TiXmlElement* section = element.FirstChildElement("textures"))
    {
        auto textures = std::make_unique<FXTextureList>();
        if (!textures->parse(*section))
            return false;
        textures_ = std::move(textures);
    }
    if (const TiXmlElement* section = element.FirstChildElement("samplers"))
    {
        auto samplers = std::make_unique<FXSamplerList>();
        if (!samplers->parse(*section))
            return false;
        samplers_ = std::move(samplers);
    }
    if (const TiXmlElement* section = element.FirstChildElement("shaders"))
    {
        auto shaders = std::make_unique<FXShaderList>();
        if (!shaders->parse(*section))
            return false;
        shaders_ = std::move(shaders);
    }
    const TiXmlElement* section = element.FirstChildElement("passes");
    if (!section)
    {
        Log(L"No pass definition found. You must define at least one pass.");
        return false;
    }
    auto passes = std::make_unique<FXPassList>();
    if (!passes->parse(*section))
        return false;
    passes_ = std::move(passes);
    // Runs after the textures, samplers and passes are in place, since it compares all three, and
    // before validate, which then checks the added samplers along with the declared ones.
    if (!create_default_samplers())
    {
        Log(L"Couldn't create default sampler");
        return false;
    }
    if (!validate())
        return false;
    // Comes after validate, which has shown that the shader names resolve and their profiles are
    // known, so no shader is skipped when the level is worked out.
    InitGPULevel();
    return true;
}

// Lets a pass name a texture directly: for a texture "blur" without a sampler "blur", one is added
// with that name, reading that texture. A declared sampler of the same name is kept. Returns 0
// when nothing is needed and -1 when no such texture exists.
int FXCore::create_default_sampler_for_texture(const std::wstring& name)
{
    if (NeedsNoSampler(name) || samplers_->get_fx_sampler(name))
        return 0;
    if (!textures_->get_fx_texture(name))
        return -1;
    return samplers_->add_fx_sampler(new FXSampler(name, name));
}

// Covers the inputs and the render target of each pass. A texture used by several passes gets one
// sampler, because the later lookups find the one added first.
bool FXCore::create_default_samplers()
{
    for (int p = 0; p < passes_->GetCount(); ++p)
    {
        const FXPass& pass = *passes_->GetPass(p);
        for (int u = 0; u < pass.unitCount; ++u)
            if (create_default_sampler_for_texture(pass.units[u]) < 0)
                return false;
        if (create_default_sampler_for_texture(pass.renderTarget) < 0)
            return false;
    }
    return true;
}

// Logs the first mismatch and returns false, so one run reports one problem. Later code relies on
// the result: it uses shapes and shaders by name without reporting a missing one.
bool FXCore::validate()
{
    for (int s = 0; s < samplers_->get_fx_sampler_count(); ++s)
    {
        const FXSampler& sampler = *samplers_->get_fx_sampler(s);
        if (!textures_->get_fx_texture(sampler.GetTextureName()))
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"In sampler \"%ls\", \"%ls\" is not a texture name",
                           sampler.GetName().c_str(), sampler.GetTextureName().c_str());
            return false;
        }
    }
    // Only receives the result of the profile lookups; here it matters whether a profile is known,
    // not which level it has. InitGPULevel works out the level itself.
    GPULevel level = 0;
    for (int p = 0; p < passes_->GetCount(); ++p)
    {
        const FXPass& pass = *passes_->GetPass(p);
        // "none" leaves the slot empty on purpose, while another name that finds no shader is an
        // error. Both give a null pointer, so the name has to be tested again to tell them apart.
        const FXShader* pixel =
            pass.pixelShader == L"none" ? nullptr : shaders_->get_shader(pass.pixelShader);
        if (pass.pixelShader != L"none" && !pixel)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"In pass %d, \"%ls\" is not a shader name", p,
                           pass.pixelShader.c_str());
            return false;
        }
        const FXShader* vertex =
            pass.vertexShader == L"none" ? nullptr : shaders_->get_shader(pass.vertexShader);
        if (pass.vertexShader != L"none" && !vertex)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"In pass %d, \"%ls\" is not a shader name", p,
                           pass.vertexShader.c_str());
            return false;
        }
        if (pixel && !ShaderFactory::GetGPULevel(pixel->GetProfile(), level))
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Pixel Shader \"%ls\" profile is unknown: \"%ls\".",
                           pixel->GetName().c_str(), pixel->GetProfile().c_str());
            return false;
        }
        if (vertex && !ShaderFactory::GetGPULevel(vertex->GetProfile(), level))
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Vertex Shader \"%ls\" profile is unknown: \"%ls\".",
                           vertex->GetName().c_str(), vertex->GetProfile().c_str());
            return false;
        }
        if (!shapes_->get_shape(pass.shape))
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"In pass %d, \"%ls\" is not a shape name", p,
                           pass.shape.c_str());
            return false;
        }
        // Stays null for a pass that draws to "output", which has no entry in the texture list;
        // the input check below handles that case by name.
        const FXTexture* target = nullptr;
        if (pass.renderTarget != L"output")
        {
            target = textures_->get_fx_texture(pass.renderTarget);
            if (!target)
            {
                Trace::UserLog(__FILE_NAME__, __LINE__, L"In pass %d, \"%ls\" in not a render target name", p,
                               pass.renderTarget.c_str());
                return false;
            }
            // This test also makes the cast to FXTexture_RenderTarget further down valid.
            if (target->GetKind() != SFTT_RenderTarget)
            {
                Trace::UserLog(__FILE_NAME__, __LINE__,
                               L"In pass %d, texture \"%ls\" is not a render target.", p,
                               pass.renderTarget.c_str());
                return false;
            }
        }
        for (int u = 0; u < pass.unitCount; ++u)
        {
            const std::wstring& unit = pass.units[u];
            if (unit == L"output" && pass.renderTarget == L"output")
            {
                Trace::UserLog(
                    __FILE_NAME__, __LINE__,
                    L"In pass %d, render target \"%ls\" is used as input and output but is not double "
                    L"buffered.",
                    p, L"output");
                return false;
            }
            // Compares the texture behind the sampler, not the sampler's own name: a sampler "s"
            // on texture "rt" is refused in a pass that draws into "rt", unless "rt" is double
            // buffered. Reserved inputs such as "input_visual" may have no sampler and then skip
            // the check.
            const FXSampler* sampler = samplers_->get_fx_sampler(unit);
            if (target && sampler && sampler->GetTextureName() == target->GetName() &&
                !static_cast<const FXTexture_RenderTarget*>(target)->IsDoubleBuffered())
            {
                Trace::UserLog(
                    __FILE_NAME__, __LINE__,
                    L"In pass %d, render target \"%ls\" is used as input and output but is not double "
                    L"buffered.",
                    p, target->GetName().c_str());
                return false;
            }
        }
    }
    return true;
}

// The effect needs the highest level that one of its shaders asks for: levels 1, 3 and 2 give 3.
// Without shaders it stays 0.
void FXCore::InitGPULevel()
{
    GPULevel highest = 0;
    for (int p = 0; p < passes_->GetCount(); ++p)
    {
        GPULevel level = 0;
        if (const FXShader* pixel = get_pixel_shader(p))
            if (ShaderFactory::GetGPULevel(pixel->GetProfile(), level))
                highest = std::max(highest, level);
        if (const FXShader* vertex = get_vertex_shader(p))
            if (ShaderFactory::GetGPULevel(vertex->GetProfile(), level))
                highest = std::max(highest, level);
    }
    gpuLevel_ = highest;
}

// Needs a description that was read successfully. Returns false at the first pass that fails; the
// entries of earlier passes stay until the next FXInit or FXClose.
bool FXCore::FXInit(GPU::Renderer& renderer)
{
    // One program per pass: a second preparation starts over instead of appending.
    programs_.clear();
    for (int p = 0; p < passes_->GetCount(); ++p)
    {
        FXShader* vertex = get_vertex_shader(p);
        FXShader* pixel = get_pixel_shader(p);
        if (vertex && !vertex->Init(renderer))
        {
            Trace::UserLog(__FILE_NAME__, __LINE__,
                           L"Error compiling vertex shader, effect \"%ls\", shader \"%ls\"", name_.c_str(),
                           vertex->GetName().c_str());
            return false;
        }
        if (pixel && !pixel->Init(renderer))
        {
            Trace::UserLog(__FILE_NAME__, __LINE__,
                           L"Error compiling pixel shader, effect \"%ls\", shader \"%ls\"", name_.c_str(),
                           pixel->GetName().c_str());
            return false;
        }
        // The kinds come from the element each shader was read from, whatever slot names it.
        auto* vs = vertex && vertex->GetKind() == FXShader::VertexShader
                       ? static_cast<GPU::VertexShader*>(vertex->GetCompiled())
                       : nullptr;
        // A shader of the other kind gives null here and counts as absent, so the cast to
        // PixelShader is reached only for real pixel shaders.
        auto* ps = pixel && pixel->GetKind() == FXShader::PixelShader
                       ? static_cast<GPU::PixelShader*>(pixel->GetCompiled())
                       : nullptr;
        std::unique_ptr<GPU::ShaderProgram> program;
        try
        {
            // A pass may have both shaders, one or neither. With neither, the program stays null
            // and the pass is still accepted.
            if (vs && ps)
                program.reset(ShaderFactory::CreateShaderProgram(*vs, *ps));
            else if (vs)
                program.reset(ShaderFactory::CreateShaderProgram(*vs));
            else if (ps)
                program.reset(ShaderFactory::CreateShaderProgram(*ps));
        }
        catch (const std::exception& e)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__,
                           L"Exception [%s] creating shader program for pass %d of shader effect %ls",
                           e.what(), p, name_.c_str());
            // Exceptions while creating a program are logged and dumped here, and the caller sees
            // only false.
            Breakpad::Dump();
            return false;
        }
        catch (...)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__,
                           L"Unknown exception creating shader program for pass %d of shader effect %ls", p,
                           name_.c_str());
            Breakpad::Dump();
            return false;
        }
        // A program can also fail without throwing, which its non-zero status tells. The null test
        // comes first because a pass without shaders has no program to ask.
        if (program && program->GetStatus() != 0)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__,
                           L"Error creating shader program for pass %d of shader effect %ls", p,
                           name_.c_str());
            return false;
        }
        // Null entries are stored too, so that the index in programs_ stays equal to the pass
        // number. Skipping one would give each later pass the program of its neighbour.
        programs_.push_back(std::move(program));
    }
    return true;
}

// Releases the programs, last one first, before closing the shaders they were created from. The
// description itself stays, so FXInit can prepare it again. The destructor calls this as well, so
// an explicit call beforehand is optional.
void FXCore::FXClose()
{
    while (!programs_.empty())
        programs_.pop_back();
    for (int p = 0; passes_ && p < passes_->GetCount(); ++p)
    {
        if (FXShader* vertex = get_vertex_shader(p))
            vertex->Close();
        if (FXShader* pixel = get_pixel_shader(p))
            pixel->Close();
    }
}

// The pass number is not tested here and must lie between 0 and the pass count minus 1. Null means
// the slot is "none" or the name is not in the shader list; after a successful read only "none"
// remains.
FXShader* FXCore::get_vertex_shader(int pass) const
{
    const std::wstring& name = passes_->GetPass(pass)->vertexShader;
    return name == L"none" ? nullptr : shaders_->get_shader(name);
}

FXShader* FXCore::get_pixel_shader(int pass) const
{
    const std::wstring& name = passes_->GetPass(pass)->pixelShader;
    return name == L"none" ? nullptr : shaders_->get_shader(name);
}

// Null when the pass has no vertex shader; otherwise whatever the shader currently holds as its
// compiled form, so FXInit has to come first.
GPU::Shader* FXCore::GetVertexShader(int pass) const
{
    FXShader* shader = get_vertex_shader(pass);
    return shader ? shader->GetCompiled() : nullptr;
}

GPU::Shader* FXCore::GetPixelShader(int pass) const
{
    FXShader* shader = get_pixel_shader(pass);
    return shader ? shader->GetCompiled() : nullptr;
}

// Tests the range against the programs built so far, not against the passes, so before FXInit and
// after FXClose each number gives null. Null inside the range means a pass without shaders.
GPU::ShaderProgram* FXCore::GetShaderProgram(int pass) const
{
    return pass >= 0 && pass < static_cast<int>(programs_.size()) ? programs_[static_cast<size_t>(pass)].get()
                                                                  : nullptr;
}

// Looks the name up on each call. validate has made sure that the shape of each pass exists.
FXShape* FXCore::get_shape(int pass) const
{
    return shapes_->get_shape(passes_->GetPass(pass)->shape);
}

// Parameters are the user variables, counted by their place in the list; an index without a
// variable gives null, so callers have to test the result.
const wchar_t* FXCore::GetParameterName(int index) const
{
    const FXVariable* variable = variables_.get_fx_variable(index);
    return variable ? variable->GetDisplayName().c_str() : nullptr;
}

// The default is the variable's normalized one, not its raw value; an index without a variable
// gives 0.5.
float FXCore::GetPameterDefault(int index) const
{
    const FXVariable* variable = variables_.get_fx_variable(index);
    return variable ? variable->GetNormalizedDefault() : 0.5f;
}
