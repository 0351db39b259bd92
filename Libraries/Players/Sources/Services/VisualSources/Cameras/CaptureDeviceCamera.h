#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "Framework/ZelBitmap.h"
#include "Services/VisualSources/Cameras/Camera.h"
#include "Services/VisualSources/Cameras/CaptureBackend.h"
#include "Services/VisualSources/Cameras/CaptureRing.h"

// A capture device (camera type 3): starting it opens the device through its backend and starts
// the capture thread, which fills a ring of the newest three frames; the render side borrows the
// newest frame's pixels as a 32-bit BGRA bitmap without copying them. Start, stop and close run
// on the source's worker thread; GetBitmap on the engine thread.
class CaptureDeviceCamera : public Camera
{
public:
    CaptureDeviceCamera(const std::wstring& name, std::string deviceId,
                        std::shared_ptr<CaptureBackend> backend);
    ~CaptureDeviceCamera() override;

    std::string GetDeviceId() const override { return deviceId_; }
    // How long a start waits for the first two frames (tests shorten it).
    void SetStartWait(std::chrono::milliseconds wait) { startWait_ = wait; }
    CaptureRing& GetRing() { return ring_; }

    int GetWidth() override { return ring_.FirstWidth(); }
    int GetHeight() override { return ring_.FirstHeight(); }
    // The newest frame, borrowed; 0 x 0 with no pixels while none has arrived.
    ZelBitmap* GetBitmap() override;
    bool IsThreadSafe() override { return true; }
    const wchar_t* GetInfo() override { return L"Camera"; }
    int Type() const override { return CaptureDevice; }

protected:
    void onTrigger(double&, const RenderTargetProperties*) override {}
    bool onInit() override { return true; }
    void onClose() override;
    bool onStart() override;
    void onStop() override;
    bool updated() override { return true; }

private:
    std::string deviceId_;
    std::shared_ptr<CaptureBackend> backend_;
    CaptureRing ring_;
    std::unique_ptr<CaptureSession> session_;
    ZelBitmap frameBitmap_;
    std::chrono::milliseconds startWait_{10000};
};
