/*
 * Plays a cue-based animation by blending each item's properties for a moment in time and drawing
 * the items as textured quads. AnimationObject wraps the time into the sequence and hands it to
 * one processor per item, which works out its property values from the cues. Display then turns
 * those values into blending, sampler, colour and vertex settings before drawing. SetSequenceTime
 * therefore has to run before Display for a frame to show the right moment. The subclasses differ
 * only in how WriteGeometry fills the four vertices.
 */
#include "Effects/Animation/AnimationItemProcessor.h"

#include <algorithm>
#include <cmath>

#include "Framework/StringTokenizer.h"
#include "GPUService/GPUSurface.h"
#include "GPUService/Mapping.h"
#include "GPUService/Mesh.h"
#include "GPUService/Renderer.h"
#include "GPUService/SamplerTypes.h"

namespace
{
struct Word
{
    const wchar_t* text;
    int value;
};

// Matches whole words, including their case. An unknown word returns false and leaves value
// untouched.
template <size_t N> bool Find(const Word (&words)[N], const std::wstring& word, int& value)
{
    for (const Word& w : words)
        if (word == w.text)
        {
            value = w.value;
            return true;
        }
    return false;
}

// Display casts the numbers in these tables straight to the GPU enumerations, so they must stay
// equal to the enumerator values.
const Word kFunctions[] = {
    {L"ADD", 0}, {L"SUBTRACT", 1}, {L"REVERSE_SUBTRACT", 2}, {L"MINIMUM", 3}, {L"MAXIMUM", 4}};
const Word kSrcFactors[] = {{L"ZERO", 0},      {L"ONE", 1},
                            {L"DST_COLOR", 2}, {L"ONE_MINUS_DST_COLOR", 3},
                            {L"SRC_ALPHA", 4}, {L"ONE_MINUS_SRC_ALPHA", 5},
                            {L"DST_ALPHA", 6}, {L"ONE_MINUS_DST_ALPHA", 7}};
// Differs from the source factors at 2 and 3, which name the source colour here and the
// destination colour there; the two tables cannot be merged.
const Word kDstFactors[] = {{L"ZERO", 0},      {L"ONE", 1},
                            {L"SRC_COLOR", 2}, {L"ONE_MINUS_SRC_COLOR", 3},
                            {L"SRC_ALPHA", 4}, {L"ONE_MINUS_SRC_ALPHA", 5},
                            {L"DST_ALPHA", 6}, {L"ONE_MINUS_DST_ALPHA", 7}};
const Word kColorFunctions[] = {{L"REPLACE", 0}, {L"ADD", 1}, {L"MULTIPLY", 2}, {L"SUBTRACT", 3}};
const Word kColorArgs[] = {
    {L"TEXTURE_COLOR", 0}, {L"TEXTURE_ALPHA", 1}, {L"PREVIOUS_COLOR", 2}, {L"PREVIOUS_ALPHA", 3}};
const Word kAlphaFunctions[] = {{L"REPLACE", 0}, {L"ADD", 1}, {L"MULTIPLY", 2}};
const Word kAlphaArgs[] = {{L"TEXTURE_ALPHA", 0}, {L"PREVIOUS_ALPHA", 1}};

// The comma-separated parts of a text property.
std::vector<std::wstring> Parts(const std::wstring& text)
{
    std::vector<std::wstring> parts;
    StringTokenizer tokens(text.c_str(), 1, L",");
    // The texts are copied into strings, so the result does not depend on the local tokenizer.
    for (Token* token = tokens.first; token; token = token->next)
        parts.emplace_back(token->text);
    return parts;
}

// Rounded to single precision after every step, as the drawing has always done it.
float F(double v)
{
    return static_cast<float>(v);
}
} // namespace

bool GetBlendingFunctionFromString(const std::wstring& word, int& value)
{
    return Find(kFunctions, word, value);
}
bool GetBlendingSrcFactorFromString(const std::wstring& word, int& value)
{
    return Find(kSrcFactors, word, value);
}
bool GetBlendingDstFactorFromString(const std::wstring& word, int& value)
{
    return Find(kDstFactors, word, value);
}
bool GetSamplerColorFunctionFromString(const std::wstring& word, int& value)
{
    return Find(kColorFunctions, word, value);
}
bool GetSamplerColorArgFromString(const std::wstring& word, int& value)
{
    return Find(kColorArgs, word, value);
}
bool GetSamplerAlphaFunctionFromString(const std::wstring& word, int& value)
{
    return Find(kAlphaFunctions, word, value);
}
bool GetSamplerAlphaArgFromString(const std::wstring& word, int& value)
{
    return Find(kAlphaArgs, word, value);
}

AnimationItemProcessor::AnimationItemProcessor(GPU::Renderer& renderer, Animation& animation,
                                               AnimationItem& item)
    : GPU::GraphicalObject(renderer), animation_(animation), item_(item), values_(item.GetProperties()),
      surface_(std::make_unique<GPUSurface>(renderer, 1,
                                            GPU::MeshArraysConfiguration(true, false, {GPU::TCT_2D}),
                                            GPU::Vector2DF(1.0f, 1.0f), GPU::Vector2DF(1.0f, 1.0f)))
{
    // Takes over the surface's status, which lets AnimationObject::Init reject an item whose
    // surface could not be built.
    status_ = surface_->GetStatus();
}

AnimationItemProcessor::~AnimationItemProcessor() = default;

// Returns a pointer into values_, or null when the item has no such property. The value behind it
// changes with the next SetSequenceTime.
const PropertyValue* AnimationItemProcessor::GetValue(const wchar_t* name) const
{
    for (const AnimationItemProperty& property : values_)
        if (property.name == name)
            return &property.value;
    return nullptr;
}

void AnimationItemProcessor::SetSequenceTime(double time, bool forward)
{
    int start = 0, target = 0;
    float f = 0.0f;
    animation_.SelectCues(time, forward, start, target, f);
    // Without cues the properties keep the values they have.
    if (animation_.cues.empty())
        return;
    const AnimationCue& targetCue = *animation_.cues[static_cast<size_t>(target)];
    for (AnimationItemProperty& property : values_)
    {
        const AnimationItemProperty* declared = item_.GetProperty(property.name);
        // The declared value is the starting point for both ends, so a property that no cue sets
        // keeps it instead of drifting from the previous frame's result.
        PropertyValue from = declared ? declared->value : property.value;
        PropertyValue to = from;
        // The target can lie before the start, for instance when the sequence wraps, so the scan
        // runs to the later of the two.
        const int last = std::max(start, target);
        for (int k = 0; k <= last; ++k)
        {
            const PropertyValue* set = animation_.cues[static_cast<size_t>(k)]->GetPropertyValueRecord(
                item_.GetName(), property.name);
            if (!set)
                continue;
            // Cues are read in ascending order and later ones overwrite, so each end gets the last
            // setting at or before its cue. If cue 0 sets A, cue 1 sets nothing and cue 2 sets B,
            // then start 1 and target 2 give from = A and to = B; start 2 and target 0 give from =
            // B and to = A.
            if (k <= start)
                from = *set;
            if (k <= target)
                to = *set;
        }
        // Interpolate receives 1 - f, so f = 0.25 passes 0.75. A cue without interpolation holds
        // the start value while f is exactly 0 and switches to the target value at any other f.
        if (targetCue.interpolate)
            property.value = from.Interpolate(to, 1.0f - f);
        else
            property.value = f != 0.0f ? to : from;
    }
}

void AnimationItemProcessor::SetTexture(GPU::Texture& texture)
{
    surface_->SetTexture(0, texture);
}

// Returns -1 without drawing when one of the three mode texts is missing or malformed. Settings
// made before the bad text was met stay in force, as each mode is applied as soon as it is parsed.
int AnimationItemProcessor::Display()
{
    GPU::Renderer& renderer = *renderer_;
    GPU::Mapping& mapping = *surface_->GetMapping();
    const PropertyValue* blendingMode = GetValue(L"BlendingMode");
    const PropertyValue* colorMode = GetValue(L"ColorCombinationMode");
    const PropertyValue* alphaMode = GetValue(L"AlphaCombinationMode");
    if (!blendingMode || !colorMode || !alphaMode)
        return -1;

    // "ADD,SRC_ALPHA,ONE_MINUS_SRC_ALPHA" yields 0, 4 and 5. All three parts are required and
    // further ones are ignored.
    const std::vector<std::wstring> blend = Parts(blendingMode->text);
    int function = 0, src = 0, dst = 0;
    if (blend.size() < 3 || !GetBlendingFunctionFromString(blend[0], function) ||
        !GetBlendingSrcFactorFromString(blend[1], src) || !GetBlendingDstFactorFromString(blend[2], dst))
        return -1;
    renderer.SetBlending(GPU::Blending(static_cast<GPU::BlendingFunction>(function),
                                       static_cast<GPU::BlendingSrcFactor>(src),
                                       static_cast<GPU::BlendingDstFactor>(dst)));

    const std::vector<std::wstring> color = Parts(colorMode->text);
    // Arguments left out stay 0, which is TEXTURE_COLOR: "MULTIPLY,TEXTURE_COLOR,PREVIOUS_COLOR"
    // yields function 2 with the arguments 0, 2 and 0. An optional argument that is present must
    // still be a known word.
    int colorFunction = 0, c1 = 0, c2 = 0, c3 = 0;
    if (color.size() < 2 || !GetSamplerColorFunctionFromString(color[0], colorFunction) ||
        !GetSamplerColorArgFromString(color[1], c1) ||
        (color.size() > 2 && !GetSamplerColorArgFromString(color[2], c2)) ||
        (color.size() > 3 && !GetSamplerColorArgFromString(color[3], c3)))
        return -1;
    mapping.SetColorCombination(
        0, GPU::SamplerColorCombination(
               static_cast<GPU::SamplerColorFunction>(colorFunction), static_cast<GPU::SamplerColorArg>(c1),
               static_cast<GPU::SamplerColorArg>(c2), static_cast<GPU::SamplerColorArg>(c3)));

    const std::vector<std::wstring> alpha = Parts(alphaMode->text);
    int alphaFunction = 0, a1 = 0, a2 = 0;
    if (alpha.size() < 2 || !GetSamplerAlphaFunctionFromString(alpha[0], alphaFunction) ||
        !GetSamplerAlphaArgFromString(alpha[1], a1) ||
        (alpha.size() > 2 && !GetSamplerAlphaArgFromString(alpha[2], a2)))
        return -1;
    // The text supplies at most two arguments; the last one is fixed to the texture's alpha.
    mapping.SetAlphaCombination(
        0, GPU::SamplerAlphaCombination(static_cast<GPU::SamplerAlphaFunction>(alphaFunction),
                                        static_cast<GPU::SamplerAlphaArg>(a1),
                                        static_cast<GPU::SamplerAlphaArg>(a2), GPU::SAA_Texture));

    // Without an RGBA property the surface keeps its present colour.
    if (const PropertyValue* rgba = GetValue(L"RGBA"))
        surface_->SetColor(
            GPU::Color(rgba->quadruple.x, rgba->quadruple.y, rgba->quadruple.z, rgba->quadruple.w));
    // The geometry is written before visibility is tested, so hidden items update their mesh too.
    WriteGeometry();
    renderer.SetRenderState(GPU::RST_Blending, true);
    // A missing Visible property counts as hidden, and a hidden item is a success, not an error.
    const PropertyValue* visible = GetValue(L"Visible");
    if (visible && visible->flag)
        return surface_->GPU::GraphicalObject::Display();
    return 0;
}

void AnimationItemQuadProcessor::WriteGeometry()
{
    // The item must declare Pos, Size and Rotation, as the lookups are dereferenced directly.
    const GPU::Vector3DF pos = GetValue(L"Pos")->triple;
    const GPU::Vector2DF size = GetValue(L"Size")->pair;
    const GPU::Vector3DF angle = GetValue(L"Rotation")->triple;
    // Half extents around Pos: with Pos at the origin, a Size of 2 by 1 gives corners at x = -1
    // and 1 and y = 0.5 and -0.5. The order is left top, left bottom, right top, right bottom.
    const float hx = F(size.x * 0.5), hy = F(size.y * 0.5);
    const float corners[4][3] = {{pos.x - hx, pos.y + hy, pos.z},
                                 {pos.x - hx, pos.y - hy, pos.z},
                                 {pos.x + hx, pos.y + hy, pos.z},
                                 {pos.x + hx, pos.y - hy, pos.z}};
    // The angles are in radians. Pos is already part of the corners, so they turn about the origin
    // and not about the quad's own centre.
    const double cx = std::cos(static_cast<double>(angle.x)), sx = std::sin(static_cast<double>(angle.x));
    const double cy = std::cos(static_cast<double>(angle.y)), sy = std::sin(static_cast<double>(angle.y));
    const double cz = std::cos(static_cast<double>(angle.z)), sz = std::sin(static_cast<double>(angle.z));
    GPU::Mesh& mesh = *surface_->GetMesh();
    for (int v = 0; v < 4; ++v)
    {
        const float x = corners[v][0], y = corners[v][1], z = corners[v][2];
        // Each step feeds on the rounded results of earlier ones, so reordering or merging them
        // changes the vertices.
        const float y1 = F(y * cx - z * sx);
        const float z1 = F(z * cx - y1 * sx);
        const float x1 = F(x * cy - z1 * sy);
        const float z2 = F(z1 * cy - x1 * sy);
        const float x2 = F(x1 * cz - y1 * sz);
        const float y2 = F(y1 * cz - x2 * sz);
        mesh.positions[3 * v] = x2;
        mesh.positions[3 * v + 1] = y2;
        mesh.positions[3 * v + 2] = z2;
    }
    mesh.UpdateVertexBuffer();
}

void AnimationItemCustomQuadProcessor::WriteGeometry()
{
    // Needs Translation, V1 to V4 and T1 to T4 to be declared. Translation is added to every
    // corner, and no rotation is applied.
    const GPU::Vector3DF t = GetValue(L"Translation")->triple;
    const wchar_t* const corners[4] = {L"V1", L"V2", L"V3", L"V4"};
    const wchar_t* const texels[4] = {L"T1", L"T2", L"T3", L"T4"};
    GPU::Mesh& mesh = *surface_->GetMesh();
    for (int v = 0; v < 4; ++v)
    {
        const GPU::Vector3DF p = GetValue(corners[v])->triple;
        // Positions take three floats per vertex and texels two, so V3 (v = 2) fills positions 6
        // to 8 and T3 fills texels 4 and 5.
        mesh.positions[3 * v] = p.x + t.x;
        mesh.positions[3 * v + 1] = p.y + t.y;
        mesh.positions[3 * v + 2] = p.z + t.z;
        const GPU::Vector2DF c = GetValue(texels[v])->pair;
        if (mesh.texels[0])
        {
            mesh.texels[0][2 * v] = c.x;
            mesh.texels[0][2 * v + 1] = c.y;
        }
    }
    mesh.UpdateVertexBuffer();
    mesh.UpdateTexelsBuffer(0);
}

// The object of one pass.

AnimationObject::AnimationObject(GPU::Renderer& renderer, Animation& animation)
    : GPU::GraphicalObject(renderer), animation_(animation)
{
}

AnimationObject::~AnimationObject() = default;

bool AnimationObject::Init()
{
    for (const auto& item : animation_.items)
    {
        // The processors follow the order of the items, which is also the order of drawing, so
        // later items are drawn over earlier ones.
        AnimationItemProcessor* processor = item->CreateProcessor(*renderer_, animation_);
        if (!processor)
            return false;
        // Ownership is taken before the status is checked, so a processor that failed is still
        // freed with this object.
        processors_.emplace_back(processor);
        if (processor->GetStatus() != 0)
            return false;
    }
    return true;
}

void AnimationObject::SetSequenceTime(double time, bool forward)
{
    const double length = animation_.GetSequenceLength();
    // fmod keeps the sign of the time, so a negative remainder is lifted by one length: with a
    // length of 10, 12.5 becomes 2.5 and -2.5 becomes 7.5. A sequence without length stays at 0.
    double t = length > 0.0 ? std::fmod(time, length) : 0.0;
    while (length > 0.0 && t < 0.0)
        t += length;
    float f = 0.0f;
    // The cue indices are kept here for Display, which needs the target cue; each processor
    // selects its own cues again from the same wrapped time.
    animation_.SelectCues(t, forward, startCue_, targetCue_, f);
    time_ = t;
    for (const auto& processor : processors_)
        processor->SetSequenceTime(t, forward);
}

void AnimationObject::SetTexture(GPU::Texture& texture)
{
    for (const auto& processor : processors_)
        processor->SetTexture(texture);
}

int AnimationObject::Display()
{
    // The range test also covers an animation without cues. Clearing must come before the items,
    // or it would wipe them out.
    if (targetCue_ >= 0 && targetCue_ < static_cast<int>(animation_.cues.size()) &&
        animation_.cues[static_cast<size_t>(targetCue_)]->clear)
        renderer_->ClearColorBuffer(GPU::Color(0.0f, 0.0f, 0.0f, 1.0f));
    for (const auto& processor : processors_)
        processor->Display();
    return 0;
}
