/*
 * Runs a capture session that fills a ring of frames and lends the newest one out as a bitmap. A
 * start empties the ring, opens the session if there is none and waits for pictures; a stop ends
 * the session and lets go of the held slot.
 */
#include "Services/VisualSources/Cameras/CaptureDeviceCamera.h"

#include <thread>

#include "Framework/Trace.h"
#include "System/StringService.h"

CaptureDeviceCamera::CaptureDeviceCamera(const std::wstring& name, std::string deviceId,
                                         std::shared_ptr<CaptureBackend> backend)
    : Camera(name), deviceId_(CaptureBackend::LimitId(deviceId)), backend_(std::move(backend))
{
}

CaptureDeviceCamera::~CaptureDeviceCamera()
{
    if (session_)
        session_->Stop();
}

bool CaptureDeviceCamera::onStart()
{
    if (session_ && session_->IsRunning())
        return true;
    if (!backend_)
        return false;
    ring_.Reset();
    // A session stopped earlier is started again; only a close or a failed Start makes the next
    // start open a new one.
    if (!session_)
        session_ = backend_->Open(deviceId_, ring_);
    std::string error = "no such device";
    if (!session_ || !session_->Start(error))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Camera %ls did not start: %ls", GetName().c_str(),
                       StringService::Convert(error).c_str());
        session_.reset();
        return false;
    }
    // Wait for two frames, so that the first picture shown is a whole one.
    const auto until = std::chrono::steady_clock::now() + startWait_;
    while (ring_.Written() < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // One frame by the deadline is enough; only none at all fails the start.
    if (ring_.Written() == 0)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Camera %ls gave no picture", GetName().c_str());
        session_->Stop();
        return false;
    }
    return true;
}

void CaptureDeviceCamera::onStop()
{
    if (session_)
        session_->Stop();
    ring_.Release();
}

void CaptureDeviceCamera::onClose()
{
    onStop();
    session_.reset();
}

ZelBitmap* CaptureDeviceCamera::GetBitmap()
{
    CaptureRing::Frame frame;
    // The bitmap points into the held slot, so its pixels last until the ring's hold moves or is
    // released.
    if (ring_.TakeLatest(frame))
        frameBitmap_.SetContent(frame.width, frame.height, frame.pixels, ZBT_ARGB, frame.rowBytes, false);
    else
        frameBitmap_.SetContent(0, 0, nullptr, ZBT_ARGB, 0, false);
    return &frameBitmap_;
}
