/*
 * Builds GPU shader programs from XML effect descriptions and keeps a fixed table of them,
 * addressed by slot number. The public creation overloads narrow down to one private function per
 * source (text, Qt resource, file), and these meet in a single last step that resolves a pass to
 * its two shaders and asks the renderer for a program. Setup stores the renderer first, since
 * creation refuses to run without one, then fills the slots either with a bare program or with a
 * wrapper that has its uniforms looked up in advance. Errors are logged and returned as negative
 * numbers, while a slot whose build failed simply stays empty.
 */
#include "VivAvev/Shaders/ShaderProgramPool.h"

#include "Files/XmlInput.h"
#include "LibBase/System/Debug/TQLog.h"
#include "LibBase/System/Debug/TQStringConvert.h"
#include "ZelShaderFX/ZelShaderFX.h"

#include <QFile>
#include <QResource>

#include <tinyxml2.h>

#include <cstring>

// Q_INIT_RESOURCE declares an external function, so it must be expanded at global scope; inside
// VivAvev the declaration would name a function in that namespace and fail to link.
static void initResourcesOutsideNamespace()
{
    Q_INIT_RESOURCE(tqvivavev);
}

namespace VivAvev
{

using TQ::TQLog;
using TQ::TQStringConvert;

void InitVivAvevResources()
{
    // One flag serves every caller: pool setup and both Qt resource loaders call in, and whichever
    // comes first does the registration. It has no lock, which fits the main-thread rule of the
    // pool.
    static bool done = false;
    if (!done)
    {
        initResourcesOutsideNamespace();
        done = true;
    }
}

// The array index is the slot number, so the rows must stay in step with the Slot enum. The
// numbers are sums of DefaultShaderProgram flags: 140 is 128 + 8 + 4 (texture size, texture 0,
// texture coordinates), and 110 is 64 + 32 + 8 + 4 + 2 (checker, mask, texture 0, texture
// coordinates, flash).
const ShaderProgramPool::SlotInfo ShaderProgramPool::kDefaultSlots[27] = {
    {"shader_textured", 0},
    {"shader_colored", 0},
    {"shader_colored_flash", 2},
    {"shader_coloredarg", 1},
    {"shader_texcol", 0},
    {"shader_texcolarg", 0},
    {"shader_texflashcolarg", 15},
    {"shader_texturedchecker", 76},
    {"shader_texflashcolargchecker", 78},
    {"shader_textured_texcoparams", 12},
    {"shader_textured_texcoparams_rect", 140},
    {"shader_ide_textured", 0},
    {"shader_ide_textured_rect", 0},
    {"shader_ide_colored", 0},
    {"shader_ide_coloredarg", 1},
    {"shader_ide_texcol", 0},
    {"shader_ide_texcolarg", 0},
    {"shader_transmasktextured", 44},
    {"shader_transmasktextured_rect", 172},
    {"shader_transmasktexturedflash", 46},
    {"shader_transmasktexturedcheck", 108},
    {"shader_transmasktexturedcheckflash", 110},
    {"shader_blackmasktextured", 44},
    {"shader_blackmasktextured_rect", 172},
    {"shader_blackmasktexturedflash", 46},
    {"shader_blackmasktexturedcheck", 108},
    {"shader_blackmasktexturedflashcheck", 110},
};

// Each flag decides which uniforms are looked up. A pointer stays null when its flag is absent or
// the program lacks the parameter, so users must test it before setting a value.
DefaultShaderProgram::DefaultShaderProgram(GPU::ShaderProgram& p, unsigned f) : program(&p), flags(f)
{
    // This has to come before the lookups below, because the colour test reads the widened flags:
    // 2 becomes 3 and 78 becomes 79, so a flash program gets g_vColor too.
    if (flags & Flag_Flash)
        flags |= Flag_Color;
    // Passes true for the log argument, as a parameter asked for by a flag is expected to exist.
    auto lookup = [this](const char* name) { return GetParameter(name, true); };
    if (flags & Flag_Flash)
        if (auto* q = lookup("g_vFlashValue"))
            flashValue = q->AsFloat();
    if (flags & Flag_Color)
        if (auto* q = lookup("g_vColor"))
            color = q->AsFloat4();
    if (flags & Flag_Texcoords)
        if (auto* q = lookup("g_mTexcoords"))
            texcoords = q->AsMatrix4x4();
    if (flags & Flag_Texture0)
        if (auto* q = lookup("Tex0S"))
            texture0 = q->AsTexture();
    if (flags & Flag_Mask)
    {
        if (auto* q = lookup("g_invertMask"))
            invertMask = q->AsFloat();
        if (auto* q = lookup("Tex1S"))
            maskTexture = q->AsTexture();
    }
    if (flags & Flag_Checker)
    {
        if (auto* q = lookup("g_checkerSizeValue"))
            checkerSize = q->AsFloat();
        if (auto* q = lookup("g_checkerDimensionsValue"))
            checkerDimensions = q->AsFloat2();
    }
    if (flags & Flag_TexSize)
        if (auto* q = lookup("g_mTexSize0"))
            textureSize = q->AsFloat2();
}

GPU::ShaderParameter* DefaultShaderProgram::GetParameter(const std::string& name, bool log)
{
    return program ? program->GetParameter(name, log) : nullptr;
}

void DefaultShaderProgram::ApplyShaderParameters(const boost::intrusive_ptr<GPU::Renderer>& renderer)
{
    if (program)
        program->ApplyShaderParameters(renderer.get());
}

void DefaultShaderProgram::Destroy()
{
    // The parameter pointers were obtained from the program and hold no reference of their own, so
    // they are only cleared, and cleared before the program they came from is released.
    color = nullptr;
    flashValue = nullptr;
    texcoords = nullptr;
    texture0 = maskTexture = nullptr;
    invertMask = checkerSize = nullptr;
    checkerDimensions = textureSize = nullptr;
    GPU::ReleaseReference(program);
}

void ShaderFont::SetFrameDimensions(int width, int height)
{
    // A zero dimension would divide by zero below, so the previous value is left in place.
    if (!frameDimensions || width == 0 || height == 0)
        return;
    // For a 200 by 100 frame this gives (0.01, 0.02): multiplying a pixel position by it maps the
    // full frame onto a span of 2, the extent of clip space from -1 to 1.
    frameDimensions->SetFloat2(GPU::Vector2DF(2.0f / float(width), 2.0f / float(height)));
    frameDimensions->Apply();
}

// Returns 0 even when a program or the whole default description fails to load, so success has to
// be judged by slot, through a null result from the getters.
int ShaderProgramPool::init(const boost::intrusive_ptr<GPU::Renderer>& renderer)
{
    InitVivAvevResources();
    // Must precede the creation calls below, which return -10 while renderer_ is null.
    renderer_ = renderer;

    GPU::ShaderProgram* temporary = nullptr;
    const std::string fontPass = "shader_color_pass";
    if (createShaderFromZelShaderFXDataString(kFontShaderDescription, 0, &fontPass, &temporary) >= 0 &&
        temporary)
    {
        // The font object is constructed from the compiled program and is what the slot keeps; the
        // local reference in temporary is given back after this block.
        auto* font = new ShaderFont(*temporary);
        entries[Slot_Font].program = font;
        font->Init();
    }
    GPU::ReleaseReference(temporary);

    // Both line programs come from the same resource but are separate calls, each reading and
    // parsing it again. The results are not tested: a failure is logged and leaves the slot
    // without a program.
    CreateShaderFromQtResource(QStringLiteral(":/data/shader_line.xml"), std::string("shader_line_pass"),
                               &entries[Slot_Line].program);
    CreateShaderFromQtResource(QStringLiteral(":/data/shader_line.xml"),
                               std::string("shader_line_colorarg_pass"), &entries[Slot_LineColorArg].program);

    // The default description is parsed once and the core is shared by all 27 builds, so it may be
    // deleted only after the loop.
    ZelShaderFXCore* core = nullptr;
    if (CreateZelShaderFXCoreFromDataString(kDefaultShaderDescription, &core) < 0 || !core)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Failed to load default shaders");
        return 0;
    }
    // Build order only: both tables are indexed by the slot number itself, so slots 9 and 10
    // coming right after 0 changes nothing about where programs end up. Each number from 0 to 26
    // must appear exactly once; a repeat would overwrite a stored pointer without releasing it,
    // and a gap would leave a slot empty.
    const int order[] = {0,  9,  10, 1,  2,  3,  4,  5,  6,  7,  8,  11, 12, 13,
                         14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26};
    for (int slot : order)
    {
        const SlotInfo& info = kDefaultSlots[slot];
        GPU::ShaderProgram* program = nullptr;
        // One failing pass does not stop the others; its slot keeps both pointers null.
        if (CreateShaderFromZelShaderFX(*core, std::string(info.pass), &program) < 0 || !program)
            continue;
        // The reference obtained above moves into the entry or into the wrapper, so nothing is
        // released here. Exactly one of the two pointers is set, which is why GetWrapper gives
        // null for a plain slot such as 0.
        if (info.flags == 0)
            entries[slot].program = program;
        else
            entries[slot].wrapper = new DefaultShaderProgram(*program, info.flags);
    }
    delete core;
    return 0;
}

// Handles either kind of entry. A wrapper releases its own program through its destructor, so that
// program must not be released here as well.
void ShaderProgramPool::release(int slot)
{
    GPU::ReleaseReference(entries[slot].program);
    delete entries[slot].wrapper;
    entries[slot].wrapper = nullptr;
}

void ShaderProgramPool::destroy()
{
    release(Slot_Font);
    release(Slot_Line);
    release(Slot_LineColorArg);
    for (int i = 0; i <= 26; ++i)
        release(i);
    release(Slot_Unused);
    // Dropped last, so the pool still holds the renderer while its programs are released. From
    // here on creation returns -10 until init is called again.
    renderer_.reset();
}

GPU::ShaderProgram* ShaderProgramPool::GetProgram(int slot) const
{
    if (slot < 0 || slot >= SlotCount)
        return nullptr;
    // The wrapper is asked first because a wrapped slot leaves the entry's own program pointer
    // null.
    if (entries[slot].wrapper)
        return entries[slot].wrapper->program;
    return entries[slot].program;
}

DefaultShaderProgram* ShaderProgramPool::GetWrapper(int slot) const
{
    return slot >= 0 && slot < SlotCount ? entries[slot].wrapper : nullptr;
}

ShaderFont* ShaderProgramPool::GetFontProgram() const
{
    // The cast is valid because init puts nothing but a ShaderFont into this slot. A null entry
    // stays null. As entries is public, storing another kind of program there would break this.
    return static_cast<ShaderFont*>(entries[Slot_Font].program);
}

int ShaderProgramPool::CreateShaderFromZelShaderFXDataString(const char* text, const std::string& passName,
                                                             GPU::ShaderProgram** out)
{
    // In the private functions a non-null name selects the pass and the index is ignored, so the 0
    // is a filler; the index overloads pass a null name instead.
    return createShaderFromZelShaderFXDataString(text, 0, &passName, out);
}
int ShaderProgramPool::CreateShaderFromZelShaderFXDataString(const char* text, unsigned passIndex,
                                                             GPU::ShaderProgram** out)
{
    return createShaderFromZelShaderFXDataString(text, passIndex, nullptr, out);
}
int ShaderProgramPool::CreateShaderFromQtResource(const QString& path, const std::string& passName,
                                                  GPU::ShaderProgram** out)
{
    const std::string name = passName;
    return createShaderFromQtResource(path, 0, &name, out);
}
int ShaderProgramPool::CreateShaderFromQtResource(const QString& path, unsigned passIndex,
                                                  GPU::ShaderProgram** out)
{
    return createShaderFromQtResource(path, passIndex, nullptr, out);
}
int ShaderProgramPool::CreateShaderFromZelShaderFXFile(const TQ::Path& path, const std::string& passName,
                                                       GPU::ShaderProgram** out)
{
    return createShaderFromZelShaderFXFile(path, 0, &passName, out);
}
int ShaderProgramPool::CreateShaderFromZelShaderFXFile(const TQ::Path& path, unsigned passIndex,
                                                       GPU::ShaderProgram** out)
{
    return createShaderFromZelShaderFXFile(path, passIndex, nullptr, out);
}
int ShaderProgramPool::CreateShaderFromZelShaderFX(ZelShaderFXCore& core, const std::string& passName,
                                                   GPU::ShaderProgram** out)
{
    // There is no path for a core supplied by the caller, so log messages show an empty file name.
    return createShaderFromZelShaderFX(core, 0, &passName, nullptr, out);
}
int ShaderProgramPool::CreateShaderFromZelShaderFX(ZelShaderFXCore& core, unsigned passIndex,
                                                   GPU::ShaderProgram** out)
{
    return createShaderFromZelShaderFX(core, passIndex, nullptr, nullptr, out);
}

namespace
{

// Callers turn false into -10, which keeps wrong use of the pool apart from -7, the code for a
// description that could not be loaded or resolved.
bool requireRendererAndOut(const boost::intrusive_ptr<GPU::Renderer>& renderer, GPU::ShaderProgram** out)
{
    if (!renderer)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"ShaderProgramPool: Renderer not initialized!");
        return false;
    }
    if (!out)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"ShaderProgramPool: Shader Program pointer is NULL!");
        return false;
    }
    return true;
}

// Parses a description held in memory and reads its first element, whatever its name. The
// messages differ between the callers only in their endings.
int readCore(const char* text, size_t length, ZelShaderFXCore** out, const std::wstring& suffix)
{
    std::string prepared(text, length);
    // Entities are decoded and whitespace is kept as written. Collapsing it would join the lines
    // of embedded shader source, where a preprocessor directive needs a line of its own.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!XmlInput::Prepare(prepared) ||
        document.Parse(prepared.data(), prepared.size()) != tinyxml2::XML_SUCCESS)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"ShaderProgramPool: Error: Failed to parse%ls", suffix.c_str());
        return -7;
    }
    // Skips a leading XML declaration or comments. The element belongs to the local document,
    // which is destroyed on return, so the core must not keep pointers into it.
    tinyxml2::XMLElement* root = document.FirstChildElement();
    if (!root)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"ShaderProgramPool: Error: Could not get root element%ls",
                       suffix.c_str());
        return -7;
    }
    auto* core = new ZelShaderFXCore();
    if (!core->FXLoad(root))
    {
        // The output is written only on success, so a failing call leaves nothing for the caller
        // to delete.
        delete core;
        TQLog::UserLog(__FILE__, __LINE__, L"ShaderProgramPool: Error: Failed to load%ls", suffix.c_str());
        return -7;
    }
    *out = core;
    return 0;
}

} // namespace

int ShaderProgramPool::createShaderFromZelShaderFXDataString(const char* text, unsigned index,
                                                             const std::string* name,
                                                             GPU::ShaderProgram** out)
{
    if (!requireRendererAndOut(renderer_, out))
        return -10;
    if (!text)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"ShaderProgramPool: Error: Failed to load");
        return -7;
    }
    // The core lives only for this call. To build several passes from one text, reading a core
    // once and using the core overloads avoids parsing it each time.
    ZelShaderFXCore* core = nullptr;
    const int result = readCore(text, std::strlen(text), &core, L"");
    if (result < 0)
        return result;
    const int built = createShaderFromZelShaderFX(*core, index, name, nullptr, out);
    delete core;
    return built;
}

int ShaderProgramPool::createShaderFromQtResource(const QString& path, unsigned index,
                                                  const std::string* name, GPU::ShaderProgram** out)
{
    // Registration has to happen before the lookup below, or the path would not be found when this
    // is the first use of the library's resources.
    InitVivAvevResources();
    const std::wstring wide = path.toStdWString();
    if (!requireRendererAndOut(renderer_, out))
        return -10;
    const QResource resource(path);
    if (!resource.isValid() || !resource.data())
    {
        TQLog::UserLog(__FILE__, __LINE__, L"ShaderProgramPool: Error: Failed to load '%ls'", wide.c_str());
        return -7;
    }
    QByteArray bytes;
    // QResource exposes the bytes as stored, which may be zlib data and not readable XML.
    // Decompression that fails yields an empty array, which is passed on to readCore.
    if (resource.compressionAlgorithm() == QResource::ZlibCompression)
        bytes = qUncompress(resource.data(), int(resource.size()));
    else
        bytes = QByteArray(reinterpret_cast<const char*>(resource.data()), int(resource.size()));
    ZelShaderFXCore* core = nullptr;
    const int result = readCore(bytes.constData(), size_t(bytes.size()), &core, L" '" + wide + L"'");
    if (result < 0)
        return result;
    const int built = createShaderFromZelShaderFX(*core, index, name, &wide, out);
    delete core;
    return built;
}

int ShaderProgramPool::createShaderFromZelShaderFXFile(const TQ::Path& path, unsigned index,
                                                       const std::string* name, GPU::ShaderProgram** out)
{
    if (!requireRendererAndOut(renderer_, out))
        return -10;
    // Loads through the core's own file reader, not readCore. Being a local object, it is freed on
    // every return path.
    ZelShaderFXCore core;
    const std::wstring full = path.GetPath();
    if (!core.FXLoad(full.c_str()))
    {
        TQLog::UserLog(__FILE__, __LINE__, L"ShaderProgramPool: Error: Failed to load '%ls'", full.c_str());
        return -7;
    }
    return createShaderFromZelShaderFX(core, index, name, &full, out);
}

int ShaderProgramPool::createShaderFromZelShaderFX(ZelShaderFXCore& core, unsigned index,
                                                   const std::string* name, const std::wstring* path,
                                                   GPU::ShaderProgram** out)
{
    // Repeated here because the core overloads enter directly at this step. Once it passes, the
    // output is cleared, so later failures leave null; failures before that point leave the
    // caller's pointer untouched.
    if (!requireRendererAndOut(renderer_, out))
        return -10;
    *out = nullptr;
    // Used for messages only: a name is cut to 63 characters, an index such as 2 becomes "2". The
    // lookup below uses the full name.
    const std::string label = name ? name->substr(0, 63) : std::to_string(index);
    const char* l = label.c_str();
    const std::wstring where = path ? *path : std::wstring();
    const wchar_t* p = where.c_str();
    if (!core.passList)
    {
        TQLog::UserLog(__FILE__, __LINE__,
                       L"ShaderProgramPool: Error: Failed to load pass '%s' from '%ls': pass list is empty!",
                       l, p);
        return -7;
    }
    ZelShaderFXPass* pass = name ? core.passList->get_pass(name->c_str()) : core.passList->get_pass(index);
    if (!pass)
    {
        TQLog::UserLog(__FILE__, __LINE__,
                       L"ShaderProgramPool: Error: Failed to load pass '%s' from '%ls': invalid pass index!",
                       l, p);
        return -7;
    }
    if (!core.shaderList)
    {
        TQLog::UserLog(
            __FILE__, __LINE__,
            L"ShaderProgramPool: Error: Failed to load pass '%s' from '%ls': shader list is empty!", l, p);
        return -7;
    }
    ZelShaderFXShader* vs = core.shaderList->get_shader(pass->vertexShader.c_str());
    if (!vs)
    {
        TQLog::UserLog(
            __FILE__, __LINE__,
            L"ShaderProgramPool: Error: Failed to load pass '%s' from '%ls': vertex shader '%s' not found!",
            l, p, pass->vertexShader.c_str());
        return -7;
    }
    // Stage 1 is a vertex shader and 0 a pixel shader. Both kinds share one list and are found by
    // name alone, so a pass naming the wrong kind is caught only by this test and its twin below.
    if (vs->stage != 1)
    {
        TQLog::UserLog(__FILE__, __LINE__,
                       L"ShaderProgramPool: Error: shader '%s' from file '%ls' is not a vertex shader!",
                       vs->name.c_str(), p);
        return -7;
    }
    ZelShaderFXShader* ps = core.shaderList->get_shader(pass->pixelShader.c_str());
    if (!ps)
    {
        TQLog::UserLog(
            __FILE__, __LINE__,
            L"ShaderProgramPool: Error: Failed to load pass '%s' from '%ls': pixel shader '%s' not found!", l,
            p, pass->pixelShader.c_str());
        return -7;
    }
    if (ps->stage != 0)
    {
        TQLog::UserLog(__FILE__, __LINE__,
                       L"ShaderProgramPool: Error: shader '%s' from file '%ls' is not a pixel shader!",
                       ps->name.c_str(), p);
        return -7;
    }
    // OpenGL takes the GLSL block, any other API the HLSL one. A description may hold just one
    // language, so both shaders are tested for the chosen block before it is dereferenced.
    const int language =
        renderer_->GetAPI() == GPU::SZELGPUAPI_OPENGL ? FXShaderLanauge_GLSL : FXShaderLanauge_HLSL;
    if (!vs->code[language])
    {
        TQLog::UserLog(__FILE__, __LINE__,
                       L"ShaderProgramPool: Error: Code block of vertex shader '%s' of file '%ls' is empty!",
                       vs->name.c_str(), p);
        return -7;
    }
    if (!ps->code[language])
    {
        TQLog::UserLog(__FILE__, __LINE__,
                       L"ShaderProgramPool: Error: Code block of pixel shader '%s' of file '%ls' is empty!",
                       ps->name.c_str(), p);
        return -7;
    }
    // The sources, name and defines are passed as pointers into the core, which must stay alive
    // during the call. The renderer's result is returned unchanged, so callers test for a negative
    // value.
    const int result = renderer_->CreateShaderProgram(
        vs->code[language]->c_str(), ps->code[language]->c_str(), pass->name.c_str(), &pass->defines, out);
    if (result < 0)
        TQLog::UserLog(
            __FILE__, __LINE__,
            L"ShaderProgramPool: Shader compilation of vertex shader '%s' or pixel shader '%s' in file '%ls'",
            vs->name.c_str(), ps->name.c_str(), p);
    return result;
}

// Needs no renderer, so a description can be read before init; only building a program from it
// requires one.
int ShaderProgramPool::CreateZelShaderFXCoreFromDataString(const char* text, ZelShaderFXCore** out)
{
    if (!text)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"ShaderProgramPool: Error: Failed to load");
        return -7;
    }
    ZelShaderFXCore* core = nullptr;
    const int result = readCore(text, std::strlen(text), &core, L" ");
    if (result < 0)
        return result;
    if (out)
        *out = core;
    else
        delete core;
    return 0;
}

int ShaderProgramPool::CreateZelShaderFXCoreFromQtResource(const QString& path, ZelShaderFXCore** out)
{
    InitVivAvevResources();
    const std::wstring wide = path.toStdWString();
    // Unlike QResource, QFile delivers resource contents already decompressed, so there is no zlib
    // step here. A failed open and an empty file both end as an empty array and share one error.
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        bytes = file.readAll();
    if (bytes.isEmpty())
    {
        TQLog::UserLog(__FILE__, __LINE__, L"ShaderProgramPool: Error: Failed to load '%ls'", wide.c_str());
        return -7;
    }
    ZelShaderFXCore* core = nullptr;
    const int result = readCore(bytes.constData(), size_t(bytes.size()), &core, L" '" + wide + L"'");
    if (result < 0)
        return result;
    if (out)
        *out = core;
    else
        delete core;
    return 0;
}

} // namespace VivAvev
