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

// A capture card on V4L2: a video-capture node (single- or multi-planar) whose inputs take
// digital-video timings (HDMI and SDI receivers) or analogue video standards (composite, S-Video,
// component). Those inputs are the card's connections (named by the driver's input names: "SDI",
// "HDMI", ... for a digital input, "Composite", "S-Video", "Component" for an analogue one; a
// digital input whose name says neither is taken for HDMI, an analogue one for composite). Its
// display modes are the timings of its digital inputs (VIDIOC_ENUM_DV_TIMINGS, or the current
// ones) and the standards of its analogue ones (VIDIOC_ENUMSTD), each carried by the connections
// of its kind: the input chosen decides whether timings or a standard are set. Its 4:2:2 and
// 32-bit pixel formats answer the support questions (UYVY and B, G, R, A as they come; YUYV,
// NV16, NV12, B, G, R, X and 24-bit RGB converted). Fields a driver delivers one at a time
// (V4L2_FIELD_ALTERNATE, paired by their top and bottom flags, whatever their sequence numbers),
// or one after the other in a buffer (SEQ_TB, SEQ_BT), are woven into whole frames in the
// standard's field order. Format detection is the driver's source-change event with
// VIDIOC_QUERY_DV_TIMINGS or VIDIOC_QUERYSTD: a signal that comes back in the mode being captured
// restarts the streams on the card's thread; one in another mode is reported to the callback, and
// so is a signal whose colour space (the format's colorspace and Y'CbCr encoding: RGB or YCbCr)
// changed. Streams are memory-mapped buffers read on the card's own thread.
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
    // A mode from an analogue standard: its code, the driver's name ("PAL", "NTSC"), 720 pixels
    // by 480 (525 lines) or 576 (625 lines), the frame period, and the standard's field order
    // (the bottom field first in 525-line standards, the top one in the others). A width of 0
    // for a standard of neither kind.
    static CaptureCardMode ModeOfStandard(const v4l2_standard& standard);
    // The connection bit an input's name stands for.
    static std::uint32_t ConnectionOf(const std::string& inputName, bool analogue = false);
    // The detected signal (CaptureCard::DetectedRGB444 or DetectedYCbCr422) a format's colour
    // space and Y'CbCr encoding describe; 0 when the driver does not say.
    static unsigned SignalOfColorspace(unsigned colorspace, unsigned ycbcrEncoding);
    bool GetCurrentMode(std::uint32_t& mode) override;
    // The card's answer for one of the camera's pixel formats, from the driver's formats, and the
    // driver format it would capture in (0 for none).
    static int SupportOf(std::uint32_t pixelFormat, const std::vector<std::uint32_t>& driverFormats,
                         std::uint32_t& chosen);

private:
    struct Input
    {
        unsigned index;
        std::uint32_t connection;
        bool analogue;
        v4l2_std_id standards; // of an analogue input; 0 when it does not say
    };
    struct Listed
    {
        CaptureCardMode mode;
        v4l2_dv_timings timings;
        v4l2_std_id standard = 0; // an analogue mode's standard
    };
    static constexpr unsigned kMaxPlanes = 2;
    // Alternate fields in a row that pair with none before a line says so.
    static constexpr unsigned kUnpairedFieldsLogged = 16;
    struct Buffer
    {
        void* start[kMaxPlanes] = {};
        std::size_t length[kMaxPlanes] = {};
    };
    // The format the driver captures in: the frame (or, for alternate fields, the field) size, the
    // planes' rows, the field order and the colour space.
    struct Layout
    {
        unsigned width = 0;
        unsigned height = 0;
        std::uint32_t pixelFormat = 0;
        unsigned field = 0;
        unsigned planes = 1;
        unsigned bytesPerLine[kMaxPlanes] = {};
        unsigned colorspace = 0;
        unsigned ycbcrEncoding = 0;
    };

    int call(unsigned long request, void* argument) const;
    void listModes();
    const Listed* findMode(std::uint32_t code) const;
    const Input* currentInput() const;
    // Whether the current input carries the mode (timings on a digital input, a standard it
    // lists on an analogue one).
    bool carries(const Listed& listed) const;
    bool configure(const Listed& listed, std::uint32_t driverFormat);
    bool readFormat(const v4l2_format& format);
    // A frame in the camera's layout from a dequeued buffer's planes; false when it is short.
    bool frameOf(const v4l2_buffer& buffer, const v4l2_plane* planes, CaptureCardFrame& frame);
    // Alternate fields: a first field (in the mode's order) is kept until the field of the other
    // parity comes; true with the woven frame.
    bool weave(const CaptureCardFrame& field, const v4l2_buffer& buffer, CaptureCardFrame& frame);
    // Both fields one after the other in one buffer (V4L2_FIELD_SEQ_TB, SEQ_BT): line by line.
    bool interleave(CaptureCardFrame& frame);
    // A memory-mapped buffer of the card's type; a multi-planar one points at the planes.
    v4l2_buffer bufferOf(unsigned index, v4l2_plane* planes, unsigned planeCount) const;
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
    bool detectsTimings_ = false;
    bool detectsStandards_ = false;
    bool multiPlanar_ = false;
    unsigned bufferType_ = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    std::vector<Input> inputs_;
    int inputIndex_ = -1; // the driver's current input; under controlMutex_ once listed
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
    Layout format_{};
    unsigned signalColour_ = 0; // the signal's colour space as last detected
    std::vector<Buffer> buffers_;
    bool streaming_ = false;
    std::thread thread_;
    int wake_ = -1;
    std::atomic<bool> stop_{false};
    std::vector<unsigned char> converted_; // the card's thread
    std::vector<unsigned char> woven_;     // the card's thread
    bool haveFirstField_ = false;          // the card's thread
    unsigned unpairedFields_ = 0;          // since the last woven frame; the card's thread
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
