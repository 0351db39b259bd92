#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The capture-card layer: the calls a capture-card camera makes of a card, whatever drives it (the
// system's V4L2 digital-video receivers, or the in-process test-pattern card). Codes are four
// characters with the first in the highest byte, as the card interface packs them.
namespace CaptureCard
{
constexpr std::uint32_t Code(const char (&text)[5])
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[3]));
}

constexpr std::uint32_t kUnknownMode = Code("iunk");
// Pixel formats: 8-bit 4:2:2 as U, Y, V, Y; 8-bit B, G, R, A; and 8-bit ARGB, asked only in the
// support test.
constexpr std::uint32_t kPixelYUV = Code("2vuy");
constexpr std::uint32_t kPixelBGRA = Code("BGRA");
constexpr std::uint32_t kPixelARGB = 32;
// Support answers.
enum Support
{
    NotSupported = 0,
    Supported = 1,
    SupportedWithConversion = 2
};
// The attribute "the card detects its input's format" and the attribute / setting "video input
// connections" (a set of connection bits; as a setting, the one connection in use).
constexpr std::uint32_t kFormatDetection = Code("infd");
constexpr std::uint32_t kVideoInputConnections = Code("vicn");
enum Connection : std::uint32_t
{
    SDI = 1,
    HDMI = 2,
    OpticalSDI = 4,
    Component = 8,
    Composite = 16,
    SVideo = 32
};
// Field dominance of a mode: 0 unknown.
constexpr std::uint32_t kLowerFieldFirst = Code("lowr");
constexpr std::uint32_t kUpperFieldFirst = Code("uppr");
constexpr std::uint32_t kProgressive = Code("prog");
constexpr std::uint32_t kProgressiveSegmented = Code("psf ");
// EnableVideoInput flags.
constexpr unsigned kEnableFormatDetection = 1;
// What a format change reports: events, then the detected signal flags.
enum FormatEvents : unsigned
{
    DisplayModeChanged = 1,
    FieldDominanceChanged = 2,
    ColorspaceChanged = 4
};
enum DetectedSignal : unsigned
{
    DetectedYCbCr422 = 1,
    DetectedRGB444 = 2
};
// Results of the callbacks.
constexpr int kOK = 0;
constexpr int kFail = static_cast<int>(0x80000008u);
} // namespace CaptureCard

// One display mode a card can capture in. The frame rate is frameDuration / timeScale seconds.
struct CaptureCardMode
{
    std::uint32_t code = CaptureCard::kUnknownMode;
    std::string name; // UTF-8
    int width = 0;
    int height = 0;
    std::int64_t frameDuration = 0;
    std::int64_t timeScale = 0;
    std::uint32_t fieldDominance = 0;
    // The connections that carry the mode (a set of connection bits); 0 for every one.
    std::uint32_t connections = 0;
};

// A captured frame, lent for the length of the callback.
struct CaptureCardFrame
{
    const unsigned char* bytes = nullptr;
    int rowBytes = 0;
    int width = 0;
    int height = 0;
};

// What a card calls on its own capture thread. Reference counted: a card holds a reference from
// SetCallback until it is given another callback or none.
class CaptureCardCallback
{
public:
    virtual int AddRef() = 0;
    virtual int Release() = 0;
    // The signal changed (events) to `mode`; `flags` describe the detected signal. kOK, or kFail
    // when the change cannot be followed.
    virtual int VideoInputFormatChanged(unsigned events, const CaptureCardMode& mode, unsigned flags) = 0;
    virtual int VideoInputFrameArrived(const CaptureCardFrame& frame) = 0;

protected:
    virtual ~CaptureCardCallback() = default;
};

// The callback a card holds: a reference from Set until the next Set. Borrow lends it, with a
// reference of its own, for the length of one call made without the slot's lock.
class CaptureCardCallbackSlot
{
public:
    class Borrowed
    {
    public:
        explicit Borrowed(CaptureCardCallback* callback) : callback_(callback) {}
        Borrowed(const Borrowed&) = delete;
        Borrowed& operator=(const Borrowed&) = delete;
        ~Borrowed()
        {
            if (callback_)
                callback_->Release();
        }
        explicit operator bool() const { return callback_ != nullptr; }
        CaptureCardCallback* operator->() const { return callback_; }

    private:
        CaptureCardCallback* callback_;
    };

    CaptureCardCallbackSlot() = default;
    CaptureCardCallbackSlot(const CaptureCardCallbackSlot&) = delete;
    CaptureCardCallbackSlot& operator=(const CaptureCardCallbackSlot&) = delete;
    ~CaptureCardCallbackSlot() { Set(nullptr); }
    void Set(CaptureCardCallback* callback);
    Borrowed Borrow();

private:
    std::mutex mutex_;
    CaptureCardCallback* callback_ = nullptr; // a reference held
};

// One card device. Every call answers at once on the calling thread; frames and format changes
// come on the card's own thread while the streams run.
class CaptureCardDevice
{
public:
    virtual ~CaptureCardDevice() = default;
    // The identifier the device opens by (a device node); no two devices share one.
    virtual std::string GetId() const = 0;
    // False when the card does not say.
    virtual bool GetModelName(std::string& name) = 0;
    // Whether the device captures video; the calls below fail without an input.
    virtual bool HasInput() = 0;
    // The attributes (kFormatDetection, kVideoInputConnections); HasAttributes false when the
    // device has none to ask.
    virtual bool HasAttributes() = 0;
    virtual bool GetFlag(std::uint32_t attribute, bool& value) = 0;
    virtual bool GetInt(std::uint32_t attribute, std::int64_t& value) = 0;
    // The configuration (kVideoInputConnections: the connection in use).
    virtual bool HasConfiguration() = 0;
    virtual bool GetConfigInt(std::uint32_t setting, std::int64_t& value) = 0;
    virtual bool SetConfigInt(std::uint32_t setting, std::int64_t value) = 0;
    // The display modes in the card's order; false when they cannot be listed.
    virtual bool GetDisplayModes(std::vector<CaptureCardMode>& modes) = 0;
    // False when the question cannot be answered; else `support` is a CaptureCard::Support.
    virtual bool DoesSupportVideoMode(std::uint32_t mode, std::uint32_t pixelFormat, int& support) = 0;
    // The mode the card is set to (an analogue input's standard); false when it does not say.
    virtual bool GetCurrentMode(std::uint32_t& mode)
    {
        (void)mode;
        return false;
    }
    virtual bool SetCallback(CaptureCardCallback* callback) = 0;
    virtual bool EnableVideoInput(std::uint32_t mode, std::uint32_t pixelFormat, unsigned flags) = 0;
    virtual bool DisableVideoInput() = 0;
    virtual bool StartStreams() = 0;
    virtual bool StopStreams() = 0;
};

// Where cards come from. Listing runs on the thread that asks (the GUI thread).
class CaptureCardBackend
{
public:
    virtual ~CaptureCardBackend() = default;
    virtual std::vector<std::shared_ptr<CaptureCardDevice>> ListDevices() = 0;

    // The backend the environment chooses: MRV_CARD_BACKEND=pattern gives in-process test-pattern
    // cards (models named by MRV_CARD_PATTERN_DEVICES, comma-separated, default "Pattern Card";
    // MRV_CARD_PATTERN_DETECTION=0 makes them cards that do not detect their input's format;
    // MRV_CARD_PATTERN_INPUTS names their connections, default "sdi,hdmi", or analogue ones such
    // as "composite", which carry only the standards);
    // "none" gives no backend (as on a machine without a card interface); anything else the
    // system's V4L2 digital-video receivers.
    static std::unique_ptr<CaptureCardBackend> CreateDefault();
};
