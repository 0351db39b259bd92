#pragma once

#include <functional>
#include <string>

#include "Services/VisualSources/Cameras/CameraEnumerator.h"

// The capture devices of the video-capture layer: every "video<N>" node of the device folder whose
// driver says it captures video, in the order of N, named by the driver's card name (a second
// device of the same name gets " (2)", and so on). Metadata and output nodes are left out.
// UI thread only.
class V4L2CameraEnumerator : public CameraEnumerator
{
public:
    // Asks the driver of a device node: true with the card's name (UTF-8) when it captures video.
    using Query = std::function<bool(const std::string& device, std::string& cardName)>;

    V4L2CameraEnumerator();
    // Tests name their own folder and driver answers.
    V4L2CameraEnumerator(std::string deviceFolder, Query query);

    bool Initialize() override;
    // The device node of a camera found by the last Initialize ("/dev/video0"); empty for none.
    std::string GetDevice(const std::wstring& name) const;

    static bool QueryDevice(const std::string& device, std::string& cardName);

private:
    std::string folder_;
    Query query_;
    std::vector<std::string> devices_; // beside cameras_, in the same order
};
