#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <linux/videodev2.h>
#include <poll.h>

#include "Services/VisualSources/Cameras/CaptureCardBackend.h"

// A capture card on V4L2: a video-capture node whose inputs take digital-video timings (HDMI and
// SDI receivers). Its inputs with DV timings are the card's connections (named by the driver's
// input names: "SDI", "HDMI", ...; an input whose name says neither is taken for HDMI), the
// timings the current input lists (VIDIOC_ENUM_DV_TIMINGS, or the current ones) are its display
// modes, and its 4:2:2 and 32-bit pixel formats answer the support questions (UYVY and B, G, R, A
// as they come; YUYV, B, G, R, X and 24-bit RGB converted). Format detection is the driver's
// source-change event with VIDIOC_QUERY_DV_TIMINGS: a signal that comes back in the mode being
// captured restarts the streams on the card's thread; one in another mode is reported to the
// callback. Streams are memory-mapped buffers read on the card's own thread.
//
// Not on V4L2: a detected colour space (the receiver's RGB or YCbCr signal is converted by the
// driver; changes are never reported as colour-space changes), analogue inputs (standards rather
// than timings), multi-planar drivers, and weaving fields a driver delivers one at a time.
class V4L2CaptureCard : public CaptureCardDevice
{
public:
    // The system calls the card makes (tests give a driver of their own).
    struct Calls
    {
        std::function<int(const char*, int)> open;
        std::function<int(int)> close;
        std::function<int(int, unsigned long, void*)> ioctl;
        std::function<void*(std::size_t, int, std::size_t)> mmap; // length, fd, offset
        std::function<int(void*, std::size_t)> munmap;
        std::function<int(pollfd*, unsigned long, int)> poll;
        static Calls System();
    };

    explicit V4L2CaptureCard(std::string node, Calls calls = Calls::System());
    ~V4L2CaptureCard() override;

    // A node with a DV-timings input (a card that captures) or output (one that only plays out).
    bool IsCard() const { return isCard_; }

    std::string GetId() const override { return node_; }
    bool GetModelName(std::string& name) override;
    bool HasInput() override { return hasInput_; }
    bool HasAttributes() override { return hasInput_; }
    bool GetFlag(std::uint32_t attribute, bool& value) override;
    bool GetInt(std::uint32_t attribute, std::int64_t& value) override;
    bool HasConfiguration() override { return hasInput_; }
    bool GetConfigInt(std::uint32_t setting, std::int64_t& value) override;
    bool SetConfigInt(std::uint32_t setting, std::int64_t value) override;
    bool GetDisplayModes(std::vector<CaptureCardMode>& modes) override;
    bool DoesSupportVideoMode(std::uint32_t mode, std::uint32_t pixelFormat, int& support) override;
    bool SetCallback(CaptureCardCallback* callback) override;
    bool EnableVideoInput(std::uint32_t mode, std::uint32_t pixelFormat, unsigned flags) override;
    bool DisableVideoInput() override;
    bool StartStreams() override;
    bool StopStreams() override;

    // A mode from DV timings: its code (the same for the same size, scan and rate), a name such as
    // "1920x1080i50" (field rate for interlaced timings) or "1280x720p59.94", the size, the frame
    // duration from the pixel clock and the whole frame, and the dominance (progressive, or upper
    // field first as HD interlaced signals are).
    static CaptureCardMode ModeOf(const v4l2_bt_timings& timings);
    // The same size, scan and rate (within 0.05 %: 59.94 is not 60).
    static bool SameMode(const CaptureCardMode& a, const CaptureCardMode& b);
    // The connection bit an input's name stands for.
    static std::uint32_t ConnectionOf(const std::string& inputName);
    // The card's answer for one of the camera's pixel formats, from the driver's formats, and the
    // driver format it would capture in (0 for none).
    static int SupportOf(std::uint32_t pixelFormat, const std::vector<std::uint32_t>& driverFormats,
                         std::uint32_t& chosen);

private:
    struct Input
    {
        unsigned index;
        std::uint32_t connection;
    };
    struct Listed
    {
        CaptureCardMode mode;
        v4l2_dv_timings timings;
    };
    struct Buffer
    {
        void* start = nullptr;
        std::size_t length = 0;
    };

    int call(unsigned long request, void* argument) const;
    void listModes();
    const Listed* findMode(std::uint32_t code) const;
    bool configure(const v4l2_dv_timings& timings, std::uint32_t driverFormat);
    bool allocate();
    void freeBuffers();
    bool queueBuffers();
    bool queueAndStream();
    void stopThread();
    void run();
    void readFrame();
    void readEvents();
    void followSignal(bool atStart);

    Calls calls_;
    std::string node_;
    int fd_ = -1;
    std::string card_;
    bool isCard_ = false;
    bool hasInput_ = false;
    bool detects_ = false;
    std::vector<Input> inputs_;
    std::int64_t connections_ = 0;
    std::vector<std::uint32_t> driverFormats_;
    std::vector<Listed> modes_;

    std::mutex controlMutex_; // every control call; never taken on the card's thread
    CaptureCardCallbackSlot callback_;
    // Set while the input is enabled; read by the card's thread while it runs.
    Listed enabled_{};
    bool isEnabled_ = false;
    std::uint32_t enabledPixel_ = 0;
    std::uint32_t driverFormat_ = 0;
    unsigned flags_ = 0;
    v4l2_pix_format format_{};
    std::vector<Buffer> buffers_;
    bool streaming_ = false;
    std::thread thread_;
    int wake_ = -1;
    std::atomic<bool> stop_{false};
    std::vector<unsigned char> converted_; // the card's thread
};

// The system's V4L2 cards: every "video<N>" node of the device folder that IsCard, in node order.
class V4L2CardBackend : public CaptureCardBackend
{
public:
    explicit V4L2CardBackend(std::string folder = "/dev",
                             V4L2CaptureCard::Calls calls = V4L2CaptureCard::Calls::System());
    std::vector<std::shared_ptr<CaptureCardDevice>> ListDevices() override;

private:
    std::string folder_;
    V4L2CaptureCard::Calls calls_;
};
