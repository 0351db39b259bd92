/*
 * Turns the text of a pass's parameter elements into name and value pairs and resolves the names
 * in them to objects of the generator. Init hands a processor the three lists first;
 * LoadRessources then splits each element and gives the pair to the concrete processor's
 * LoadParameterRessources, which can call the find methods. Those forward the stored lists to
 * GeneratorParameterService. What they return are plain pointers to objects the lists own, so the
 * lists must outlive their use.
 */
#include "Generators/GeneratorModule.h"

#include <tinyxml.h>

#include "Effects/ShaderFXLoader/FXText.h"
#include "Generators/GeneratorCamera.h"
#include "Generators/GeneratorTextures.h"
#include "Graph/Base/GraphInitParams.h"

bool GeneratorAttribute(const TiXmlElement& element, const char* name, std::wstring& out)
{
    const char* text = element.Attribute(name);
    // A missing attribute leaves out as it was, so a caller can put a default there first and
    // ignore the result.
    if (!text)
        return false;
    out = FXText::FromUtf8(text);
    return true;
}

bool GeneratorModuleProcessor::OnGraphInit(GraphInitParams& params)
{
    renderer_ = params.renderer;
    return true;
}

bool GeneratorModuleProcessor::LoadRessources(TiXmlElement& element)
{
    // The first refused parameter ends the loading, and those before it stay applied. An element
    // without "exp" still reaches the processor, with an empty name and value.
    for (TiXmlElement* child = element.FirstChildElement("parameter"); child;
         child = child->NextSiblingElement("parameter"))
    {
        std::wstring name, value;
        GeneratorParameterService::ParseNode(*child, name, value);
        if (!LoadParameterRessources(name, value))
            return false;
    }
    return true;
}

void GeneratorModuleProcessor::Init(GeneratorPictureList& pictures, GeneratorRenderTargetList& renderTargets,
                                    GeneratorCameraList& cameras)
{
    // Only the addresses are kept. Before this call the lookups below find nothing and return
    // false.
    pictures_ = &pictures;
    renderTargets_ = &renderTargets;
    cameras_ = &cameras;
}

bool GeneratorModuleProcessor::findTextureByName(const std::wstring& name, GeneratorTexture*& out)
{
    return pictures_ && renderTargets_ &&
           GeneratorParameterService::FindTextureByName(name, *pictures_, *renderTargets_, out);
}

bool GeneratorModuleProcessor::findRenderTargetByName(const std::wstring& name, GeneratorTexture*& out)
{
    return renderTargets_ && GeneratorParameterService::FindRenderTargetByName(name, *renderTargets_, out);
}

bool GeneratorModuleProcessor::findCameraByName(const std::wstring& name, GeneratorCamera*& out)
{
    return cameras_ && GeneratorParameterService::FindCameraByName(name, *cameras_, out);
}

bool GeneratorModuleProcessor::getRenderTargetName(std::wstring& out, const std::wstring& part)
{
    if (!renderTargets_)
        return false;
    // The match is on a part of the name and case counts; with several matches, list order
    // decides.
    for (const auto& target : *renderTargets_)
        if (target->GetName().find(part) != std::wstring::npos)
        {
            out = target->GetName();
            return true;
        }
    return false;
}

namespace
{
std::wstring TrimBlanks(const std::wstring& text)
{
    const std::size_t first = text.find_first_not_of(L' ');
    // Text of blanks only must leave here, since substr with npos as its start would throw.
    if (first == std::wstring::npos)
        return std::wstring();
    return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}
} // namespace

// For "size = 0.5" the pieces are "size " and " 0.5", trimmed to "size" and "0.5". With "a=b=c"
// the value is "b" and the third piece is ignored.
bool GeneratorParameterService::ParseNode(TiXmlElement& element, std::wstring& name, std::wstring& value)
{
    std::wstring expression;
    if (!GeneratorAttribute(element, "exp", expression))
        return false;
    // Pieces between separators count even when empty; the piece after the last one only when
    // it is not.
    std::vector<std::wstring> pieces;
    std::wstring current;
    for (wchar_t c : expression)
    {
        if (c == L'=')
        {
            pieces.push_back(current);
            current.clear();
        }
        else
            current.push_back(c);
    }
    if (!current.empty())
        pieces.push_back(current);
    name = pieces.size() > 0 ? TrimBlanks(pieces[0]) : std::wstring();
    value = pieces.size() > 1 ? TrimBlanks(pieces[1]) : std::wstring();
    return true;
}

bool GeneratorParameterService::FindTextureByName(const std::wstring& name, GeneratorPictureList& pictures,
                                                  GeneratorRenderTargetList& renderTargets,
                                                  GeneratorTexture*& out)
{
    for (const auto& picture : pictures)
        if (picture->GetName() == name)
        {
            out = picture.get();
            return true;
        }
    // Pictures were searched first, so a picture hides a render target of the same name. When
    // neither has it, out is left untouched.
    return FindRenderTargetByName(name, renderTargets, out);
}

bool GeneratorParameterService::FindRenderTargetByName(const std::wstring& name,
                                                       GeneratorRenderTargetList& renderTargets,
                                                       GeneratorTexture*& out)
{
    for (const auto& target : renderTargets)
        if (target->GetName() == name)
        {
            // The list keeps ownership; among equal names the first one wins.
            out = target.get();
            return true;
        }
    return false;
}

bool GeneratorParameterService::FindCameraByName(const std::wstring& name, GeneratorCameraList& cameras,
                                                 GeneratorCamera*& out)
{
    for (const auto& camera : cameras)
        if (camera->GetName() == name)
        {
            out = camera.get();
            return true;
        }
    return false;
}
