#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Services/VisualSources/Cameras/CameraEnumerator.h"

class CaptureBackend;
struct CaptureDeviceInfo;

// The capture devices (camera type 3) of a capture backend: by default the system's video-capture
// devices, every "video<N>" node of the device folder whose driver says it captures video, in the
// order of N, named by the driver's card name. A device whose name is already contained in k
// listed names gets " <k + 1>" ("Cam Pro", then "Cam" → "Cam 2"). Metadata and output nodes are
// left out, and so are the nodes the capture-card family lists. Listing again keeps the camera
// objects handed out. Listing is a UI-thread call.
class V4L2CameraEnumerator : public FilteredCameraEnumerator
{
public:
    // Asks the driver of a device node: true with the card's name (UTF-8) when it captures video.
    using Query = std::function<bool(const std::string& device, std::string& cardName)>;

    // The backend chosen by the environment (CaptureBackend::CreateDefault).
    V4L2CameraEnumerator();
    explicit V4L2CameraEnumerator(std::shared_ptr<CaptureBackend> backend);
    // Tests name their own folder and driver answers (cameras that open through the system).
    V4L2CameraEnumerator(std::string deviceFolder, Query query);
    ~V4L2CameraEnumerator() override;

    bool Initialize() override;
    bool Refresh() override { return true; }
    // The device identifier of a camera found by the last Initialize ("/dev/video0"); empty for none.
    std::string GetDevice(const std::wstring& name) const;
    // Inserts a camera for the device unless one of that identifier is listed; the name rule above.
    void InsertDevice(const CaptureDeviceInfo& device);

    static bool QueryDevice(const std::string& device, std::string& cardName);
    // The capture nodes of a folder, in node order.
    static std::vector<CaptureDeviceInfo> ListNodes(const std::string& folder, const Query& query);

private:
    std::shared_ptr<CaptureBackend> backend_;
    std::string folder_;
    Query query_;
};
