#include "Services/VisualSources/Cameras/Camera.h"

Camera::Camera(const std::wstring& name)
    : name_(name), path_((std::wstring(kPathPrefix) + name).c_str(), false)
{
}

std::wstring DeckLinkCamera::GetInputType(unsigned connection)
{
    switch (connection)
    {
    case 1u << 0:
        return L"SDI In";
    case 1u << 1:
        return L"HDMI In";
    case 1u << 2:
        return L"Optical SDI In";
    case 1u << 3:
        return L"Component In";
    case 1u << 4:
        return L"Composite In";
    case 1u << 5:
        return L"S-Video In";
    default:
        return L"Unknown";
    }
}
