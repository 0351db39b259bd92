/*
 * Finds out what the graphics hardware can do and reduces it to one level. Init creates a
 * temporary renderer, hands its capabilities to Classify and deletes it. Classify stores the
 * record, turns the shader versions into text, maps each text to a level and combines the two.
 * Classify always writes the level, so a forced level has to be applied after Init.
 */
#include "GPUService/GPULevelService.h"

#include <cstdlib>
#include <cwchar>
#include <cstring>
#include <exception>
#include <memory>

#include "Framework/Breakpad.h"
#include "Framework/Trace.h"
#include "GPUService/MathToolbox.h"
#include "GPUService/Renderer.h"
#include "GPUService/Service.h"
#include "System/DisplayProperties.h"

namespace
{
const char* kFile = "GPULevelService";

// "M.m": a major version of 1 to 3 and a minor of 1 to 5, each shown as 0 otherwise.
std::wstring VersionString(int major, int minor)
{
    // Digits out of range keep their initial 0: version 3.0 gives "3.0", while 4.1 gives "0.1",
    // which both level functions map to 0.
    std::wstring text(3, L'0');
    text[1] = L'.';
    if (major >= 1 && major <= 3)
        text[0] = static_cast<wchar_t>(L'0' + major);
    if (minor >= 1 && minor <= 5)
        text[2] = static_cast<wchar_t>(L'0' + minor);
    return text;
}
} // namespace

// Null properties are allowed. A record passed in is modified: its rectangle, width and height are
// cleared and stay so after the call.
bool GPULevelService::Init(DisplayProperties* properties)
{
    Trace::UserLog(kFile, __LINE__, L"%ls", L"Getting GPU service & creating test renderer");
    GPU::Service* service = T_Installable<GPU::Service>::Instance();
    if (!service)
    {
        Trace::UserLog(kFile, __LINE__, L"%ls", L"ERROR: Failred to create GPU Service");
        return false;
    }
    // Declared at function level so that the substitute record outlives the block that creates it.
    std::unique_ptr<DisplayProperties> own;
    if (!properties)
    {
        own = std::make_unique<DisplayProperties>();
        properties = own.get();
    }
    // The test renderer draws offscreen: an empty rectangle, so no size and no view rectangle.
    properties->rect = Mac_Rect();
    properties->width = 0;
    properties->height = 0;

    GPU::Renderer* renderer = nullptr;
    const bool created =
        Breakpad::Guard(kFile, __LINE__,
                        [&]
                        {
                            renderer = service->CreateRenderer(*properties, GPU::Vector2DI(320, 240),
                                                               GPU::RendererParameters());
                            Trace::UserLog(kFile, __LINE__, L"Renderer=0x%08X",
                                           static_cast<unsigned>(reinterpret_cast<uintptr_t>(renderer)));
                        });
    if (!created)
        renderer = nullptr;
    // A renderer may exist and still carry a failed status, so both are tested. Deleting a null
    // pointer does nothing.
    if (!renderer || renderer->GetStatus() != 0)
    {
        Trace::UserLog(kFile, __LINE__, L"%ls", L"Invalid renderer");
        level_ = -1;
        delete renderer;
        return false;
    }
    Trace::UserLog(kFile, __LINE__, L"%ls", L"Got renderer");
    // Runs before the delete, because the capabilities come from the renderer. Classify keeps its
    // own copy for later queries.
    bool result = Classify(renderer->GetGPUCapabilities());
    delete renderer;
    return result;
}

// Returns true when render targets, at least two texture units and textures of any size are all
// present. The level can still be 0 then; -1 is kept for hardware that misses one of the three.
// Vertex 2.0 with pixel 2.0 and 512 instructions becomes "2.0" and "2.x", levels 2 and 3, and a
// final level of 3.
bool GPULevelService::Classify(const GPUCapabilities& capabilities)
{
    capabilities_ = capabilities;
    DumpCapabilities();
    bool result = false;
    if (capabilities_.RenderTargetSupport && capabilities_.MultitextureUnits >= 2 &&
        capabilities_.NpotTextureSupport)
    {
        GPULevel vertex = GetLevelFromVertexVersionString(getVertexVersionStringFromCaps());
        GPULevel pixel = GetLevelFromPixelVersionString(getPixelVersionStringFromCaps());
        level_ = CalculateGPULevel(vertex, pixel);
        // Both blend features are needed. Missing one changes the logged message, not the level or
        // the result.
        copyModes_ = capabilities_.BlendSubtractSupport && capabilities_.BlendMinMaxSupport;
        result = true;
    }
    else
    {
        level_ = -1;
    }
    if (level_ == -1)
        Trace::UserLog(kFile, __LINE__, L"%ls", L"GPU Level : not supported GPU");
    else if (copyModes_)
        Trace::UserLog(kFile, __LINE__, L"GPU Level : %d", level_);
    else
        Trace::UserLog(kFile, __LINE__, L"%ls", L"GPU Level : not fully supported GPU");
    return result;
}

std::vector<std::wstring> GPULevelService::DescribeCapabilities(const GPUCapabilities& c)
{
    std::vector<std::wstring> lines;
    auto flag = [&lines](const char* name, bool value)
    {
        wchar_t buffer[128];
        // In this wide format %s takes the narrow name and %ls the wide literal.
        std::swprintf(buffer, 128, L"   %s=%ls", name, value ? L"true" : L"false");
        lines.push_back(buffer);
    };
    auto number = [&lines](const char* name, long long value)
    {
        wchar_t buffer[128];
        // The cast matches the argument to %d.
        std::swprintf(buffer, 128, L"   %s=%d", name, static_cast<int>(value));
        lines.push_back(buffer);
    };
    flag("RenderTargetSupport", c.RenderTargetSupport);
    number("TextureSizeMax", c.TextureSizeMax);
    flag("NpotTextureSupport", c.NpotTextureSupport);
    flag("VolumeTextureSupport", c.VolumeTextureSupport);
    number("MultitextureUnits", c.MultitextureUnits);
    flag("MultitextureAddSupport", c.MultitextureAddSupport);
    flag("MultitextureDot3Support", c.MultitextureDot3Support);
    flag("BlendSubtractSupport", c.BlendSubtractSupport);
    flag("BlendMinMaxSupport", c.BlendMinMaxSupport);
    number("PixelShaderMinorVersion", c.PixelShaderMinorVersion);
    number("PixelShaderMajorVersion", c.PixelShaderMajorVersion);
    number("PixelShader20NumInstruction", c.PixelShader20NumInstruction);
    number("VertexShaderMinorVersion", c.VertexShaderMinorVersion);
    number("VertexShaderMajorVersion", c.VertexShaderMajorVersion);
    number("VertexShaderConstantBoolCount", c.VertexShaderConstantBoolCount);
    number("VertexShaderConstantFloatCount", c.VertexShaderConstantFloatCount);
    number("VertexShaderConstantIntCount", c.VertexShaderConstantIntCount);
    number("PixelShaderConstantBoolCount", c.PixelShaderConstantBoolCount);
    number("PixelShaderConstantFloatCount", c.PixelShaderConstantFloatCount);
    number("PixelShaderConstantIntCount", c.PixelShaderConstantIntCount);
    return lines;
}

void GPULevelService::DumpCapabilities() const
{
    Trace::UserLog(kFile, __LINE__, L"%ls", L"*Dumping GPU capabilities*");
    for (const auto& line : DescribeCapabilities(capabilities_))
        Trace::UserLog(kFile, __LINE__, L"%ls", line.c_str());
}

// Rounding for hardware limited to power-of-two textures comes first, then the cap. With free
// sizes and a maximum of 4096, 5000 gives 4096 and 1000 stays 1000.
unsigned long GPULevelService::GetBestResolution(unsigned long size) const
{
    if (!capabilities_.NpotTextureSupport)
        size = GPU::MathToolbox::GetJustSmallerPOTValue(size);
    unsigned long maximum = capabilities_.TextureSizeMax;
    return size < maximum ? size : maximum;
}

std::wstring GPULevelService::getVertexVersionStringFromCaps() const
{
    return VersionString(capabilities_.VertexShaderMajorVersion, capabilities_.VertexShaderMinorVersion);
}

std::wstring GPULevelService::getPixelVersionStringFromCaps() const
{
    int major = capabilities_.PixelShaderMajorVersion;
    int minor = capabilities_.PixelShaderMinorVersion;
    std::wstring text = VersionString(major, minor);
    // Pixel 2.0 with 512 or more instructions is written "2.x", which ranks one level above plain
    // "2.0".
    if (minor == 0 && major == 2 && capabilities_.PixelShader20NumInstruction > 511)
        text[2] = L'x';
    return text;
}

// Results are -1, 0, 1, 2 or 4. Version "1.1" gives 1 and "1.0" gives 0. The length test protects
// the indexing below.
GPULevel GPULevelService::GetLevelFromVertexVersionString(const std::wstring& version)
{
    if (version.size() != 3)
        return -1;
    switch (version[0])
    {
    case L'1':
        return version[2] > L'0' ? 1 : 0;
    case L'2':
        return 2;
    case L'3':
        return 4;
    default:
        return 0;
    }
}

// Same scale as for vertex versions, but 1.x counts from "1.3" upwards, and "2.x" gives 3.
GPULevel GPULevelService::GetLevelFromPixelVersionString(const std::wstring& version)
{
    if (version.size() != 3)
        return -1;
    switch (version[0])
    {
    case L'1':
        return version[2] > L'2' ? 1 : 0;
    case L'2':
        return version[2] == L'x' ? 3 : 2;
    case L'3':
        return 4;
    default:
        return 0;
    }
}

// The result never exceeds the pixel level, and a weak vertex level pulls it down: pixel 3 with
// vertex 1 gives 1. Vertex 2 is enough for pixel 3, as vertex versions have no level 3 of their
// own. Unknown or negative levels give 0, not -1.
GPULevel GPULevelService::CalculateGPULevel(GPULevel vertex, GPULevel pixel)
{
    switch (pixel)
    {
    case 1:
        return vertex > 0 ? 1 : 0;
    case 2:
        return vertex > 1 ? 2 : (vertex == 1 ? 1 : 0);
    case 3:
        return vertex > 1 ? 3 : (vertex == 1 ? 1 : 0);
    case 4:
        if (vertex > 3)
            return 4;
        if (vertex == 3)
            return 3;
        if (vertex == 2)
            return 2;
        return 0;
    default:
        return 0;
    }
}

bool GPULevelService::ApplyForcedLevel(int argc, const char* const* argv)
{
    // Stops one short of the end so that a value always follows the option. An option in last
    // place is ignored.
    for (int i = 0; i + 1 < argc; ++i)
    {
        if (std::strcmp(argv[i], "-forcelevel") == 0)
        {
            char* end = nullptr;
            long value = std::strtol(argv[i + 1], &end, 10);
            // Rejects text without digits, trailing characters and negatives: "3" is accepted,
            // "3x" and "-1" are not. The first option found decides, and there is no upper limit.
            if (end == argv[i + 1] || *end != '\0' || value < 0)
                return false;
            level_ = static_cast<GPULevel>(value);
            return true;
        }
    }
    return false;
}
