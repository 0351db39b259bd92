/*
 * Turns the devices of a capture-card backend into cameras. Initialize takes the backend's list,
 * keeps each device in a slot by its position, and between BeginListing and EndListing either
 * takes back a camera known from an earlier listing or inserts a new one. Release lets the base
 * class drop its cameras first and then empties the slots, and the destructor goes the same way.
 */
#include "Services/VisualSources/Cameras/DeckLinkCameraEnumerator.h"

#include <cwchar>
#include <vector>

#include "Framework/Trace.h"
#include "Services/VisualSources/Cameras/CaptureCardBackend.h"
#include "Services/VisualSources/Cameras/DeckLinkCamera.h"
#include "System/StringService.h"

DeckLinkCameraEnumerator::DeckLinkCameraEnumerator() : backend_(CaptureCardBackend::CreateDefault()) {}

DeckLinkCameraEnumerator::DeckLinkCameraEnumerator(std::shared_ptr<CaptureCardBackend> backend)
    : backend_(std::move(backend))
{
}

DeckLinkCameraEnumerator::~DeckLinkCameraEnumerator()
{
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Shutting down DeckLink Camera Service");
    // In a destructor a virtual call resolves to this class's own Release, not to one of a derived
    // class.
    Release();
}

bool DeckLinkCameraEnumerator::Initialize()
{
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Initializing DeckLink Camera Service");
    for (auto& device : devices_)
        device.reset();
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    BeginListing();
    if (backend_)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Created DeckLink Instance");
        const std::vector<std::shared_ptr<CaptureCardDevice>> found = backend_->ListDevices();
        for (int i = 0; i < kMaxDevices; ++i)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Iterating DeckLink devices");
            // A null entry ends the listing just as the end of the list does, so devices behind it
            // get no camera.
            if (i >= static_cast<int>(found.size()) || !found[i])
                break;
            devices_[i] = found[i];
            std::string model;
            if (!devices_[i]->GetModelName(model) || model.empty())
            {
                Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Found DeckLink Camera Instance");
                model = "Unknown DeckLink";
                Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Put DeckLink Camera Name");
            }
            if (!devices_[i]->HasInput())
            {
                Trace::UserLog(__FILE_NAME__, __LINE__, L"DeckLink device %ls is no DeckLinkInput",
                               StringService::Convert(model).c_str());
                // The position stays used: when device 0 has no input, the camera of device 1
                // still ends in " 01".
                continue;
            }
            wchar_t number[8];
            std::swprintf(number, 8, L" %02d", i);
            const std::wstring name = StringService::Convert(model) + number;
            Trace::UserLog(__FILE_NAME__, __LINE__, L"inserting video input device: %ls", name.c_str());
            // Name and device id together decide whether an earlier camera is taken back; a new
            // object is made when that fails, so pointers handed out before stay in use.
            if (!TakeBack(name, devices_[i]->GetId()))
                Insert(new DeckLinkCamera(name, devices_[i]));
        }
    }
    EndListing();
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Returning from intialize");
    return true;
}

bool DeckLinkCameraEnumerator::Refresh()
{
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Refreshing DeckLink Camera Service");
    return true;
}

void DeckLinkCameraEnumerator::Release()
{
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Releasing DeckLink Camera Service");
    CameraEnumerator::Release();
    for (auto& device : devices_)
        device.reset();
}
