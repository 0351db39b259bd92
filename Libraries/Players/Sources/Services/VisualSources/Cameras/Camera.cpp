/*
 * Gives each camera a path and a running number, and makes its snapshot from a numbered icon.
 * GetSnapshot loads the icon through the visual source service on first use, copies it into an
 * ARGB bitmap and keeps that for later calls.
 */
#include "Services/VisualSources/Cameras/Camera.h"

#include <atomic>

#include "Framework/Trace.h"
#include "Framework/ZelBitmap.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "System/BlitterService.h"

namespace
{
std::atomic<int> nextIndex{0};
}

Camera::Camera(const std::wstring& name) : name_(name), index_(nextIndex.fetch_add(1))
{
    SetPath(Path((std::wstring(kPathPrefix) + name).c_str(), false));
}

Camera::~Camera() = default;

void Camera::ResetIndices()
{
    // Cameras that already exist keep their numbers, so a new one may share a number with them.
    nextIndex.store(0);
}

ZelBitmap* Camera::GetSnapshot(float)
{
    if (snapshot_)
        return snapshot_.get();
    // Icons count from 1: index 0 loads camera1.jpg.
    const std::wstring icon = L"bitmap:cameras/camera" + std::to_wstring(index_ + 1) + L".jpg";
    // The icon opens like any picture; its snapshot is already at the snapshot size.
    VisualSourceService* service = VisualSourceService::Instance();
    std::unique_ptr<VisualSource> picture(
        service ? service->GetSource(Path(icon.c_str(), false), nullptr, false) : nullptr);
    ZelBitmap* shown = picture ? picture->GetSnapshot(0.5f) : nullptr;
    if (!shown || shown->GetWidth() <= 0 || shown->GetHeight() <= 0)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"failed to load icon for camera %d using image %ls", index_,
                       icon.c_str());
        // Nothing is kept on failure, so the next call tries again.
        return nullptr;
    }
    // A copy is needed because picture, which supplied shown, ends with this call.
    std::unique_ptr<ZelBitmap> snapshot(
        ZelBitmap::CreateBitmap(shown->GetWidth(), shown->GetHeight(), ZBT_ARGB, true));
    if (!snapshot)
        return nullptr;
    if (shown->GetType() == ZBT_ARGB)
        BlitterService::blitSameSizeSameType(*shown, *snapshot);
    else if (BlitterService* blitter = BlitterService::Instance())
        blitter->Blit(*shown, *snapshot);
    else
        return nullptr;
    picture->Close();
    snapshot_ = std::move(snapshot);
    return snapshot_.get();
}
