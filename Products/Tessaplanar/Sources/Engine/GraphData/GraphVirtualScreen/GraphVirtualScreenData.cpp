#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObject.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGrid.h"
#include "Model/VisualSources/TQSource.h"

#include "GraphData/GraphVirtualScreen/GraphVirtualScreenData.h"

#include "GraphData/GraphData.h"
#include "GraphData/GraphImageSourceController.h"
#include "GraphData/GraphOutputGroupData.h"
#include "LibBase/System/Debug/TQLog.h"
#include "ThreadMessage/Messages/ThreadMessages.h"
#include "VivAvev/Meshes/Meshes.h"

namespace TQ
{

GraphVirtualScreenData::GraphVirtualScreenData(const GraphDataInitParams& params, GraphData& graphData,
                                               GraphOutputGroupData& group, TQVirtualScreen& screen)
    : GraphDataObject(params), graphData_(&graphData), group_(&group), screen_(&screen), id_(screen.GetId()),
      groupId_(screen.GetGroupId()), side_(screen.GetSide()), kind_(screen.GetKind())
{
    screen.AddRef();
    gridData_ = std::make_unique<GraphVirtualScreenGridData>(side_);
    gridData_->Init(*this);
}

void GraphVirtualScreenData::GeometryDestroy()
{
    if (gridMesh_)
        gridMesh_->Destroy();
    gridMesh_.reset();
    gridMeshSize_ = ::GPU::Vector2DI(0, 0);
    if (triangleMesh_)
        triangleMesh_->Destroy();
    triangleMesh_.reset();
    if (gridData_)
        gridData_->Destroy();
    gridData_.reset();
    maskRevision_ = -1;
    renderZoneRevision_ = -1;
}

void GraphVirtualScreenData::ReCreate()
{
    GeometryDestroy();
    gridData_ = std::make_unique<GraphVirtualScreenGridData>(side_);
    gridData_->Init(*this);
    SyncVirtualScreen();
}

void GraphVirtualScreenData::SyncVirtualScreen()
{
    if (!screen_)
        return;
    kind_ = screen_->GetKind();
    visible_ = screen_->IsVisible();
    locked_ = screen_->IsLocked();
    removed_ = screen_->IsRemoved();
    std::vector<::GPU::VERTEX_3P4C2T2T> vertices = screen_->GetVertices();
    const auto& renderer = initParams.renderer;
    switch (kind_)
    {
    case EVIRTSCREENTGEOMTYPE_RECTANGLE:
    case EVIRTSCREENTGEOMTYPE_ROTRECTANGLE:
    {
        const ::GPU::Vector2DI size(2, 2);
        if (gridMesh_ && (gridMeshSize_.x != size.x || gridMeshSize_.y != size.y))
        {
            gridMesh_->Destroy();
            gridMesh_.reset();
        }
        if (!gridMesh_ && renderer)
        {
            gridMesh_ = std::make_unique<VivAvev::MeshGrid>();
            if (gridMesh_->Create(renderer, size, true) < 0)
                gridMesh_.reset();
            else
                gridMeshSize_ = size;
        }
        if (triangleMesh_)
        {
            triangleMesh_->Destroy();
            triangleMesh_.reset();
        }
        if (gridMesh_ && vertices.size() >= 4)
            gridMesh_->UpdateVertexBuffer(vertices);
        break;
    }
    case EVIRTSCREENTGEOMTYPE_TRIANGLE:
        if (gridMesh_)
        {
            gridMesh_->Destroy();
            gridMesh_.reset();
            gridMeshSize_ = ::GPU::Vector2DI(0, 0);
        }
        if (!triangleMesh_ && renderer)
        {
            triangleMesh_ = std::make_unique<VivAvev::MeshTriangles>();
            if (triangleMesh_->Create(renderer, 1, true) < 0)
                triangleMesh_.reset();
        }
        if (triangleMesh_ && vertices.size() >= 3)
            triangleMesh_->UpdateVertexBuffer(vertices);
        break;
    case EVIRTSCREENTGEOMTYPE_GRID:
    {
        auto* geometry = dynamic_cast<TQGeometryGrid*>(screen_->GetGeometry());
        SWGridObject* grid = geometry ? geometry->GetGridObject() : nullptr;
        if (!grid)
            break; // keeps its previous mesh
        const ::GPU::Vector2DI size = grid->GetVertexGridSize();
        if (gridMesh_ && (gridMeshSize_.x != size.x || gridMeshSize_.y != size.y))
        {
            gridMesh_->Destroy();
            gridMesh_.reset();
            gridMeshSize_ = ::GPU::Vector2DI(0, 0);
        }
        if (triangleMesh_)
        {
            triangleMesh_->Destroy();
            triangleMesh_.reset();
        }
        if (!gridMesh_ && renderer && size.x >= 2 && size.y >= 2)
        {
            gridMesh_ = std::make_unique<VivAvev::MeshGrid>();
            if (gridMesh_->Create(renderer, size, true) < 0)
                gridMesh_.reset();
            else
                gridMeshSize_ = size;
        }
        if (gridMesh_ && vertices.size() >= size_t(size.x) * size_t(size.y))
            gridMesh_->UpdateVertexBuffer(vertices);
        if (gridData_)
            gridData_->SyncVirtualScreen();
        break;
    }
    default:
        break;
    }
    SyncVirtualScreenMask();
    SyncVirtualScreenRenderZone();
}

void GraphVirtualScreenData::SyncVirtualScreenMask()
{
    auto* output = dynamic_cast<TQVirtualScreenOutput*>(screen_);
    if (!output)
        return;
    maskEnabled_ = output->IsMaskEnabled();
    maskInverted_ = output->IsMaskInverted();
    maskMode_ = output->GetMaskMode();
    if (maskRevision_ == output->GetMaskRevision())
        return;
    maskRevision_ = output->GetMaskRevision();
    if (maskController_)
    {
        maskController_->Release();
        maskController_ = nullptr;
    }
    if (TQSource* source = output->GetMaskSource())
    {
        SSourceControllerParams params{initParams.renderer, initParams.miniRenderer};
        maskController_ = GraphImageSourceController::Create(*source, params);
        if (!maskController_)
            TQLog::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                           L"Source: Failed to create sourcecontroller from source! (Mask)");
    }
}

void GraphVirtualScreenData::SyncVirtualScreenRenderZone()
{
    auto* sampling = dynamic_cast<TQVirtualScreenSampling*>(screen_);
    if (!sampling || renderZoneRevision_ == sampling->GetRenderZoneRevision())
        return;
    renderZoneRevision_ = sampling->GetRenderZoneRevision();
    renderZone_ = sampling->GetRenderZoneInfo();
}

TQ::GPU::Texture2D* GraphVirtualScreenData::GetMaskTexture() const
{
    return SourceControllerTexture(maskController_);
}

void GraphVirtualScreenData::SetSamplingTexture(TQ::GPU::Texture2D* texture)
{
    if (texture == samplingTexture_)
        return;
    if (texture)
        texture->AddRef();
    if (samplingTexture_)
        samplingTexture_->Release();
    samplingTexture_ = texture;
}

void GraphVirtualScreenData::SetSelected(bool selected)
{
    if (selected && !selected_ && graphData_ && graphData_->fullScreenSelection)
        flashLevel_ = 1.0f;
    selected_ = selected;
    if (!selected)
        soleSelection_ = false;
}

void GraphVirtualScreenData::DispatchMessage(ThreadMessage* message)
{
    if (gridData_ && kind_ == EVIRTSCREENTGEOMTYPE_GRID)
        gridData_->DispatchMessage(message);
}

void GraphVirtualScreenData::ProcessFrame(const double&, const double& elapsed)
{
    if (flashLevel_ != 0.0f)
    {
        flashLevel_ -= static_cast<float>(elapsed) * 1.2f;
        if (flashLevel_ < 0.0f)
            flashLevel_ = 0.0f;
    }
}

void GraphVirtualScreenData::Destroy()
{
    GeometryDestroy();
    if (maskController_)
    {
        maskController_->Release();
        maskController_ = nullptr;
    }
    SetSamplingTexture(nullptr);
    partner_ = nullptr;
    if (screen_)
    {
        screen_->Release();
        screen_ = nullptr;
    }
}

} // namespace TQ
