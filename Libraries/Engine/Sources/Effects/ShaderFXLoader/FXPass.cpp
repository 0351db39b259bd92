/*
 * Turns the "pass" elements of a description into FXPass objects. Attributes are optional: one
 * that is absent leaves the default from the constructor or the header. A malformed value usually
 * refuses the whole pass, but an unknown blending word is stored as -1 and the pass is kept.
 * FXPassList::parse collects the passes in document order and stops at the first refusal.
 */
#include "Effects/ShaderFXLoader/FXPass.h"

#include <iterator>
#include <string>

#include <tinyxml.h>

#include "Effects/ShaderFXLoader/FXText.h"
#include "Effects/ShaderFXLoader/FXVariable.h"
#include "Framework/Trace.h"

namespace
{
// One row of the tables that map a word of the description to a renderer constant.
struct Word
{
    const wchar_t* text;
    int value;
};

// The match is exact and case-sensitive: L"add" gives GPU::BF_Add, while L"Add" gives -1.
// FXProcessor tests for negative values before it casts back to the enumerations.
int Lookup(const std::wstring& text, const Word* words, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (text == words[i].text)
            return words[i].value;
    return -1;
}

const Word kFunctions[] = {{L"add", GPU::BF_Add},
                           {L"subtract", GPU::BF_Subtract},
                           {L"reverse_subtract", GPU::BF_ReverseSubtract},
                           {L"min", GPU::BF_Min},
                           {L"max", GPU::BF_Max}};
// The two factor tables differ: the "dst_color" words exist only for the source and the
// "src_color" words only for the destination. A word from the wrong table therefore gives -1.
const Word kSourceFactors[] = {
    {L"zero", GPU::BSF_Zero},          {L"one", GPU::BSF_One},
    {L"dst_color", GPU::BSF_DstColor}, {L"inv_dst_color", GPU::BSF_OneMinusDstColor},
    {L"src_alpha", GPU::BSF_SrcAlpha}, {L"inv_src_alpha", GPU::BSF_OneMinusSrcAlpha},
    {L"dst_alpha", GPU::BSF_DstAlpha}, {L"inv_dst_alpha", GPU::BSF_OneMinusDstAlpha}};
const Word kDestinationFactors[] = {
    {L"zero", GPU::BDF_Zero},          {L"one", GPU::BDF_One},
    {L"src_color", GPU::BDF_SrcColor}, {L"inv_src_color", GPU::BDF_OneMinusSrcColor},
    {L"src_alpha", GPU::BDF_SrcAlpha}, {L"inv_src_alpha", GPU::BDF_OneMinusSrcAlpha},
    {L"dst_alpha", GPU::BDF_DstAlpha}, {L"inv_dst_alpha", GPU::BDF_OneMinusDstAlpha}};

// A boolean attribute; false after "Pass parameter "<name>" syntax error: <text>".
bool ReadFlag(const TiXmlElement& element, const char* name, bool& value)
{
    std::wstring text;
    // An absent attribute counts as success and leaves `value` at its default, so only text that
    // is present and unreadable fails.
    if (!FXText::Attribute(element, name, text) || FXText::ReadBoolean(text, value))
        return true;
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Pass parameter \"%s\" syntax error: %ls", name, text.c_str());
    return false;
}

// Follows the same rule as ReadFlag for absent attributes. `name` is the attribute to read, while
// `what` is the wording shown in the log.
bool ReadPassNumber(const TiXmlElement& element, const char* name, const wchar_t* what, float& value)
{
    std::wstring text;
    if (!FXText::Attribute(element, name, text) || FXText::ReadNumber(text, value))
        return true;
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Pass %ls syntaxt error: \"%ls\"", what, text.c_str());
    return false;
}
} // namespace

FXPass::FXPass()
{
    // A pass that names no sampler reads the two inputs, which matches the default unitCount of 2.
    // The other units start with empty names.
    units[0] = L"input_visual";
    units[1] = L"input_visual_B";
}

FXPass::~FXPass() = default;

// Written by hand because the owned condition cannot be copied by default; it is cloned so that
// each pass has its own. A new field must be added to this list too, or copies will silently hold
// its default value.
FXPass::FXPass(const FXPass& o)
    : vertexShader(o.vertexShader), pixelShader(o.pixelShader), unitCount(o.unitCount),
      renderTarget(o.renderTarget), shape(o.shape), depthTest(o.depthTest), faceVisibility(o.faceVisibility),
      rasterization(o.rasterization), blending(o.blending), blendingFunction(o.blendingFunction),
      sourceFactor(o.sourceFactor), destinationFactor(o.destinationFactor), resetDepth(o.resetDepth),
      resetColor(o.resetColor), perspective(o.perspective), fov(o.fov), aspectRatio(o.aspectRatio),
      zNear(o.zNear), zFar(o.zFar), viewPoint(o.viewPoint),
      condition(o.condition ? std::make_unique<FXPassCondition>(*o.condition) : nullptr)
{
    // An array member cannot be copied in the initializer list, so the names are assigned one by
    // one.
    for (int i = 0; i < kMaxUnits; ++i)
        units[i] = o.units[i];
}

FXPass* FXPass::parse(const TiXmlElement& element)
{
    // The smart pointer frees the half-read pass on each early return; ownership leaves it only at
    // the final release.
    auto pass = std::make_unique<FXPass>();
    std::wstring text;
    FXText::Attribute(element, "vertex_shader", pass->vertexShader);
    FXText::Attribute(element, "pixel_shader", pass->pixelShader);
    if (!FXText::CheckLength(L"Pass shader name", pass->vertexShader) ||
        !FXText::CheckLength(L"Pass shader name", pass->pixelShader))
        return nullptr;
    // Records which samplers the element itself names, since units 0 and 1 have defaults that
    // would otherwise look like given ones.
    bool given[kMaxUnits] = {};
    for (int i = 0; i < kMaxUnits; ++i)
    {
        const std::string attribute = "texture_sampler_" + std::to_string(i);
        if (!FXText::Attribute(element, attribute.c_str(), text))
            continue;
        if (!FXText::CheckLength(L"Pass texture name", text))
            return nullptr;
        given[i] = true;
        pass->units[i] = text;
        if (i >= 2)
        {
            // From unit 2 on, the previous sampler must be named explicitly. Samplers 0, 1 and 2
            // give a unitCount of 3; samplers 0 and 2 alone are refused, although unit 1 has a
            // default name.
            if (!given[i - 1])
            {
                Trace::UserLog(__FILE_NAME__, __LINE__,
                               L"Pass defines \"texture_sampler_%d\" but not \"texture_sampler_%d\"", i,
                               i - 1);
                return nullptr;
            }
            pass->unitCount = i + 1;
        }
    }
    FXText::Attribute(element, "render_target", pass->renderTarget);
    FXText::Attribute(element, "shape", pass->shape);
    if (!FXText::CheckLength(L"Pass render target name", pass->renderTarget) ||
        !FXText::CheckLength(L"Pass shape name", pass->shape))
        return nullptr;
    if (!ReadFlag(element, "ZEnable", pass->depthTest))
        return nullptr;
    if (FXText::Attribute(element, "cullmode", text))
    {
        if (text == L"front")
            pass->faceVisibility = GPU::F_Front;
        else if (text == L"back")
            pass->faceVisibility = GPU::F_Back;
        else if (text == L"none")
            pass->faceVisibility = GPU::F_Both;
        else
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Unknown pass \"cullmode\": %ls", text.c_str());
            return nullptr;
        }
    }
    if (FXText::Attribute(element, "fillmode", text))
    {
        if (text == L"solid")
            pass->rasterization = GPU::RM_Fill;
        else if (text == L"line")
            pass->rasterization = GPU::RM_Line;
        else if (text == L"point")
            pass->rasterization = GPU::RM_Point;
        else
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Unknown pass \"fillmode\": %ls", text.c_str());
            return nullptr;
        }
    }
    if (!ReadFlag(element, "alpha_blend_enable", pass->blending))
        return nullptr;
    // An unknown word is neither refused nor logged here, unlike "cullmode" and "fillmode". The -1
    // makes update_mapping_for_pass leave the renderer's blending function and factors as they
    // are.
    if (FXText::Attribute(element, "blending_op", text))
        pass->blendingFunction = Lookup(text, kFunctions, std::size(kFunctions));
    if (FXText::Attribute(element, "src_blend", text))
        pass->sourceFactor = Lookup(text, kSourceFactors, std::size(kSourceFactors));
    if (FXText::Attribute(element, "dst_blend", text))
        pass->destinationFactor = Lookup(text, kDestinationFactors, std::size(kDestinationFactors));
    if (!ReadPassNumber(element, "fov", L"FOV", pass->fov) ||
        !ReadPassNumber(element, "aspect_ratio", L"aspect ratio", pass->aspectRatio) ||
        !ReadPassNumber(element, "zmin", L"zmin", pass->zNear) ||
        !ReadPassNumber(element, "zmax", L"zmax", pass->zFar))
        return nullptr;
    if (FXText::Attribute(element, "view_point", text))
    {
        // Starts from the default point because reading one or two numbers is accepted too; a
        // component that is not written keeps its default.
        float point[3] = {pass->viewPoint.x, pass->viewPoint.y, pass->viewPoint.z};
        if (FXText::ReadNumbers(text, point, 3) == 0)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Pass view point syntaxt error: \"%ls\"", text.c_str());
            return nullptr;
        }
        pass->viewPoint = GPU::Vector3DF(point[0], point[1], point[2]);
    }
    if (FXText::Attribute(element, "condition", text))
    {
        // The pass takes ownership of the parsed condition, and a null result means the text could
        // not be read.
        pass->condition.reset(FXPassCondition::parse(text));
        if (!pass->condition)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Pass parameter \"condition\" syntax error: %ls",
                           text.c_str());
            return nullptr;
        }
    }
    if (!ReadFlag(element, "ResetZBuffer", pass->resetDepth) ||
        !ReadFlag(element, "ResetColorBuffer", pass->resetColor) ||
        !ReadFlag(element, "perspective", pass->perspective))
        return nullptr;
    return pass.release();
}

// Clones each pass, so two lists never share one and changing a copy leaves the source alone.
FXPassList::FXPassList(const FXPassList& other)
{
    for (const auto& pass : other.passes_)
        passes_.push_back(std::make_unique<FXPass>(*pass));
}

bool FXPassList::parse(const TiXmlElement& element)
{
    // Parsing again replaces the earlier passes. After a refusal the list still holds the passes
    // read before it, so callers must go by the result and not by the count.
    passes_.clear();
    for (const TiXmlElement* item = element.FirstChildElement("pass"); item;
         item = item->NextSiblingElement("pass"))
    {
        FXPass* pass = FXPass::parse(*item);
        if (!pass)
            return false;
        passes_.emplace_back(pass);
    }
    return !passes_.empty();
}
