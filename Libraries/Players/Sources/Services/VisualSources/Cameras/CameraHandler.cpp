#include "Services/VisualSources/Cameras/CameraHandler.h"

#include "Framework/Trace.h"
#include "Services/VisualSources/Cameras/Camera.h"
#include "Services/VisualSources/Cameras/CameraEnumerator.h"
#include "Services/VisualSources/Cameras/V4L2CameraEnumerator.h"

CameraHandler::CameraHandler()
{
    enumerators_.push_back(nullptr); // capture cards
    enumerators_.push_back(std::make_unique<V4L2CameraEnumerator>());
}

CameraHandler::~CameraHandler() = default;

bool CameraHandler::Initialize()
{
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Camera Enumerators: %d", static_cast<int>(enumerators_.size()));
    bool all = true;
    for (const auto& enumerator : enumerators_)
        if (enumerator && !enumerator->Initialize())
            all = false;
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Done Initializing cameras");
    return all;
}

Camera* CameraHandler::FindByName(const wchar_t* name) const
{
    for (const auto& enumerator : enumerators_)
        if (enumerator)
            if (Camera* camera = enumerator->FindByName(name))
                return camera;
    return nullptr;
}

void CameraHandler::SetEnumerators(std::vector<std::unique_ptr<CameraEnumerator>> enumerators)
{
    enumerators_ = std::move(enumerators);
}
