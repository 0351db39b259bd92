#include "Services/VisualSources/Cameras/CameraEnumerator.h"

#include "Services/VisualSources/Cameras/Camera.h"

std::vector<std::wstring> CameraEnumerator::GetCameraNames() const
{
    std::vector<std::wstring> names;
    names.reserve(cameras_.size());
    for (const auto& camera : cameras_)
        names.push_back(camera->GetName());
    return names;
}

Camera* CameraEnumerator::FindByName(const wchar_t* name) const
{
    if (!name)
        return nullptr;
    for (const auto& camera : cameras_)
        if (camera->GetName() == name)
            return camera.get();
    return nullptr;
}
