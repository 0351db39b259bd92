#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GPU/Common/Vector3DF.h"
#include "GPUService/GPUTypes.h"

class TiXmlElement;
class FXPassCondition;

// One render pass: the shaders, the texture units, the target, the shape and the render states.
class FXPass
{
public:
    static constexpr int kMaxUnits = 8;

    FXPass();
    FXPass(const FXPass& other);
    FXPass& operator=(const FXPass&) = delete;
    virtual ~FXPass();

    // A new pass, or null after its log line.
    static FXPass* parse(const TiXmlElement& element);

    std::wstring vertexShader = L"none";
    std::wstring pixelShader = L"none";
    int unitCount = 2;
    std::wstring units[kMaxUnits];
    std::wstring renderTarget = L"output";
    std::wstring shape = L"none";
    bool depthTest = true;
    GPU::Face faceVisibility = GPU::F_Both;
    GPU::RasterizationMode rasterization = GPU::RM_Fill;
    bool blending = true;
    // -1 for a word outside the vocabulary: the pass then sets no blending.
    int blendingFunction = GPU::BF_Add;
    int sourceFactor = GPU::BSF_SrcAlpha;
    int destinationFactor = GPU::BDF_OneMinusSrcAlpha;
    bool resetDepth = true;
    bool resetColor = false;
    bool perspective = false;
    float fov = 90.0f;
    float aspectRatio = 1.3333f;
    float zNear = 0.01f;
    float zFar = 10.0f;
    GPU::Vector3DF viewPoint{0.0f, 0.0f, -1.0f};
    std::unique_ptr<FXPassCondition> condition;
};

class FXPassList
{
public:
    FXPassList() = default;
    FXPassList(const FXPassList& other);
    FXPassList& operator=(const FXPassList&) = delete;

    // False without any pass or at the first refused one.
    bool parse(const TiXmlElement& element);
    int GetCount() const { return static_cast<int>(passes_.size()); }
    FXPass* GetPass(int index) const { return passes_[static_cast<size_t>(index)].get(); }

private:
    std::vector<std::unique_ptr<FXPass>> passes_;
};
