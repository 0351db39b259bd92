#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Services/VisualSources/Cameras/Camera.h"
#include "Services/VisualSources/Cameras/CaptureCardBackend.h"
#include "Services/VisualSources/Threading/MovieThreaderMessage.h"

class ZelBitmap;

// A capture card (camera type 0): the display modes its device captures, the chosen one kept per
// camera name in the setting "cam:<name>:decklinkmode", the input connection (the chosen one kept
// in "cam:<name>:decklinkconnection"), and the newest frame handed to the render side as 4:2:2
// (U, Y, V, Y) or BGRA, line-doubled for interlaced modes.
// The card's thread writes arriving frames into a write buffer and flips it with the ready one;
// each trigger that finds a new frame copies the ready frame into the use buffer the render side
// reads, so capture and rendering never touch the same bytes. A format change the card reports
// (or a mode chosen in the menu) restarts capture in the new mode.
//
// Threads: the card's thread (frames, format changes); the source's worker (triggers; start and
// stop through the main-thread relay: handled by the GUI thread's idle pass or by the posting
// thread, whichever comes first); the engine thread (GetBitmap between Lock and Unlock); the GUI
// thread (menu calls). Lock order: startStopMutex_, the relay's, frameLockMutex_, flipMutex_.
class DeckLinkCamera : public Camera
{
public:
    enum ColorSpaceSupport
    {
        CSS_None = 0,
        CSS_RGB = 1,
        CSS_YUV = 2,
        CSS_Both = 3
    };
    // One capturable display mode.
    struct FormatData
    {
        std::uint32_t mode = 0;
        std::wstring name;
        double frameDuration = 0.0; // seconds
        int width = 0;
        int height = 0;
        int fieldKind = 0; // 0 lower field first or unknown, 1 upper field first, 2 progressive
        ColorSpaceSupport colourSupport = CSS_None;
        std::uint32_t connections = 0; // the connections that carry the mode; 0 for every one
    };
    // A mode as the menu lists it.
    struct DisplayMode
    {
        std::uint32_t id;
        std::wstring name;
    };
    static constexpr std::uint32_t kUnknownMode = CaptureCard::kUnknownMode;

    DeckLinkCamera(const std::wstring& name, std::shared_ptr<CaptureCardDevice> device);
    ~DeckLinkCamera() override;

    std::string GetDeviceId() const override { return deviceId_; }
    std::uint32_t GetAvailableConnections() const { return static_cast<std::uint32_t>(inputConnections_); }
    // The card finds its input's format by itself: the menu offers no modes.
    bool DetectsInputFormat() const { return supportsFormatDetection_.load(); }
    const std::vector<DisplayMode>& GetDisplayModes() const { return modeNames_; }
    const std::vector<FormatData>& GetFormats() const { return formats_; }
    // The connection in use (one bit), 0 without a configuration or when it cannot be read.
    unsigned GetConnection() const;
    // Takes the picture from the connection, kept for the camera's name in the setting
    // "cam:<name>:decklinkconnection" (the next run comes back on it, where the card does not
    // keep it); when it carries no longer the mode in use (an analogue input after a digital one),
    // the card's current mode on it or its first one is chosen, and capture restarts in it.
    void SetConnection(unsigned connection);
    // Whether the connection (0: whichever) carries the mode at an index of the lists.
    bool CarriesMode(int index, unsigned connection) const;
    // "SDI In", "HDMI In", "Optical SDI In", "Component In", "Composite In", "S-Video In" for the
    // connection bits 0 to 5, "Unknown" for any other value.
    static std::wstring GetInputType(unsigned connection);
    std::wstring GetInputType() const { return GetInputType(GetConnection()); }
    // The current mode's code, kUnknownMode without one.
    std::uint32_t GetMode() const;
    // Switches to the mode (restarting capture when it runs) and stores it; nothing when it is
    // already the current mode.
    void SetMode(std::uint32_t mode);
    int GetFormatIndex(std::uint32_t mode) const;
    ColorSpaceSupport GetColorSpaceSupport(int index) const;
    ColorSpaceSupport GetColorSpaceSupport() const;
    ColorSpaceSupport GetCurrentColorSpace() const { return currentColorSpace_.load(); }
    bool KeepsEvenLines() const { return keepEvenLines_.load(); }
    void FlipLock() { flipMutex_.lock(); }
    void FlipUnlock() { flipMutex_.unlock(); }

    // The GUI thread's idle hook: runs a lifecycle request another thread posted.
    static void DoIdle();
    // Runs one relayed lifecycle request (init, close, start, stop) of the camera it names.
    static void ProcessThreadMessage(MovieThreaderMessage& message);

    int GetWidth() override;
    int GetHeight() override;
    // The newest frame taken into use; null before one arrived or while capture is stopped.
    ZelBitmap* GetBitmap() override;
    bool IsThreadSafe() override { return true; }
    int Type() const override { return CaptureCard; }
    void Setup(CameraSetupMenuEntry) override {}
    void SetDeInterlacing(bool on) override;

protected:
    void onTrigger(double& time, const RenderTargetProperties* properties) override;
    bool onInit() override;
    void onClose() override;
    bool onStart() override;
    void onStop() override;
    void onLock() override { frameLockMutex_.lock(); }
    void onUnlock() override { frameLockMutex_.unlock(); }
    bool updated() override;

private:
    class CVideoDelegate;

    bool postMessage(MovieThreaderMessageType type);
    bool t_Start();
    void t_Stop();
    void setSupportedFormats();
    // The mode at an index of the lists; null outside them.
    const FormatData* formatAt(int index) const;
    // Under flipMutex_ (or before any thread runs).
    void setFormatIndex(int index);
    bool selectMode(std::uint32_t mode);
    // The card's current mode when the connection carries it, else the first mode it carries; -1.
    int modeForConnection(unsigned connection) const;
    void updateVideoFormat(int index, ColorSpaceSupport colourSpace);
    void swapUseFrame();
    // Sets the card's connection, logs it and asks again whether the card detects its input's
    // format there; false when the card refuses it.
    bool takeConnection(unsigned connection);
    void logRefusedConnection(unsigned connection) const;
    std::wstring settingKey() const;
    std::wstring connectionKey() const;

    std::atomic<std::uint32_t> takenCount_{0};
    std::atomic<std::uint32_t> reportedCount_{0};
    std::atomic<std::uint32_t> arrivedCount_{0};
    std::atomic<bool> captureStarted_{false};
    std::mutex flipMutex_;
    std::mutex startStopMutex_;
    std::mutex frameLockMutex_;
    std::shared_ptr<CaptureCardDevice> device_;
    std::string deviceId_;
    CVideoDelegate* delegate_ = nullptr; // a reference held
    bool hasInput_ = false;
    bool hasConfiguration_ = false;
    std::atomic<int> currentFormatIndex_{-1};
    int wantedFormatIndex_ = -1; // under flipMutex_
    std::atomic<ColorSpaceSupport> currentColorSpace_{CSS_YUV};
    ColorSpaceSupport wantedColorSpace_ = CSS_YUV;   // under flipMutex_
    ColorSpaceSupport refusedColorSpace_ = CSS_None; // by the card in the current mode; under flipMutex_
    std::vector<DisplayMode> modeNames_;
    std::vector<FormatData> formats_;
    std::int64_t inputConnections_ = 0;
    std::atomic<bool> supportsFormatDetection_{false};
    std::atomic<bool> keepEvenLines_{false};
    std::atomic<bool> lineDoubling_{false}; // the camera's de-interlacing, for the card's thread
};
