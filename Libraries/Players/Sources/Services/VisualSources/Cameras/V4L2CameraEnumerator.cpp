#include "Services/VisualSources/Cameras/V4L2CameraEnumerator.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "Services/VisualSources/Cameras/Camera.h"
#include "System/StringService.h"

namespace
{
class V4L2Camera : public Camera
{
public:
    using Camera::Camera;
    int Type() const override { return CaptureDevice; }
};

// The N of "videoN", or -1.
long nodeNumber(const std::string& name)
{
    static const std::string prefix = "video";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return -1;
    const std::string digits = name.substr(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        digits.size() > 9)
        return -1;
    return std::strtol(digits.c_str(), nullptr, 10);
}
} // namespace

V4L2CameraEnumerator::V4L2CameraEnumerator()
    : V4L2CameraEnumerator("/dev", &V4L2CameraEnumerator::QueryDevice)
{
}

V4L2CameraEnumerator::V4L2CameraEnumerator(std::string deviceFolder, Query query)
    : folder_(std::move(deviceFolder)), query_(std::move(query))
{
}

bool V4L2CameraEnumerator::QueryDevice(const std::string& device, std::string& cardName)
{
    int fd = ::open(device.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        fd = ::open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    v4l2_capability caps{};
    int result;
    do
        result = ::ioctl(fd, VIDIOC_QUERYCAP, &caps);
    while (result < 0 && errno == EINTR);
    ::close(fd);
    if (result < 0)
        return false;
    const unsigned capabilities =
        (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    if (!(capabilities & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE)))
        return false;
    const char* card = reinterpret_cast<const char*>(caps.card);
    cardName.assign(card, strnlen(card, sizeof(caps.card)));
    return true;
}

bool V4L2CameraEnumerator::Initialize()
{
    cameras_.clear();
    devices_.clear();
    std::vector<std::pair<long, std::string>> nodes;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder_, error), end; !error && it != end;
         it.increment(error))
    {
        const long n = nodeNumber(it->path().filename().string());
        if (n >= 0)
            nodes.emplace_back(n, it->path().string());
    }
    std::sort(nodes.begin(), nodes.end());
    for (const auto& node : nodes)
    {
        std::string card;
        if (!query_ || !query_(node.second, card))
            continue;
        std::wstring base = StringService::Convert(card);
        if (base.empty())
            base = L"Camera";
        std::wstring name = base;
        for (int copy = 2; FindByName(name.c_str()); ++copy)
            name = base + L" (" + std::to_wstring(copy) + L")";
        cameras_.push_back(std::make_unique<V4L2Camera>(name));
        devices_.push_back(node.second);
    }
    // A machine without the device folder simply has no cameras.
    return true;
}

std::string V4L2CameraEnumerator::GetDevice(const std::wstring& name) const
{
    for (std::size_t i = 0; i < cameras_.size(); ++i)
        if (cameras_[i]->GetName() == name)
            return devices_[i];
    return std::string();
}
