/*
 * Loads a shader-effect XML description into lists of shaders and passes. The path overload of
 * FXLoad reads and prepares the file, parses it and hands the root element to the other overload,
 * which runs the shader list parser and then the pass list parser. Each parse function logs most
 * problems where it finds them and returns null, and the null travels up until FXLoad returns
 * false. Successful parses return raw pointers that the caller owns and puts into a unique_ptr.
 * Names and code are copied out of the XML, so the results outlive the document.
 */
#include "ZelShaderFX/ZelShaderFX.h"

#include "Files/RegularFile.h"
#include "Files/XmlInput.h"
#include "LibBase/System/Debug/TQLog.h"
#include "LibBase/System/Debug/TQStringConvert.h"
#include "Model/TQText.h"

#include <tinyxml2.h>

#include <cstdio>
#include <cstring>

using TQ::TQLog;
using TQ::TQStringConvert;

namespace
{

// A null name is shown as an empty pair of quotes, because building a std::string from null is
// undefined.
std::wstring quoted(const char* name)
{
    return L"\"" + TQStringConvert::Convert(std::string(name ? name : "")) + L"\"";
}

// The finished text is passed as an argument and not as the format, so a percent sign in a shader
// name is printed as it stands.
void logWithName(const wchar_t* message, const char* name)
{
    const std::wstring text = message + quoted(name);
    TQLog::UserLog(__FILE__, __LINE__, L"%ls", text.c_str());
}

} // namespace

ZelShaderFXShader::ZelShaderFXShader(const char* n) : name(n ? n : "") {}

// Fills one language slot of the shader. Nothing is written until the profile and the code have
// both passed their checks, so a failed block leaves the slot empty.
bool ZelShaderFXShader::parseShaderBlock(ZelShaderFXShader* shader, const char* shaderName,
                                         tinyxml2::XMLElement* block, FXShaderLanauge language)
{
    const char* profile = block->Attribute("profile");
    if (!profile)
    {
        logWithName(L"Shader profile not defined for shader ", shaderName);
        return false;
    }
    if (std::strlen(profile) > kMaxProfile)
    {
        logWithName(L"Shader profile longer than 31 characters for shader ", shaderName);
        return false;
    }
    // Only the first child node is used as code, be it plain text or a CDATA section; later
    // siblings are ignored.
    const tinyxml2::XMLNode* child = block->FirstChild();
    if (!child || !child->Value())
    {
        logWithName(L"Could not read the shader code for shader ", shaderName);
        return false;
    }
    shader->profile[language] = profile;
    // The text is copied because Value() points into the XML document, which is destroyed when the
    // load ends.
    shader->code[language] = std::make_unique<std::string>(child->Value());
    return true;
}

ZelShaderFXShader* ZelShaderFXShader::parse(tinyxml2::XMLElement* element)
{
    const char* name = element->Attribute("name");
    if (!name)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Shader name not defined");
        return nullptr;
    }
    if (std::strlen(name) > kMaxName)
    {
        logWithName(L"Shader name longer than 63 characters: ", name);
        return nullptr;
    }
    // Held by unique_ptr so that the early returns below free the half-read shader; release()
    // passes it to the caller on success.
    auto shader = std::make_unique<ZelShaderFXShader>(name);
    struct Block
    {
        const char* element;
        FXShaderLanauge language;
        const wchar_t* missing;
        const wchar_t* failed;
    };
    // Both blocks are required, whichever language is used later: an element with only GLSL_code
    // is refused at the HLSL entry.
    const Block blocks[] = {
        {"HLSL_code", FXShaderLanauge_HLSL, L"HLSL Shader code not defined for shader ",
         L"HLSL Shader code parsing problem "},
        {"GLSL_code", FXShaderLanauge_GLSL, L"GLSL Shader code not defined for shader ",
         L"GLSL Shader code parsing problem "},
    };
    for (const Block& b : blocks)
    {
        tinyxml2::XMLElement* block = element->FirstChildElement(b.element);
        if (!block)
        {
            logWithName(b.missing, name);
            return nullptr;
        }
        // parseShaderBlock has already logged the exact cause; the line added here tells which
        // language it was in.
        if (!parseShaderBlock(shader.get(), name, block, b.language))
        {
            logWithName(b.failed, name);
            return nullptr;
        }
    }
    return shader.release();
}

int ZelShaderFXShaderList::add_shader(ZelShaderFXShader* shader)
{
    if (count >= kMaxShaders)
        return -1;
    // The shader goes into slot count and the raised count is returned, so the first one lands in
    // slot 0 and gives 1. From here the list owns it.
    shaders[count++].reset(shader);
    return count;
}

ZelShaderFXShader* ZelShaderFXShaderList::get_shader(const char* name) const
{
    for (int i = 0; i < count; ++i)
        if (name && shaders[i]->name == name)
            return shaders[i].get();
    return nullptr;
}

ZelShaderFXShaderList* ZelShaderFXShaderList::parse(tinyxml2::XMLElement* element)
{
    auto list = std::make_unique<ZelShaderFXShaderList>();
    bool failed = false;
    // Vertex shaders first, then pixel shaders; the pixel loop also runs after a vertex failure
    // so that every problem of the description is logged at once.
    for (const char* stage : {"vertex_shader", "pixel_shader"})
    {
        const bool vertex = std::strcmp(stage, "vertex_shader") == 0;
        for (tinyxml2::XMLElement* e = element->FirstChildElement(stage); e; e = e->NextSiblingElement(stage))
        {
            ZelShaderFXShader* shader = ZelShaderFXShader::parse(e);
            if (!shader)
            {
                if (!vertex)
                    return nullptr;
                failed = true;
                // This leaves only the inner loop, so the pixel stage still runs, but vertex
                // shaders after the failed one are not parsed.
                break;
            }
            // The stage is set here because ZelShaderFXShader::parse does not look at which
            // element it was given.
            shader->stage = vertex ? 1 : 0;
            if (list->add_shader(shader) < 0)
            {
                // A full list does not take the shader, so it is still owned here. The limit
                // covers both stages together: with 20 vertex shaders, the 13th pixel shader is
                // refused.
                delete shader;
                TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Too many shaders (at most 32)");
                return nullptr;
            }
        }
    }
    return failed ? nullptr : list.release();
}

// Reads one pass. The name is optional but both shader names are required; they are not looked up
// in the shader list here, so a pass can name a shader that does not exist and still parse.
ZelShaderFXPass* ZelShaderFXPass::parse(tinyxml2::XMLElement* element)
{
    auto pass = std::make_unique<ZelShaderFXPass>();
    if (const char* name = element->Attribute("name"))
        pass->name = name;
    const std::wstring label = TQStringConvert::Convert(pass->name);
    if (pass->name.size() > ZelShaderFXShader::kMaxName)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"ZelShaderFX: Error pass %ls: name longer than 63 characters!",
                       label.c_str());
        return nullptr;
    }
    const char* vs = element->Attribute("vertex_shader");
    if (!vs)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"ZelShaderFX: Error pass %ls: vertex_shader tag not found!",
                       label.c_str());
        return nullptr;
    }
    const char* ps = element->Attribute("pixel_shader");
    if (!ps)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"ZelShaderFX: Error pass %ls: pixel_shader tag not found!",
                       label.c_str());
        return nullptr;
    }
    if (std::strlen(vs) > ZelShaderFXShader::kMaxName || std::strlen(ps) > ZelShaderFXShader::kMaxName)
    {
        TQLog::UserLog(__FILE__, __LINE__,
                       L"ZelShaderFX: Error pass %ls: shader name longer than 63 characters!", label.c_str());
        return nullptr;
    }
    pass->vertexShader = vs;
    pass->pixelShader = ps;
    if (const char* defines = element->Attribute("defines"))
    {
        // Splits at commas, drops empty pieces and keeps spaces. For "A,,B=1," the pieces are A at
        // 0, nothing at 2, B=1 at 3 and nothing at 7, where start equals the size and find returns
        // npos, which ends the loop. The result is A and B=1.
        const std::string text = defines;
        size_t start = 0;
        while (start <= text.size())
        {
            const size_t comma = text.find(',', start);
            const size_t end = comma == std::string::npos ? text.size() : comma;
            if (end > start)
                pass->defines.push_back(text.substr(start, end - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    return pass.release();
}

ZelShaderFXPassList* ZelShaderFXPassList::parse(tinyxml2::XMLElement* element)
{
    auto list = std::make_unique<ZelShaderFXPassList>();
    for (tinyxml2::XMLElement* e = element->FirstChildElement("pass"); e; e = e->NextSiblingElement("pass"))
    {
        ZelShaderFXPass* pass = ZelShaderFXPass::parse(e);
        if (!pass)
            return nullptr;
        // Checked after the pass is parsed, so a 33rd pass has to be freed here before the whole
        // list is given up.
        if (list->count >= kMaxPasses)
        {
            delete pass;
            TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Too many passes (at most 32)");
            return nullptr;
        }
        list->passes[list->count++].reset(pass);
    }
    // An element without passes counts as a failure; the empty list is then freed by its
    // unique_ptr.
    return list->count > 0 ? list.release() : nullptr;
}

ZelShaderFXPass* ZelShaderFXPassList::get_pass(unsigned index) const
{
    // The comparison is unsigned, so a caller's -1 turns into a huge index and gives null.
    return index < unsigned(count) ? passes[index].get() : nullptr;
}

ZelShaderFXPass* ZelShaderFXPassList::get_pass(const char* name) const
{
    // Unnamed passes store an empty name, so without this check an empty request would match the
    // first of them.
    if (!name || !*name)
        return nullptr;
    for (int i = 0; i < count; ++i)
        if (passes[i]->name == name)
            return passes[i].get();
    return nullptr;
}

bool ZelShaderFXCore::FXLoad(tinyxml2::XMLElement* root)
{
    if (!root)
        return false;
    tinyxml2::XMLElement* shaders = root->FirstChildElement("shaders");
    if (!shaders)
    {
        shaderList = std::make_unique<ZelShaderFXShaderList>();
        TQLog::UserLog(__FILE__, __LINE__, L"%ls",
                       L"No pass definition found. You must define at least one pass.");
        return false;
    }
    ZelShaderFXShaderList* list = ZelShaderFXShaderList::parse(shaders);
    if (!list)
        return false;
    // The old list is replaced only after the new one has parsed completely. From here on the new
    // shaders stay even if the passes fail, so only a true result means that both lists come from
    // the same description.
    shaderList.reset(list);
    tinyxml2::XMLElement* passes = root->FirstChildElement("passes");
    if (!passes)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls",
                       L"No pass definition found. You must define at least one pass.");
        return false;
    }
    ZelShaderFXPassList* passList_ = ZelShaderFXPassList::parse(passes);
    if (!passList_)
        return false;
    passList.reset(passList_);
    return true;
}

bool ZelShaderFXCore::FXLoad(const wchar_t* path)
{
    const std::wstring wide = path ? path : L"";
    // UTF-8 is tried first; the other conversion is used only when that gives an empty string.
    std::string narrow = TQ::TQText::EncodeUtf8(wide);
    if (narrow.empty())
        narrow = TQStringConvert::Convert(wide);
    std::string text, refused, repaired;
    if (!RegularFile::Read(narrow, XmlInput::kMaxFileBytes, text))
    {
        TQLog::UserLog(__FILE__, __LINE__, L"ZelShaderFX: Error: Failed to open file %ls (file not found)",
                       wide.c_str());
        return false;
    }
    // Prepare works on the text before the XML parser sees it. A refusal ends the load, while a
    // repair is only logged below and loading goes on.
    if (!XmlInput::Prepare(text, &refused, &repaired))
    {
        TQLog::UserLog(__FILE__, __LINE__,
                       L"ZelShaderFX: (TinyXML) Error: Failed to parse XML file %ls, check XML syntax!",
                       wide.c_str());
        TQLog::UserLog(__FILE__, __LINE__, L"ZelShaderFX: (TinyXML) Error: (%s - %s) %s", refused.c_str(), "",
                       "XML_ERROR_PARSING");
        return false;
    }
    if (!repaired.empty())
        TQLog::UserLog(__FILE__, __LINE__, L"ZelShaderFX: %ls: %s", wide.c_str(), repaired.c_str());
    // Entities are decoded, so &lt; in shader code arrives as a less-than sign. Whitespace is
    // preserved because collapsing it would join lines of plain text, and a // comment or a #
    // directive would then swallow the code after it.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
    {
        TQLog::UserLog(__FILE__, __LINE__,
                       L"ZelShaderFX: (TinyXML) Error: Failed to parse XML file %ls, check XML syntax!",
                       wide.c_str());
        const char* detail = document.ErrorStr();
        TQLog::UserLog(__FILE__, __LINE__, L"ZelShaderFX: (TinyXML) Error: (%s - %s) %s",
                       detail ? detail : "", std::to_string(document.ErrorLineNum()).c_str(),
                       document.ErrorName());
        return false;
    }
    tinyxml2::XMLElement* root = document.FirstChildElement("shader_fx");
    if (!root)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"ZelShaderFX: Error: no <shader_fx> node in file %ls!",
                       wide.c_str());
        return false;
    }
    // The elements belong to the local document, so everything needed from them must be copied
    // before this function returns.
    if (!FXLoad(root))
    {
        TQLog::UserLog(__FILE__, __LINE__, L"ZelShaderFX: Error parsing file %ls!", wide.c_str());
        return false;
    }
    return true;
}
