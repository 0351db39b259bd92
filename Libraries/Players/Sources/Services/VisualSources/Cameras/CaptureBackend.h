#pragma once

#include <memory>
#include <string>
#include <vector>

class CaptureRing;

// One capture device as a backend lists it: its name (UTF-8) and the identifier that opens it
// (a device node such as "/dev/video0"). Identifiers are at most 127 bytes.
struct CaptureDeviceInfo
{
    std::string name;
    std::string id;
};

// A device opened for capture: frames go into the ring given at Open, on a thread of the session.
class CaptureSession
{
public:
    virtual ~CaptureSession() = default;
    // Opens the device and starts delivering frames; false with `error` set when it cannot.
    virtual bool Start(std::string& error) = 0;
    // Stops delivering; returns once the capture thread has ended. Start may follow again.
    virtual void Stop() = 0;
    virtual bool IsRunning() const = 0;
};

// Where capture devices come from: the video-capture layer of the system, or the in-process test
// pattern. Listing and opening run on the thread that asks.
class CaptureBackend
{
public:
    static constexpr std::size_t kMaxIdBytes = 127;

    virtual ~CaptureBackend() = default;
    virtual std::vector<CaptureDeviceInfo> ListDevices() = 0;
    // The device's own default when the identifier is empty. Null when it cannot be made.
    virtual std::unique_ptr<CaptureSession> Open(const std::string& id, CaptureRing& ring) = 0;
    // The device an empty identifier stands for.
    virtual std::string DefaultDevice() = 0;

    // The backend chosen by the environment: MRV_CAMERA_BACKEND=pattern gives the in-process test
    // pattern (devices named by MRV_CAMERA_PATTERN_DEVICES, comma-separated, default
    // "Test Pattern"); anything else the system's video-capture devices.
    static std::unique_ptr<CaptureBackend> CreateDefault();
    // The comma-separated names an environment variable gives, or the fallback's.
    static std::vector<std::string> NamesFrom(const char* variable, const std::string& fallback);
    // An identifier cut to kMaxIdBytes bytes, at a UTF-8 character boundary.
    static std::string LimitId(const std::string& id);
};

// In-process devices that need no hardware: each feeds a moving test pattern (colour bars that
// scroll sideways by four pixels a frame, and a white square that moves along the diagonal) at
// about 30 frames a second.
class PatternCaptureBackend : public CaptureBackend
{
public:
    explicit PatternCaptureBackend(std::vector<std::string> names, int width = 320, int height = 240);
    std::vector<CaptureDeviceInfo> ListDevices() override;
    std::unique_ptr<CaptureSession> Open(const std::string& id, CaptureRing& ring) override;
    std::string DefaultDevice() override;

    // The pattern's pixel (BGRA, packed 0xAARRGGBB) at frame n.
    static unsigned PatternPixel(int x, int y, int frame, int width, int height);

private:
    std::vector<std::string> names_;
    int width_;
    int height_;
};

// The system's capture devices (V4L2 nodes) read through FFmpeg's video4linux2 input, each frame
// converted to BGRA with swscale.
class V4L2CaptureBackend : public CaptureBackend
{
public:
    explicit V4L2CaptureBackend(std::string deviceFolder = "/dev");
    std::vector<CaptureDeviceInfo> ListDevices() override;
    std::unique_ptr<CaptureSession> Open(const std::string& id, CaptureRing& ring) override;
    std::string DefaultDevice() override;

private:
    std::string folder_;
};
