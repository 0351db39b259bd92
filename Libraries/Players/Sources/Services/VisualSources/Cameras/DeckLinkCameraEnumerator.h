#pragma once

#include <memory>
#include <string>

#include "Services/VisualSources/Cameras/CameraEnumerator.h"

class CaptureCardBackend;
class CaptureCardDevice;

// The capture cards (camera type 0) of a capture-card backend: at most 16 devices, each camera
// named after its model with " %02d" and the device's number ("<model> 00" for the first), or
// "Unknown DeckLink" when the card gives no model. Devices without a video input are left out.
// Listing again keeps the camera objects handed out. Listing is a UI-thread call.
class DeckLinkCameraEnumerator : public CameraEnumerator
{
public:
    static constexpr int kMaxDevices = 16;

    // The backend chosen by the environment (CaptureCardBackend::CreateDefault).
    DeckLinkCameraEnumerator();
    // A null backend lists nothing, as without a card interface.
    explicit DeckLinkCameraEnumerator(std::shared_ptr<CaptureCardBackend> backend);
    ~DeckLinkCameraEnumerator() override;

    bool Initialize() override;
    // Answers true without listing again.
    bool Refresh() override;
    void Release() override;

private:
    std::shared_ptr<CaptureCardBackend> backend_;
    std::shared_ptr<CaptureCardDevice> devices_[kMaxDevices];
};
