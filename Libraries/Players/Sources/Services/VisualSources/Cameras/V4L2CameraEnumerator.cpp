/*
 * Finds the video-capture nodes of the system and turns them into camera objects. Initialize
 * gathers the devices, through ListNodes when a query was injected and through the backend
 * otherwise, drops those the capture-card family already lists, and passes the rest to
 * InsertDevice between BeginListing and EndListing. InsertDevice settles the name and locks mutex_
 * again under Initialize's own lock, which is why the mutex is recursive. ListNodes is static and
 * keeps no state, so the capture-card backend walks the same folder through it with a query of its
 * own.
 */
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

#include "Services/VisualSources/Cameras/CameraHandler.h"
#include "Services/VisualSources/Cameras/CaptureBackend.h"
#include "Services/VisualSources/Cameras/CaptureDeviceCamera.h"
#include "System/StringService.h"

namespace
{
// The N of "videoN", or -1.
long nodeNumber(const std::string& name)
{
    static const std::string prefix = "video";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return -1;
    const std::string digits = name.substr(prefix.size());
    // Nine digits fit a long even where long has 32 bits: "video999999999" parses,
    // "video1000000000" gives -1. Signs and suffixes fail the digit test.
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        digits.size() > 9)
        return -1;
    return std::strtol(digits.c_str(), nullptr, 10);
}
} // namespace

V4L2CameraEnumerator::V4L2CameraEnumerator() : backend_(CaptureBackend::CreateDefault()) {}

V4L2CameraEnumerator::V4L2CameraEnumerator(std::shared_ptr<CaptureBackend> backend)
    : backend_(std::move(backend))
{
}

// backend_ is declared before folder_, so the backend reads deviceFolder before the string is
// moved from. Reordering the members would break this.
V4L2CameraEnumerator::V4L2CameraEnumerator(std::string deviceFolder, Query query)
    : backend_(std::make_shared<V4L2CaptureBackend>(deviceFolder)), folder_(std::move(deviceFolder)),
      query_(std::move(query))
{
}

V4L2CameraEnumerator::~V4L2CameraEnumerator()
{
    Release();
}

bool V4L2CameraEnumerator::QueryDevice(const std::string& device, std::string& cardName)
{
    // Read-only is enough for the capability question, so a node that refuses writing is still
    // listed.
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
    // capabilities describes the whole physical device and device_caps this node alone. A camera's
    // metadata node is told from its capture node by the latter.
    const unsigned capabilities =
        (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    if (!(capabilities & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE)))
        return false;
    const char* card = reinterpret_cast<const char*>(caps.card);
    cardName.assign(card, strnlen(card, sizeof(caps.card)));
    return true;
}

std::vector<CaptureDeviceInfo> V4L2CameraEnumerator::ListNodes(const std::string& folder, const Query& query)
{
    std::vector<std::pair<long, std::string>> nodes;
    std::error_code error;
    // The error_code overloads make a missing or unreadable folder end the loop with what was
    // found so far instead of throwing.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        const long n = nodeNumber(it->path().filename().string());
        if (n >= 0)
            nodes.emplace_back(n, it->path().string());
    }
    // The pairs sort by number first, so video2 comes before video10.
    std::sort(nodes.begin(), nodes.end());
    std::vector<CaptureDeviceInfo> devices;
    for (const auto& node : nodes)
    {
        std::string card;
        if (query && query(node.second, card))
            devices.push_back({card, node.second});
    }
    return devices;
}

void V4L2CameraEnumerator::InsertDevice(const CaptureDeviceInfo& device)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Cameras are created with the limited identifier, so the comparison must use the same form.
    const std::string id = CaptureBackend::LimitId(device.id);
    for (const auto& camera : cameras_)
        if (camera->GetDeviceId() == id)
            return;
    std::wstring name = StringService::Convert(device.name);
    if (name.empty())
        name = L"Camera";
    // With "Cam" and "Cam 2" listed, another "Cam" finds two names that contain it and becomes
    // "Cam 3".
    int containing = 0;
    for (const auto& camera : cameras_)
        if (camera->GetName().find(name) != std::wstring::npos)
            ++containing;
    if (containing > 0)
        name += L" " + std::to_wstring(containing + 1);
    if (!TakeBack(name, id))
        Insert(new CaptureDeviceCamera(name, id, backend_));
}

bool V4L2CameraEnumerator::Initialize()
{
    FilteredCameraEnumerator::Initialize();
    // A machine without the device folder simply has no cameras.
    std::vector<CaptureDeviceInfo> devices = !backend_ ? std::vector<CaptureDeviceInfo>()
                                             : query_  ? ListNodes(folder_, query_)
                                                       : backend_->ListDevices();
    // A capture card's node is the card family's: it is not listed twice.
    CameraHandler* handler = CameraHandler::Instance();
    if (CameraEnumerator* cards = handler ? handler->GetCameraEnumerator(Camera::CaptureCard) : nullptr)
    {
        const std::vector<std::string> taken = cards->GetDeviceIds();
        devices.erase(std::remove_if(devices.begin(), devices.end(),
                                     [&](const CaptureDeviceInfo& device) {
                                         return std::find(taken.begin(), taken.end(),
                                                          CaptureBackend::LimitId(device.id)) != taken.end();
                                     }),
                      devices.end());
    }
    // The devices have been queried and the card enumerator asked before this lock is taken, so
    // neither runs under it.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    BeginListing();
    for (const CaptureDeviceInfo& device : devices)
        InsertDevice(device);
    EndListing();
    return true;
}

std::string V4L2CameraEnumerator::GetDevice(const std::wstring& name) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (const auto& camera : cameras_)
        if (camera->GetName() == name)
            return camera->GetDeviceId();
    return std::string();
}
