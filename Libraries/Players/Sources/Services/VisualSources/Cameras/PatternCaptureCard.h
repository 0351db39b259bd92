#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "Services/VisualSources/Cameras/CaptureCardBackend.h"

// An in-process capture card that needs no hardware: its input carries a moving test pattern
// (the capture devices' scrolling colour bars and white square, with alpha 0 as cards send it)
// at the rate of the mode it is enabled in, as 4:2:2 or BGRA. Tests set up its answers and play
// its signal: lost and back, or changed to another mode or colour space, which a card with format
// detection reports once per change.
class PatternCaptureCard : public CaptureCardDevice
{
public:
    struct Setup
    {
        std::string model = "Pattern Card";
        bool hasInput = true;
        bool hasAttributes = true;
        bool hasConfiguration = true;
        bool detectsFormat = true;
        std::int64_t connections = CaptureCard::SDI | CaptureCard::HDMI;
        std::vector<CaptureCardMode> modes = DefaultModes();
        // Support answers by (mode, pixel format); pairs not given are Supported.
        std::map<std::pair<std::uint32_t, std::uint32_t>, int> support;
        // Modes whose support question fails.
        std::vector<std::uint32_t> failingModes;
        // Pixel formats EnableVideoInput refuses.
        std::vector<std::uint32_t> refusedFormats;
    };

    PatternCaptureCard(Setup setup, std::string id);
    ~PatternCaptureCard() override;

    std::string GetId() const override { return id_; }
    bool GetModelName(std::string& name) override;
    bool HasInput() override { return setup_.hasInput; }
    bool HasAttributes() override { return setup_.hasAttributes; }
    bool GetFlag(std::uint32_t attribute, bool& value) override;
    bool GetInt(std::uint32_t attribute, std::int64_t& value) override;
    bool HasConfiguration() override { return setup_.hasConfiguration; }
    bool GetConfigInt(std::uint32_t setting, std::int64_t& value) override;
    bool SetConfigInt(std::uint32_t setting, std::int64_t value) override;
    bool GetDisplayModes(std::vector<CaptureCardMode>& modes) override;
    bool DoesSupportVideoMode(std::uint32_t mode, std::uint32_t pixelFormat, int& support) override;
    bool SetCallback(CaptureCardCallback* callback) override;
    bool EnableVideoInput(std::uint32_t mode, std::uint32_t pixelFormat, unsigned flags) override;
    bool DisableVideoInput() override;
    bool StartStreams() override;
    bool StopStreams() override;

    // The signal: without one nothing arrives. Its mode (0: whatever mode the input is enabled
    // in) and whether it is RGB 4:4:4 rather than YCbCr 4:2:2.
    void SetSignal(bool present);
    void SetIncomingSignal(std::uint32_t mode, bool rgb = false);
    int FramesSent() const;
    std::uint32_t GetEnabledMode() const;
    std::uint32_t GetEnabledPixelFormat() const;
    bool IsStreaming() const;

    // NTSC, PAL, HD 720p 50, HD 1080i 50 and HD 1080p 25, with the card interface's codes.
    static std::vector<CaptureCardMode> DefaultModes();
    // The default modes as a card with these connections carries them: the standards (NTSC and
    // PAL) on every connection, the HD modes only on the digital ones.
    static std::vector<CaptureCardMode> ModesFor(std::int64_t connections);
    // Frame n of the pattern at a size, as 4:2:2 (video-range BT.601) or BGRA, into rows of
    // rowBytes.
    static void Draw(unsigned char* out, int rowBytes, bool yuv, int frame, int width, int height);

private:
    const CaptureCardMode* findMode(std::uint32_t code) const;
    void run();

    Setup setup_;
    std::string id_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    CaptureCardCallbackSlot callback_;
    std::int64_t connection_ = 0;
    std::uint32_t enabledMode_ = 0; // 0: the input is not enabled
    std::uint32_t enabledFormat_ = 0;
    unsigned enabledFlags_ = 0;
    bool signal_ = true;
    std::uint32_t incomingMode_ = 0;
    bool incomingRGB_ = false;
    int change_ = 0;    // raised by every change of the signal or the input
    int reported_ = -1; // the change last reported as a format change
    int framesSent_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

// In-process cards, the same device objects at every listing.
class PatternCardBackend : public CaptureCardBackend
{
public:
    explicit PatternCardBackend(std::vector<PatternCaptureCard::Setup> cards);
    std::vector<std::shared_ptr<CaptureCardDevice>> ListDevices() override;
    std::shared_ptr<PatternCaptureCard> GetCard(std::size_t index) const;

private:
    std::vector<std::shared_ptr<PatternCaptureCard>> cards_;
};
