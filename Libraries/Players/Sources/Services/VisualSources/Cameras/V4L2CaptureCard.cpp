/*
 * Drives a V4L2 capture card as a CaptureCardDevice. The constructor probes the node and fills
 * inputs_, driverFormats_ and modes_, from which the later questions are answered.
 * EnableVideoInput sets mode and pixel format and maps the buffers, then StartStreams queues them
 * and starts the thread in run, which dequeues, converts and weaves frames for the callback. That
 * thread also reads the driver's source-change events and may rebuild the buffers itself in
 * followSignal, without taking controlMutex_. Control methods that replace or release buffers
 * therefore make sure first that the thread is not running.
 */
#include "Services/VisualSources/Cameras/V4L2CaptureCard.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "Framework/Trace.h"
#include "Services/VisualSources/Cameras/CaptureBackend.h"
#include "Services/VisualSources/Cameras/V4L2CameraEnumerator.h"
#include "System/StringService.h"

namespace
{
// This is a request: the driver may grant another number, so later code goes by request.count and
// buffers_.size().
constexpr unsigned kBufferCount = 4;

// The driver's text fields are fixed arrays. Bounding the length by the array's size keeps the
// read inside it when there is no terminator.
std::string textOf(const unsigned char* text, std::size_t size)
{
    const char* begin = reinterpret_cast<const char*>(text);
    return std::string(begin, strnlen(begin, size));
}

std::string lower(std::string text)
{
    // std::tolower is undefined for negative values, so the bytes of a UTF-8 name must reach it as
    // unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Frames per second as timeScale / frameDuration: 30000 / 1001 gives 29.97. A mode without usable
// timing gives 0.0, which SameMode treats as matching nothing.
double frameRateOf(const CaptureCardMode& mode)
{
    return mode.frameDuration > 0 && mode.timeScale > 0
               ? static_cast<double>(mode.timeScale) / mode.frameDuration
               : 0.0;
}

// A mode's code: FNV-1a of a text that names it, never 0 nor the unknown mode.
std::uint32_t modeCodeOf(const char* key)
{
    // The arithmetic is unsigned, so it wraps modulo 2^32 as the hash expects. Changing the keys
    // or the hash changes the codes of modes that were chosen in earlier runs.
    std::uint32_t code = 2166136261u;
    for (const char* c = key; *c; ++c)
        code = (code ^ static_cast<unsigned char>(*c)) * 16777619u;
    return code == 0 || code == CaptureCard::kUnknownMode ? 1 : code;
}

void cardLog(const std::string& node, const std::string& text)
{
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Capture card %ls: %ls", StringService::Convert(node).c_str(),
                   StringService::Convert(text).c_str());
}
} // namespace

V4L2CaptureCard::Calls V4L2CaptureCard::Calls::System()
{
    Calls calls;
    calls.open = [](const char* path, int flags) { return ::open(path, flags); };
    calls.close = [](int fd) { return ::close(fd); };
    calls.ioctl = [](int fd, unsigned long request, void* argument)
    { return ::ioctl(fd, request, argument); };
    calls.mmap = [](std::size_t length, int fd, std::size_t offset)
    {
        void* mapped =
            ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, static_cast<off_t>(offset));
        // mmap reports failure as MAP_FAILED, which is not null. Turning it into null lets
        // allocate and freeBuffers test the pointer alone.
        return mapped == MAP_FAILED ? nullptr : mapped;
    };
    calls.munmap = [](void* start, std::size_t length) { return ::munmap(start, length); };
    calls.poll = [](pollfd* fds, unsigned long count, int timeout) { return ::poll(fds, count, timeout); };
    return calls;
}

int V4L2CaptureCard::call(unsigned long request, void* argument) const
{
    // A call interrupted by a signal is repeated. errno is left as the last attempt set it, and
    // callers read it right after a failure.
    int result;
    do
        result = calls_.ioctl(fd_, request, argument);
    while (result < 0 && errno == EINTR);
    return result;
}

V4L2CaptureCard::V4L2CaptureCard(std::string node, Calls calls)
    : calls_(std::move(calls)), node_(std::move(node))
{
    // Without O_NONBLOCK, the loop in readEvents would hang in VIDIOC_DQEVENT once the events are
    // drained, and readFrame could block when no buffer is ready.
    fd_ = calls_.open(node_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        return;
    v4l2_capability caps{};
    if (call(VIDIOC_QUERYCAP, &caps) < 0)
        return;
    card_ = textOf(caps.card, sizeof caps.card);
    const unsigned capabilities =
        (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    // A driver that offers both is used through single-planar buffers.
    multiPlanar_ = !(capabilities & V4L2_CAP_VIDEO_CAPTURE) && (capabilities & V4L2_CAP_VIDEO_CAPTURE_MPLANE);
    bufferType_ = multiPlanar_ ? V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE : V4L2_BUF_TYPE_VIDEO_CAPTURE;
    const bool captures = (capabilities & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE)) != 0;
    const bool outputs = (capabilities & V4L2_CAP_VIDEO_OUTPUT) != 0;
    if (captures)
        for (unsigned i = 0;; ++i)
        {
            v4l2_input input{};
            input.index = i;
            // The driver refuses the first index past its last input, which ends the loop. The
            // other enumerations here end the same way.
            if (call(VIDIOC_ENUMINPUT, &input) < 0)
                break;
            // A camera's input (no timings, no standards) and a tuner's are no card's connections.
            const bool digital = (input.capabilities & V4L2_IN_CAP_DV_TIMINGS) != 0;
            const bool analogue = !digital && input.type == V4L2_INPUT_TYPE_CAMERA &&
                                  (input.std != 0 || (input.capabilities & V4L2_IN_CAP_STD));
            if (!digital && !analogue)
                continue;
            const std::uint32_t connection = ConnectionOf(textOf(input.name, sizeof input.name), analogue);
            // One input per kind of connection: the first.
            if (connections_ & connection)
                continue;
            // The driver's own index is stored, since skipped inputs leave gaps. A standards value
            // of 0 on an analogue input means that the driver named none, and listModes and
            // carries then accept any standard.
            inputs_.push_back({i, connection, analogue, analogue ? input.std : 0});
            connections_ |= connection;
        }
    hasInput_ = !inputs_.empty();
    bool playsOut = false;
    if (outputs)
        for (unsigned i = 0; !playsOut; ++i)
        {
            v4l2_output output{};
            output.index = i;
            if (call(VIDIOC_ENUMOUTPUT, &output) < 0)
                break;
            playsOut = (output.capabilities & V4L2_OUT_CAP_DV_TIMINGS) != 0;
        }
    // A node that only plays out still counts as a card. It leaves the constructor below without
    // modes or formats, and with hasInput_ false the questions about attributes, connections and
    // modes return false.
    isCard_ = hasInput_ || playsOut;
    if (!hasInput_)
        return;

    // The current input must be one of the card's connections.
    int current = -1;
    if (call(VIDIOC_G_INPUT, &current) < 0 ||
        std::none_of(inputs_.begin(), inputs_.end(),
                     [&](const Input& input) { return int(input.index) == current; }))
    {
        current = static_cast<int>(inputs_.front().index);
        call(VIDIOC_S_INPUT, &current);
    }
    inputIndex_ = current;
    // The formats are listed per buffer type, so bufferType_ must be settled before this loop.
    for (unsigned i = 0;; ++i)
    {
        v4l2_fmtdesc format{};
        format.index = i;
        format.type = bufferType_;
        if (call(VIDIOC_ENUM_FMT, &format) < 0)
            break;
        driverFormats_.push_back(format.pixelformat);
    }
    // This subscription only tests whether the driver reports source changes and is undone at
    // once. EnableVideoInput subscribes again when detection is asked for.
    v4l2_event_subscription subscription{};
    subscription.type = V4L2_EVENT_SOURCE_CHANGE;
    if (call(VIDIOC_SUBSCRIBE_EVENT, &subscription) == 0)
    {
        call(VIDIOC_UNSUBSCRIBE_EVENT, &subscription);
        v4l2_dv_timings timings{};
        // ENOTTY means that the driver has no such call. Another error, such as ENOLINK with no
        // cable plugged in, still shows that it can detect, so a card without a signal is not
        // taken for one without detection.
        detectsTimings_ = call(VIDIOC_QUERY_DV_TIMINGS, &timings) == 0 || errno != ENOTTY;
        v4l2_std_id standard = 0;
        detectsStandards_ = call(VIDIOC_QUERYSTD, &standard) == 0 || errno != ENOTTY;
    }
    // This comes last because it needs inputs_ and inputIndex_ filled in.
    listModes();
}

V4L2CaptureCard::~V4L2CaptureCard()
{
    // The thread and the buffers both use fd_, so they have to be gone before the descriptor is
    // closed.
    StopStreams();
    DisableVideoInput();
    if (fd_ >= 0)
        calls_.close(fd_);
}

void V4L2CaptureCard::listModes()
{
    modes_.clear();
    // Each input lists what it takes while it is the driver's input; the one in use is set again.
    int selected = inputIndex_;
    // selected follows the input the driver is really set to, which avoids needless switches. If
    // the driver refuses an input, this returns false and the list is built without asking that
    // input.
    auto select = [&](const Input& input)
    {
        int index = static_cast<int>(input.index);
        if (selected != index && call(VIDIOC_S_INPUT, &index) == 0)
            selected = index;
        return selected == index;
    };
    std::uint32_t digital = 0;
    const Input* timingsInput = nullptr;
    for (const Input& input : inputs_)
        if (!input.analogue)
        {
            digital |= input.connection;
            // The digital inputs share one list of timings, asked of a single input: the current
            // one if it is digital, else the first digital one. With HDMI at 0 and SDI at 1 in
            // use, HDMI is taken first and then replaced by SDI.
            if (!timingsInput || static_cast<int>(input.index) == inputIndex_)
                timingsInput = &input;
        }
    auto add = [this, digital](const v4l2_dv_timings& timings)
    {
        if (timings.type != V4L2_DV_BT_656_1120)
            return;
        CaptureCardMode mode = ModeOf(timings.bt);
        // findMode goes by the code, which is made from size, scan and rate. Two timings that
        // differ only in their blanking are therefore one mode, and the first one listed stays.
        if (mode.width <= 0 || mode.height <= 0 || mode.timeScale <= 0 || findMode(mode.code))
            return;
        mode.connections = digital;
        // The standard of 0 marks a mode set by timings. carries, configure and followSignal tell
        // the two kinds of mode apart by it.
        modes_.push_back({mode, timings, 0});
    };
    if (timingsInput && select(*timingsInput))
    {
        bool listed = false;
        for (unsigned i = 0;; ++i)
        {
            v4l2_enum_dv_timings entry{};
            entry.index = i;
            if (call(VIDIOC_ENUM_DV_TIMINGS, &entry) < 0)
                break;
            listed = true;
            add(entry.timings);
        }
        // A driver that lists no timings offers the ones it is set to.
        v4l2_dv_timings current{};
        // The answer for the current timings goes through the same checks as listed ones, so an
        // unusable one adds no mode.
        if (!listed && call(VIDIOC_G_DV_TIMINGS, &current) == 0)
            add(current);
    }
    for (const Input& input : inputs_)
    {
        if (!input.analogue || !select(input))
            continue;
        for (unsigned i = 0; i < 64; ++i)
        {
            v4l2_standard standard{};
            standard.index = i;
            if (call(VIDIOC_ENUMSTD, &standard) < 0)
                break;
            if (input.standards && !(standard.id & input.standards))
                continue;
            CaptureCardMode mode = ModeOfStandard(standard);
            if (mode.width <= 0)
                continue;
            auto known = std::find_if(modes_.begin(), modes_.end(),
                                      [&](const Listed& listed) { return listed.mode.code == mode.code; });
            // A standard found again on a second input adds its connection to the mode already
            // listed: PAL on Composite and on S-Video is one mode with both bits set.
            if (known != modes_.end())
            {
                known->mode.connections |= input.connection;
                continue;
            }
            mode.connections = input.connection;
            modes_.push_back({mode, {}, standard.id});
        }
    }
    // Probing may have left the driver on another input. Without this, capture would read from an
    // input that inputIndex_ does not name.
    if (selected != inputIndex_ && inputIndex_ >= 0)
    {
        int index = inputIndex_;
        call(VIDIOC_S_INPUT, &index);
    }
}

// Compares the driver's index, not the position in inputs_: with a tuner at 0 and Composite at 1,
// the first entry of inputs_ has index 1. The result is null when no entry matches, and callers
// check for that.
const V4L2CaptureCard::Input* V4L2CaptureCard::currentInput() const
{
    for (const Input& input : inputs_)
        if (static_cast<int>(input.index) == inputIndex_)
            return &input;
    return nullptr;
}

bool V4L2CaptureCard::carries(const Listed& listed) const
{
    const Input* input = currentInput();
    // The kinds must agree: an analogue input takes modes with a standard, a digital one modes
    // with timings.
    if (!input || input->analogue != (listed.standard != 0))
        return false;
    // An analogue input that names its standards must share at least one bit with the mode's. An
    // input that names only NTSC does not carry a PAL mode, although another input of the same
    // card may.
    return !input->analogue || !input->standards || (listed.standard & input->standards);
}

// The pointer leads into modes_, so it holds only as long as that list is not changed. An unknown
// code gives null.
const V4L2CaptureCard::Listed* V4L2CaptureCard::findMode(std::uint32_t code) const
{
    for (const Listed& listed : modes_)
        if (listed.mode.code == code)
            return &listed;
    return nullptr;
}

CaptureCardMode V4L2CaptureCard::ModeOf(const v4l2_bt_timings& timings)
{
    CaptureCardMode mode;
    mode.width = static_cast<int>(timings.width);
    mode.height = static_cast<int>(timings.height);
    // These macros add the blanking to the visible size. 1080p60 has 2200 x 1125 = 2475000 pixels
    // in a whole frame, and a pixel clock of 148500000 divided by that gives 60 frames a second.
    const std::uint64_t frameWidth = V4L2_DV_BT_FRAME_WIDTH(&timings);
    const std::uint64_t frameHeight = V4L2_DV_BT_FRAME_HEIGHT(&timings);
    std::uint64_t clock = timings.pixelclock;
    // A reduced rate (59.94 rather than 60) runs the clock 1000/1001 as fast.
    std::int64_t duration = static_cast<std::int64_t>(frameWidth * frameHeight);
    // Scaling both numbers keeps the ratio exact in integers: 148500000 x 1000 over 2475000 x 1001
    // is 59.94.
    if (timings.flags & V4L2_DV_FL_REDUCED_FPS)
    {
        duration *= 1001;
        clock *= 1000;
    }
    // A clock of 0 leaves both values 0, so frameRateOf gives 0.0 and listModes drops the mode.
    mode.frameDuration = clock > 0 ? duration : 0;
    mode.timeScale = static_cast<std::int64_t>(clock);
    mode.fieldDominance = timings.interlaced ? CaptureCard::kUpperFieldFirst : CaptureCard::kProgressive;
    const double frameRate = frameRateOf(mode);
    // Interlaced modes are named by their field rate: 1080 lines at 30 whole frames a second
    // become "1920x1080i60". timeScale and frameDuration keep the frame rate.
    const double shown = timings.interlaced ? frameRate * 2.0 : frameRate;
    // Rounding to hundredths gives name and code one common rate: 5994 is shown as "59.94", 6000
    // as "60". Clocks that differ by less than the rounding give the same code.
    const long hundredths = std::lround(shown * 100.0);
    char rate[32];
    if (hundredths % 100 == 0)
        std::snprintf(rate, sizeof rate, "%ld", hundredths / 100);
    else
        std::snprintf(rate, sizeof rate, "%ld.%02ld", hundredths / 100, hundredths % 100);
    char name[64];
    std::snprintf(name, sizeof name, "%dx%d%c%s", mode.width, mode.height, timings.interlaced ? 'i' : 'p',
                  rate);
    mode.name = name;
    // From the size, scan and rate: the same mode has the same code from one run to the next.
    char key[64];
    std::snprintf(key, sizeof key, "%dx%d%c%ld", mode.width, mode.height, timings.interlaced ? 'i' : 'p',
                  hundredths);
    mode.code = modeCodeOf(key);
    return mode;
}

bool V4L2CaptureCard::SameMode(const CaptureCardMode& a, const CaptureCardMode& b)
{
    const double rateA = frameRateOf(a), rateB = frameRateOf(b);
    // The tolerance is 0.05 percent of the rate. At 60 that is 0.03, so 60 and 59.94, which are
    // 0.06 apart, stay different modes, while a measured clock slightly off its nominal value
    // still matches. A missing rate on either side matches nothing.
    return a.width == b.width && a.height == b.height && a.fieldDominance == b.fieldDominance &&
           rateA > 0.0 && std::fabs(rateA - rateB) <= rateA * 0.0005;
}

CaptureCardMode V4L2CaptureCard::ModeOfStandard(const v4l2_standard& standard)
{
    CaptureCardMode mode;
    const bool lines525 = (standard.id & V4L2_STD_525_60) != 0;
    const bool lines625 = (standard.id & V4L2_STD_625_50) != 0;
    // The standard must belong to exactly one of the two families, as one with bits of both or of
    // neither has no single line count. The mode is then returned unfilled, and listModes drops it
    // by its width.
    if (lines525 == lines625 || standard.frameperiod.numerator == 0 || standard.frameperiod.denominator == 0)
        return mode;
    mode.name = textOf(standard.name, sizeof standard.name);
    if (mode.name.empty())
        mode.name = lines525 ? "NTSC" : "PAL";
    mode.width = 720;
    mode.height = lines525 ? 480 : 576;
    // The driver gives the frame period in seconds as a fraction: 1001/30000 for NTSC becomes
    // duration 1001 and time scale 30000.
    mode.frameDuration = standard.frameperiod.numerator;
    mode.timeScale = standard.frameperiod.denominator;
    mode.fieldDominance = lines525 ? CaptureCard::kLowerFieldFirst : CaptureCard::kUpperFieldFirst;
    // From the standard's bits, as the timings' codes are made from their size and rate.
    char key[32];
    // The whole bit set is the key, so PAL and PAL-B, when a driver lists both, are two modes with
    // two codes. The cast gives the 64-bit id the type that the format asks for.
    std::snprintf(key, sizeof key, "std%llx", static_cast<unsigned long long>(standard.id));
    mode.code = modeCodeOf(key);
    return mode;
}

unsigned V4L2CaptureCard::SignalOfColorspace(unsigned colorspace, unsigned ycbcrEncoding)
{
    switch (colorspace)
    {
    case V4L2_COLORSPACE_DEFAULT:
        // 0 means that the driver does not say. EnableVideoInput then goes by the pixel format
        // asked for, and followSignal keeps the colour it last knew.
        return 0;
    case V4L2_COLORSPACE_SRGB:
    case V4L2_COLORSPACE_OPRGB:
    case V4L2_COLORSPACE_DCI_P3:
    case V4L2_COLORSPACE_RAW:
        // RGB colorimetry, unless the driver names the Y'CbCr encoding the signal carries.
        return ycbcrEncoding == V4L2_YCBCR_ENC_DEFAULT ? CaptureCard::DetectedRGB444
                                                       : CaptureCard::DetectedYCbCr422;
    default:
        // The remaining colour spaces, such as Rec. 709 and SMPTE 170M, are taken as Y'CbCr.
        return CaptureCard::DetectedYCbCr422;
    }
}

std::uint32_t V4L2CaptureCard::ConnectionOf(const std::string& inputName, bool analogue)
{
    // The tests below search for lower-case words, so "HD-SDI" and "hd-sdi" give the same
    // connection.
    const std::string name = lower(inputName);
    if (analogue)
    {
        if (name.find("component") != std::string::npos || name.find("ypbpr") != std::string::npos)
            return CaptureCard::Component;
        if (name.find("s-video") != std::string::npos || name.find("svideo") != std::string::npos ||
            name.find("s video") != std::string::npos || name.find("y/c") != std::string::npos)
            return CaptureCard::SVideo;
        // An analogue input whose name tells nothing, such as "Input 1", counts as composite.
        return CaptureCard::Composite;
    }
    // This test must come before the one for "sdi", since "Optical SDI" contains both words and
    // would otherwise count as plain SDI.
    if (name.find("optical") != std::string::npos || name.find("fiber") != std::string::npos)
        return CaptureCard::OpticalSDI;
    if (name.find("sdi") != std::string::npos)
        return CaptureCard::SDI;
    if (name.find("component") != std::string::npos || name.find("ypbpr") != std::string::npos)
        return CaptureCard::Component;
    if (name.find("composite") != std::string::npos || name.find("cvbs") != std::string::npos)
        return CaptureCard::Composite;
    if (name.find("s-video") != std::string::npos || name.find("svideo") != std::string::npos)
        return CaptureCard::SVideo;
    // A digital input with any other name, such as "DVI-D", counts as HDMI. Since the constructor
    // keeps one input per kind, the second of two such inputs is not offered.
    return CaptureCard::HDMI;
}

int V4L2CaptureCard::SupportOf(std::uint32_t pixelFormat, const std::vector<std::uint32_t>& driverFormats,
                               std::uint32_t& chosen)
{
    auto offers = [&](std::uint32_t format)
    { return std::find(driverFormats.begin(), driverFormats.end(), format) != driverFormats.end(); };
    struct Choice
    {
        std::uint32_t format;
        int support;
    };
    // The first entry the driver offers wins, so the order is the preference: UYVY passes through
    // unconverted, and NV16 comes before NV12 because it keeps a chroma row for each line. A
    // format added to either table also needs its row size and its conversion in frameOf.
    static const Choice yuv[] = {{V4L2_PIX_FMT_UYVY, CaptureCard::Supported},
                                 {V4L2_PIX_FMT_YUYV, CaptureCard::SupportedWithConversion},
                                 {V4L2_PIX_FMT_NV16M, CaptureCard::SupportedWithConversion},
                                 {V4L2_PIX_FMT_NV16, CaptureCard::SupportedWithConversion},
                                 {V4L2_PIX_FMT_NV12M, CaptureCard::SupportedWithConversion},
                                 {V4L2_PIX_FMT_NV12, CaptureCard::SupportedWithConversion}};
    // ABGR32 is B, G, R, A in memory and passes through as it is. The others are rewritten by
    // frameOf with an alpha of 255.
    static const Choice rgb[] = {{V4L2_PIX_FMT_ABGR32, CaptureCard::Supported},
                                 {V4L2_PIX_FMT_XBGR32, CaptureCard::SupportedWithConversion},
                                 {V4L2_PIX_FMT_BGR32, CaptureCard::SupportedWithConversion},
                                 {V4L2_PIX_FMT_BGR24, CaptureCard::SupportedWithConversion},
                                 {V4L2_PIX_FMT_RGB24, CaptureCard::SupportedWithConversion}};
    // chosen stays 0 when the answer is NotSupported.
    chosen = 0;
    const bool wantsYUV = pixelFormat == CaptureCard::kPixelYUV;
    if (!wantsYUV && pixelFormat != CaptureCard::kPixelARGB && pixelFormat != CaptureCard::kPixelBGRA)
        return CaptureCard::NotSupported;
    // The two tables differ in length, so copying them into vectors gives the conditional one
    // common type.
    for (const Choice& choice : wantsYUV ? std::vector<Choice>(std::begin(yuv), std::end(yuv))
                                         : std::vector<Choice>(std::begin(rgb), std::end(rgb)))
        if (offers(choice.format))
        {
            chosen = choice.format;
            return choice.support;
        }
    return CaptureCard::NotSupported;
}

bool V4L2CaptureCard::GetModelName(std::string& name)
{
    name = card_;
    return !name.empty();
}

bool V4L2CaptureCard::GetFlag(std::uint32_t attribute, bool& value)
{
    if (!hasInput_ || attribute != CaptureCard::kFormatDetection)
        return false;
    std::lock_guard<std::mutex> lock(controlMutex_);
    const Input* input = currentInput();
    // The answer belongs to the input in use: a card may detect timings on HDMI but no standards
    // on Composite. It can therefore change after SetConfigInt, which is why inputIndex_ is read
    // under the lock.
    value = input && (input->analogue ? detectsStandards_ : detectsTimings_);
    return true;
}

bool V4L2CaptureCard::GetInt(std::uint32_t attribute, std::int64_t& value)
{
    if (!hasInput_ || attribute != CaptureCard::kVideoInputConnections)
        return false;
    value = connections_;
    return true;
}

bool V4L2CaptureCard::GetConfigInt(std::uint32_t setting, std::int64_t& value)
{
    if (!hasInput_ || setting != CaptureCard::kVideoInputConnections)
        return false;
    std::lock_guard<std::mutex> lock(controlMutex_);
    int current = -1;
    // The driver is asked instead of inputIndex_, since another process can switch the input too.
    // An input that the constructor left out, such as a tuner, ends in false.
    if (call(VIDIOC_G_INPUT, &current) < 0)
        return false;
    for (const Input& input : inputs_)
        if (static_cast<int>(input.index) == current)
        {
            value = input.connection;
            return true;
        }
    return false;
}

bool V4L2CaptureCard::SetConfigInt(std::uint32_t setting, std::int64_t value)
{
    if (!hasInput_ || setting != CaptureCard::kVideoInputConnections)
        return false;
    // value must be one single connection. A combination of several bits matches no input and is
    // refused before capture is disturbed.
    const auto input = std::find_if(inputs_.begin(), inputs_.end(),
                                    [&](const Input& candidate) { return candidate.connection == value; });
    if (input == inputs_.end())
        return false;
    std::lock_guard<std::mutex> lock(controlMutex_);
    // The driver takes another input only with no buffers: capture stops, switches and goes on.
    const bool wasStreaming = thread_.joinable();
    // wasStreaming has to be read before this, since the join makes thread_ no longer joinable.
    // The thread must end before the buffers it reads are unmapped.
    stopThread();
    freeBuffers();
    int index = static_cast<int>(input->index);
    const bool switched = call(VIDIOC_S_INPUT, &index) == 0;
    // If the driver refuses the switch, inputIndex_ keeps its old value and the steps below resume
    // capture on the old input.
    if (switched)
        inputIndex_ = index;
    // An input of the other kind (standards rather than timings) takes none of the modes of this
    // one: the camera chooses one of its modes and starts again.
    if (!isEnabled_ || !carries(enabled_))
        return switched;
    // The buffers were given back above, so mode, format and buffers are set up anew. The return
    // value says whether the input was switched, not whether capture resumed.
    if (!configure(enabled_, driverFormat_) || !allocate())
    {
        cardLog(node_, "the input does not take the mode it was capturing in");
        return switched;
    }
    if (wasStreaming)
        queueAndStream();
    return switched;
}

bool V4L2CaptureCard::GetDisplayModes(std::vector<CaptureCardMode>& modes)
{
    if (!hasInput_)
        return false;
    modes.clear();
    for (const Listed& listed : modes_)
        modes.push_back(listed.mode);
    return true;
}

bool V4L2CaptureCard::GetCurrentMode(std::uint32_t& mode)
{
    std::lock_guard<std::mutex> lock(controlMutex_);
    const Input* input = hasInput_ ? currentInput() : nullptr;
    v4l2_std_id standard = 0;
    // Only analogue inputs give an answer here. A digital input returns false.
    if (!input || !input->analogue || call(VIDIOC_G_STD, &standard) < 0 || standard == 0)
        return false;
    // The standard itself, else the first listed one it takes in (PAL for PAL-B/G/H/I).
    const Listed* found = nullptr;
    // An exact match replaces an overlapping one found earlier, while an overlap is taken only
    // when nothing was found yet. With PAL and then PAL-B listed and the driver set to PAL-B, PAL
    // is found first and PAL-B then replaces it.
    for (const Listed& listed : modes_)
        if (carries(listed) && (listed.standard == standard || (!found && (listed.standard & standard))))
            found = &listed;
    if (!found)
        return false;
    mode = found->mode.code;
    return true;
}

bool V4L2CaptureCard::DoesSupportVideoMode(std::uint32_t mode, std::uint32_t pixelFormat, int& support)
{
    if (!hasInput_)
        return false;
    std::uint32_t chosen = 0;
    // An unknown mode is answered with NotSupported, not with failure. Whether the input in use
    // carries the mode is not asked here: EnableVideoInput checks that.
    support = findMode(mode) ? SupportOf(pixelFormat, driverFormats_, chosen) : CaptureCard::NotSupported;
    return true;
}

bool V4L2CaptureCard::SetCallback(CaptureCardCallback* callback)
{
    callback_.Set(callback);
    return true;
}

// Sets the mode first and the pixel format second, because a new standard or new timings may reset
// the driver's format. The buffers must have been freed before, as drivers refuse both changes
// while buffers are allocated. On success format_ holds the layout the driver chose, which
// allocate and frameOf depend on.
bool V4L2CaptureCard::configure(const Listed& listed, std::uint32_t driverFormat)
{
    if (listed.standard)
    {
        v4l2_std_id standard = listed.standard;
        if (call(VIDIOC_S_STD, &standard) < 0)
        {
            cardLog(node_, std::string("the standard was refused: ") + std::strerror(errno));
            return false;
        }
    }
    else
    {
        // The driver may write into the structure it is given, so it gets a copy and the listed
        // timings stay as they were.
        v4l2_dv_timings wanted = listed.timings;
        if (call(VIDIOC_S_DV_TIMINGS, &wanted) < 0)
        {
            cardLog(node_, std::string("the mode was refused: ") + std::strerror(errno));
            return false;
        }
    }
    const bool interlaced = listed.mode.fieldDominance != CaptureCard::kProgressive;
    // The formats ending in M keep luma and chroma in separate memory planes. NV12 and NV16 keep
    // both in one plane, even through the multi-planar interface.
    const bool twoPlanes = driverFormat == V4L2_PIX_FMT_NV12M || driverFormat == V4L2_PIX_FMT_NV16M;
    v4l2_format format{};
    format.type = bufferType_;
    if (multiPlanar_)
    {
        format.fmt.pix_mp.width = static_cast<unsigned>(listed.mode.width);
        format.fmt.pix_mp.height = static_cast<unsigned>(listed.mode.height);
        format.fmt.pix_mp.pixelformat = driverFormat;
        format.fmt.pix_mp.field = interlaced ? V4L2_FIELD_INTERLACED : V4L2_FIELD_NONE;
        format.fmt.pix_mp.num_planes = twoPlanes ? 2 : 1;
    }
    else
    {
        format.fmt.pix.width = static_cast<unsigned>(listed.mode.width);
        format.fmt.pix.height = static_cast<unsigned>(listed.mode.height);
        format.fmt.pix.pixelformat = driverFormat;
        format.fmt.pix.field = interlaced ? V4L2_FIELD_INTERLACED : V4L2_FIELD_NONE;
    }
    Layout layout;
    // VIDIOC_S_FMT may succeed with another format than the one asked for, so pixel format and
    // plane count are compared with the request. Otherwise frameOf would read the bytes in the
    // wrong layout.
    if (call(VIDIOC_S_FMT, &format) < 0 || !readFormat(format) || format_.pixelFormat != driverFormat ||
        format_.planes != (multiPlanar_ && twoPlanes ? 2u : 1u))
    {
        format_ = layout;
        cardLog(node_, "the pixel format was refused");
        return false;
    }
    return true;
}

bool V4L2CaptureCard::readFormat(const v4l2_format& format)
{
    Layout layout;
    if (multiPlanar_)
    {
        const v4l2_pix_format_mplane& pix = format.fmt.pix_mp;
        // The per-plane arrays have kMaxPlanes entries, so a larger count would write past their
        // end.
        if (pix.num_planes == 0 || pix.num_planes > kMaxPlanes)
            return false;
        layout = {pix.width,      pix.height, pix.pixelformat, pix.field,
                  pix.num_planes, {},         pix.colorspace,  pix.ycbcr_enc};
        for (unsigned p = 0; p < pix.num_planes; ++p)
            layout.bytesPerLine[p] = pix.plane_fmt[p].bytesperline;
    }
    else
    {
        const v4l2_pix_format& pix = format.fmt.pix;
        layout = {pix.width,      pix.height,   pix.pixelformat, pix.field, 1, {pix.bytesperline, 0},
                  pix.colorspace, pix.ycbcr_enc};
    }
    if (layout.width == 0 || layout.height == 0)
        return false;
    // format_ is replaced only after the checks, so a refused answer leaves the previous layout in
    // place.
    format_ = layout;
    return true;
}

v4l2_buffer V4L2CaptureCard::bufferOf(unsigned index, v4l2_plane* planes, unsigned planeCount) const
{
    v4l2_buffer buffer{};
    buffer.type = bufferType_;
    buffer.memory = V4L2_MEMORY_MMAP;
    buffer.index = index;
    if (multiPlanar_)
    {
        // In the multi-planar interface length counts the entries of planes, not bytes. The buffer
        // only points at the caller's array, which must live as long as the buffer is used.
        buffer.m.planes = planes;
        buffer.length = planeCount;
    }
    return buffer;
}

bool V4L2CaptureCard::allocate()
{
    v4l2_requestbuffers request{};
    request.count = kBufferCount;
    request.type = bufferType_;
    request.memory = V4L2_MEMORY_MMAP;
    // A driver may succeed and still grant no buffers, so a count of 0 is a failure too.
    if (call(VIDIOC_REQBUFS, &request) < 0 || request.count == 0)
    {
        cardLog(node_, std::string("no capture buffers: ") + std::strerror(errno));
        return false;
    }
    for (unsigned i = 0; i < request.count; ++i)
    {
        v4l2_plane planes[VIDEO_MAX_PLANES] = {};
        v4l2_buffer buffer = bufferOf(i, planes, VIDEO_MAX_PLANES);
        Buffer mapped;
        // The driver writes the real number of planes into length. Fewer than the format needs
        // would leave a plane without memory.
        bool ok = call(VIDIOC_QUERYBUF, &buffer) == 0 && (!multiPlanar_ || buffer.length >= format_.planes);
        for (unsigned p = 0; ok && p < format_.planes; ++p)
        {
            // A single-planar buffer carries its length and offset itself, a multi-planar one
            // carries them in each plane.
            const std::size_t length = multiPlanar_ ? planes[p].length : buffer.length;
            const std::size_t offset = multiPlanar_ ? planes[p].m.mem_offset : buffer.m.offset;
            mapped.start[p] = calls_.mmap(length, fd_, offset);
            mapped.length[p] = length;
            ok = mapped.start[p] != nullptr;
        }
        if (!ok)
        {
            // This buffer is not in buffers_ yet, so freeBuffers would miss the planes it has
            // already mapped.
            for (unsigned p = 0; p < kMaxPlanes; ++p)
                if (mapped.start[p])
                    calls_.munmap(mapped.start[p], mapped.length[p]);
            freeBuffers();
            cardLog(node_, "the capture buffers could not be mapped");
            return false;
        }
        buffers_.push_back(mapped);
    }
    return true;
}

// Stops the stream, unmaps the memory and then gives the buffers back, in that order, since a
// driver may refuse to free buffers that are streaming or still mapped. No other thread may be
// reading frames: callers have joined the capture thread or, in followSignal, are that thread.
void V4L2CaptureCard::freeBuffers()
{
    if (streaming_)
    {
        int type = static_cast<int>(bufferType_);
        call(VIDIOC_STREAMOFF, &type);
        streaming_ = false;
    }
    for (const Buffer& buffer : buffers_)
        for (unsigned p = 0; p < kMaxPlanes; ++p)
            if (buffer.start[p])
                calls_.munmap(buffer.start[p], buffer.length[p]);
    const bool had = !buffers_.empty();
    buffers_.clear();
    if (had)
    {
        // A request for 0 buffers releases them in the driver, which would otherwise refuse a new
        // input, mode or format as busy.
        v4l2_requestbuffers none{};
        none.type = bufferType_;
        none.memory = V4L2_MEMORY_MMAP;
        call(VIDIOC_REQBUFS, &none);
    }
}

// Callers hold controlMutex_ and have checked that no thread is running, since assigning to a
// joinable std::thread ends the program.
bool V4L2CaptureCard::queueAndStream()
{
    if (!queueBuffers())
        return false;
    // The event descriptor is made once and used again by later threads. Being non-blocking, it
    // cannot hang stopThread when that drains it.
    if (wake_ < 0)
        wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Left set from the last stop, this flag would end the new thread before its first frame.
    stop_ = false;
    thread_ = std::thread([this] { run(); });
    return true;
}

bool V4L2CaptureCard::queueBuffers()
{
    // A field kept from before the restart must not be paired with one that comes after it.
    haveFirstField_ = false;
    unpairedFields_ = 0;
    // The buffers are queued before the stream is turned on, so the driver has somewhere to put
    // the first frame. followSignal uses this method to restart from within the running thread, so
    // it starts none.
    for (unsigned i = 0; i < buffers_.size(); ++i)
    {
        v4l2_plane planes[VIDEO_MAX_PLANES] = {};
        v4l2_buffer buffer = bufferOf(i, planes, format_.planes);
        if (call(VIDIOC_QBUF, &buffer) < 0)
            return false;
    }
    int type = static_cast<int>(bufferType_);
    if (call(VIDIOC_STREAMON, &type) < 0)
    {
        cardLog(node_, std::string("the stream did not start: ") + std::strerror(errno));
        return false;
    }
    streaming_ = true;
    return true;
}

void V4L2CaptureCard::stopThread()
{
    // Must not be called on the capture thread, which cannot join itself. A thread that has ended
    // by itself in run is still joinable and is collected here.
    if (!thread_.joinable())
        return;
    // The flag is set before the wake-up, so that the thread sees it when poll returns. Without an
    // event descriptor the thread notices it after the poll timeout, at most 200 ms when idle.
    stop_ = true;
    const std::uint64_t one = 1;
    if (wake_ >= 0)
        (void)!::write(wake_, &one, sizeof one);
    thread_.join();
    if (wake_ >= 0)
    {
        // An undrained counter would stay readable, and run would take each poll of the next
        // thread for a wake-up and skip its frames.
        std::uint64_t drained;
        (void)!::read(wake_, &drained, sizeof drained);
    }
}

bool V4L2CaptureCard::EnableVideoInput(std::uint32_t mode, std::uint32_t pixelFormat, unsigned flags)
{
    std::lock_guard<std::mutex> lock(controlMutex_);
    const Listed* listed = hasInput_ ? findMode(mode) : nullptr;
    // A second enable is refused until DisableVideoInput has run, since the buffers and enabled_
    // belong to the mode in use.
    if (!listed || isEnabled_ || thread_.joinable())
        return false;
    if (!carries(*listed))
    {
        cardLog(node_, "the input in use does not carry " + listed->mode.name);
        return false;
    }
    std::uint32_t driverFormat = 0;
    // Besides the answer this fills in driverFormat, the format the driver will really deliver.
    // frameOf converts from it to the one asked for.
    if (SupportOf(pixelFormat, driverFormats_, driverFormat) == CaptureCard::NotSupported)
        return false;
    if (!configure(*listed, driverFormat) || !allocate())
        return false;
    // A driver that refuses the subscription does not fail the enable. The flag is dropped, so
    // that run does not look for another signal and DisableVideoInput does not unsubscribe.
    if (flags & CaptureCard::kEnableFormatDetection)
    {
        v4l2_event_subscription subscription{};
        subscription.type = V4L2_EVENT_SOURCE_CHANGE;
        if (call(VIDIOC_SUBSCRIBE_EVENT, &subscription) < 0)
            flags &= ~CaptureCard::kEnableFormatDetection;
    }
    // This is a copy, which the capture thread reads without a lock. It is written here while no
    // thread exists.
    enabled_ = *listed;
    enabledPixel_ = pixelFormat == CaptureCard::kPixelYUV ? CaptureCard::kPixelYUV : CaptureCard::kPixelBGRA;
    driverFormat_ = driverFormat;
    flags_ = flags;
    // The signal's colour space as the driver reports it, else the one the camera asked for.
    signalColour_ = SignalOfColorspace(format_.colorspace, format_.ycbcrEncoding);
    if (!signalColour_)
        signalColour_ = enabledPixel_ == CaptureCard::kPixelBGRA ? CaptureCard::DetectedRGB444
                                                                 : CaptureCard::DetectedYCbCr422;
    isEnabled_ = true;
    return true;
}

bool V4L2CaptureCard::DisableVideoInput()
{
    std::lock_guard<std::mutex> lock(controlMutex_);
    // The thread goes first, because it may be reading a mapped buffer or rebuilding the buffers
    // itself. Calling this on an input that is not enabled does no harm and returns true.
    stopThread();
    freeBuffers();
    if (isEnabled_ && (flags_ & CaptureCard::kEnableFormatDetection))
    {
        v4l2_event_subscription all{};
        all.type = V4L2_EVENT_ALL;
        call(VIDIOC_UNSUBSCRIBE_EVENT, &all);
    }
    isEnabled_ = false;
    return true;
}

bool V4L2CaptureCard::StartStreams()
{
    std::lock_guard<std::mutex> lock(controlMutex_);
    // An enabled input can be without buffers after SetConfigInt has switched to an input that
    // does not carry the mode. It must then be disabled and enabled again before it can start.
    if (!isEnabled_ || thread_.joinable() || buffers_.empty())
        return false;
    return queueAndStream();
}

bool V4L2CaptureCard::StopStreams()
{
    std::lock_guard<std::mutex> lock(controlMutex_);
    stopThread();
    // Turning the stream off takes the buffers out of the driver's queue but leaves them mapped,
    // so StartStreams can queue them again without a new enable.
    if (streaming_)
    {
        int type = static_cast<int>(bufferType_);
        call(VIDIOC_STREAMOFF, &type);
        streaming_ = false;
    }
    return true;
}

void V4L2CaptureCard::run()
{
    // The signal may already be another than the mode the input was enabled in.
    if (flags_ & CaptureCard::kEnableFormatDetection)
        followSignal(true);
    while (!stop_)
    {
        // POLLIN announces a filled buffer and POLLPRI a driver event. poll ignores a negative
        // descriptor, so a missing wake_ does not disturb the wait.
        pollfd watched[2] = {{fd_, POLLIN | POLLPRI, 0}, {wake_, POLLIN, 0}};
        const int ready = calls_.poll(watched, 2, 200);
        // Any other failure of poll ends the thread. thread_ stays joinable, so StartStreams
        // refuses until StopStreams or DisableVideoInput has joined it.
        if (ready < 0 && errno != EINTR)
            return;
        if (ready <= 0 || stop_ || (watched[1].revents & POLLIN))
            continue;
        // Events come before frames because the signal may have changed and followSignal may
        // rebuild the buffers. The POLLIN seen before that can then be out of date, in which case
        // the dequeue in readFrame fails and it returns.
        if (watched[0].revents & POLLPRI)
            readEvents();
        if (watched[0].revents & POLLIN)
            readFrame();
        else if (watched[0].revents & (POLLERR | POLLHUP))
            calls_.poll(watched + 1, 1, 50); // nothing queued (a restart failed): wait, but wake to stop
    }
}

// Describes a dequeued buffer as UYVY or BGRA. The frame points into the mapped buffer when no
// conversion is needed, else into converted_, so its bytes hold only until the buffer is queued
// again or the next frame is converted.
bool V4L2CaptureCard::frameOf(const v4l2_buffer& buffer, const v4l2_plane* planes, CaptureCardFrame& frame)
{
    const int width = static_cast<int>(format_.width);
    const int height = static_cast<int>(format_.height);
    if (buffer.index >= buffers_.size() || width <= 0 || height <= 0)
        return false;
    const Buffer& mapped = buffers_[buffer.index];
    // What each plane holds: its bytes used, or all of it when the driver does not say.
    std::size_t used[kMaxPlanes] = {};
    for (unsigned p = 0; p < format_.planes; ++p)
    {
        const std::size_t given = multiPlanar_ ? planes[p].bytesused : buffer.bytesused;
        // The driver's count is capped at the mapped length, so the checks below cannot allow a
        // read past the mapping.
        used[p] = given ? std::min(given, mapped.length[p]) : mapped.length[p];
    }
    const auto* bytes = static_cast<const unsigned char*>(mapped.start[0]);
    const std::size_t stride = format_.bytesPerLine[0];
    // Rows too short for their pixels would be read past their end.
    const std::uint32_t driverFormat = driverFormat_;
    // Bytes of one pixel in the first plane. The semi-planar formats have only luma there, one
    // byte a pixel.
    const std::size_t pixelBytes =
        driverFormat == V4L2_PIX_FMT_UYVY || driverFormat == V4L2_PIX_FMT_YUYV     ? 2
        : driverFormat == V4L2_PIX_FMT_BGR24 || driverFormat == V4L2_PIX_FMT_RGB24 ? 3
        : driverFormat == V4L2_PIX_FMT_ABGR32 || driverFormat == V4L2_PIX_FMT_XBGR32 ||
                driverFormat == V4L2_PIX_FMT_BGR32
            ? 4
            : 1;
    // UYVY at 1920x1080 needs rows of at least 3840 bytes and, with exactly that, 4147200 bytes in
    // the buffer. For semi-planar formats this covers the luma only, and the chroma is checked
    // below.
    if (!bytes || stride < pixelBytes * width || stride * height > used[0])
        return false;
    frame = {bytes, static_cast<int>(stride), width, height};
    if (driverFormat == V4L2_PIX_FMT_UYVY || driverFormat == V4L2_PIX_FMT_ABGR32)
        return true;
    const bool semiPlanar = driverFormat == V4L2_PIX_FMT_NV12 || driverFormat == V4L2_PIX_FMT_NV16 ||
                            driverFormat == V4L2_PIX_FMT_NV12M || driverFormat == V4L2_PIX_FMT_NV16M;
    // Y'CbCr with the chroma in a plane of its own: in the second plane, or after the luma rows.
    const unsigned char* chroma = nullptr;
    std::size_t chromaStride = stride;
    const bool halfHeight = driverFormat == V4L2_PIX_FMT_NV12 || driverFormat == V4L2_PIX_FMT_NV12M;
    // An odd height rounds up: 5 lines of NV12 need 3 chroma rows, because the last line, y = 4,
    // reads row 2.
    const std::size_t chromaRows = halfHeight ? (static_cast<std::size_t>(height) + 1) / 2 : height;
    if (semiPlanar)
    {
        if (format_.planes == 2)
        {
            chroma = static_cast<const unsigned char*>(mapped.start[1]);
            chromaStride = format_.bytesPerLine[1];
            if (!chroma || chromaStride < static_cast<std::size_t>(width) ||
                chromaStride * chromaRows > used[1])
                return false;
        }
        else
        {
            // In a single plane the chroma follows the last luma row and uses the same stride, so
            // both parts together must fit into the bytes used.
            chroma = bytes + stride * height;
            if (stride * (height + chromaRows) > used[0])
                return false;
        }
    }
    const bool toYUV = driverFormat == V4L2_PIX_FMT_YUYV || semiPlanar;
    const int outRow = width * (toYUV ? 2 : 4);
    // The buffer is kept from frame to frame, so frames of an unchanged size need no new
    // allocation.
    converted_.resize(static_cast<std::size_t>(outRow) * height);
    for (int y = 0; y < height; ++y)
    {
        const unsigned char* in = bytes + static_cast<std::size_t>(y) * stride;
        unsigned char* out = converted_.data() + static_cast<std::size_t>(y) * outRow;
        if (semiPlanar)
        {
            // Y plane and interleaved Cb, Cr pairs → U Y V Y; NV12 shares a chroma row per two lines.
            const unsigned char* uv = chroma + (halfHeight ? y / 2 : y) * chromaStride;
            // uv[x] is Cb at even x and Cr at odd x, so one index serves both: x = 0 writes Cb0 Y0
            // and x = 1 writes Cr0 Y1, together the U Y V Y of two pixels.
            for (int x = 0; x < width; ++x)
            {
                out[2 * x] = uv[x];
                out[2 * x + 1] = in[x];
            }
            continue;
        }
        for (int x = 0; x < width; ++x)
            switch (driverFormat)
            {
            case V4L2_PIX_FMT_YUYV: // Y0 U Y1 V → U Y0 V Y1, one byte pair a pixel
                out[2 * x] = in[2 * x + 1];
                out[2 * x + 1] = in[2 * x];
                break;
            case V4L2_PIX_FMT_BGR24:
                out[4 * x] = in[3 * x];
                out[4 * x + 1] = in[3 * x + 1];
                out[4 * x + 2] = in[3 * x + 2];
                out[4 * x + 3] = 255;
                break;
            case V4L2_PIX_FMT_RGB24:
                out[4 * x] = in[3 * x + 2];
                out[4 * x + 1] = in[3 * x + 1];
                out[4 * x + 2] = in[3 * x];
                out[4 * x + 3] = 255;
                break;
            default: // B, G, R and a byte that is no alpha
                std::memcpy(out + 4 * x, in + 4 * x, 3);
                out[4 * x + 3] = 255;
                break;
            }
    }
    frame = {converted_.data(), outRow, width, height};
    return true;
}

bool V4L2CaptureCard::weave(const CaptureCardFrame& field, const v4l2_buffer& buffer, CaptureCardFrame& frame)
{
    // Fields pair by their flags in the order they come, never by their sequence numbers: drivers
    // number them differently (both fields of a frame alike, or each field on its own). A first
    // field whose partner was dropped gives way to the next one; a second field without its first
    // is dropped.
    const unsigned first =
        enabled_.mode.fieldDominance == CaptureCard::kLowerFieldFirst ? V4L2_FIELD_BOTTOM : V4L2_FIELD_TOP;
    const bool known = buffer.field == V4L2_FIELD_TOP || buffer.field == V4L2_FIELD_BOTTOM;
    const bool isFirst = known && buffer.field == first;
    const std::size_t rowBytes = static_cast<std::size_t>(field.rowBytes);
    // Each field has half the lines of the picture: two fields of 240 lines make a frame of 480.
    const std::size_t size = rowBytes * 2 * field.height;
    // For a first field this says that no other one is waiting. For a second field it says that a
    // first one is, and that woven_ has its size, so fields of different sizes are not mixed.
    const bool pairs = known && (isFirst ? !haveFirstField_ : haveFirstField_ && woven_.size() == size);
    // A driver whose fields never pair would otherwise show nothing without a word.
    if (!pairs && ++unpairedFields_ == kUnpairedFieldsLogged)
        cardLog(node_, "its fields do not come in pairs of a top and a bottom one: no frame is woven");
    if (!known || (!isFirst && !pairs))
    {
        // A second field without a partner clears the waiting state. A field marked neither top
        // nor bottom is dropped and leaves that state as it was.
        haveFirstField_ = haveFirstField_ && !known;
        return false;
    }
    // woven_ is a buffer of its own because the field's bytes may lie in converted_, which the
    // next field overwrites.
    if (isFirst)
        woven_.resize(size);
    // The top field fills rows 0, 2, 4 and the bottom one rows 1, 3, 5, whichever comes first.
    // With the lower field first, the bottom field is stored and returns false, and the top field
    // after it completes the frame.
    const std::size_t line = buffer.field == V4L2_FIELD_TOP ? 0 : 1;
    for (int y = 0; y < field.height; ++y)
        std::memcpy(woven_.data() + (2 * y + line) * rowBytes, field.bytes + y * rowBytes, rowBytes);
    haveFirstField_ = isFirst;
    if (isFirst)
        return false;
    unpairedFields_ = 0;
    // readFrame passes the same object as field and frame. The new value is built in full before
    // it is assigned, so the field's sizes are still intact when they are read.
    frame = {woven_.data(), field.rowBytes, field.width, field.height * 2};
    return true;
}

bool V4L2CaptureCard::interleave(CaptureCardFrame& frame)
{
    // An odd number of rows cannot be split into two equal fields, and the frame is dropped.
    if (frame.height % 2 != 0)
        return false;
    const std::size_t rowBytes = static_cast<std::size_t>(frame.rowBytes);
    const int half = frame.height / 2;
    woven_.resize(rowBytes * frame.height);
    // The first half of the buffer is the top field in SEQ_TB, the bottom one in SEQ_BT.
    const std::size_t firstLine = format_.field == V4L2_FIELD_SEQ_TB ? 0 : 1;
    for (int y = 0; y < frame.height; ++y)
    {
        const std::size_t line = y < half ? 2 * y + firstLine : 2 * (y - half) + (1 - firstLine);
        std::memcpy(woven_.data() + line * rowBytes, frame.bytes + y * rowBytes, rowBytes);
    }
    frame.bytes = woven_.data();
    return true;
}

void V4L2CaptureCard::readFrame()
{
    v4l2_plane planes[VIDEO_MAX_PLANES] = {};
    v4l2_buffer buffer = bufferOf(0, planes, format_.planes);
    if (call(VIDIOC_DQBUF, &buffer) < 0)
        return;
    // A frame the driver marks broken, or shorter than its rows, is given back unread.
    CaptureCardFrame frame;
    // The steps depend on their order: frameOf fills frame, then weave or interleave rebuilds it
    // from the fields. weave returns false after a first field, so the callback hears nothing
    // until the frame is complete.
    if (!(buffer.flags & V4L2_BUF_FLAG_ERROR) && frameOf(buffer, planes, frame) &&
        (format_.field != V4L2_FIELD_ALTERNATE || weave(frame, buffer, frame)) &&
        ((format_.field != V4L2_FIELD_SEQ_TB && format_.field != V4L2_FIELD_SEQ_BT) || interleave(frame)))
        if (const CaptureCardCallbackSlot::Borrowed callback = callback_.Borrow())
            callback->VideoInputFrameArrived(frame);
    // The buffer goes back only after the callback has returned, because the frame may point into
    // it. Dropped frames are queued again too, else the driver would run out of buffers.
    call(VIDIOC_QBUF, &buffer);
}

void V4L2CaptureCard::readEvents()
{
    // Several queued events lead to one call of followSignal, which asks for the present state of
    // the signal and not for its history.
    bool changed = false;
    v4l2_event event{};
    while (call(VIDIOC_DQEVENT, &event) == 0)
        if (event.type == V4L2_EVENT_SOURCE_CHANGE &&
            (event.u.src_change.changes & V4L2_EVENT_SRC_CH_RESOLUTION))
            changed = true;
    if (changed)
        followSignal(false);
}

// Compares the present signal with the enabled mode. An unchanged mode after an event restarts the
// streams here, while another mode or colour space is reported to the callback. With atStart the
// streams have just been set up, so they are not restarted and a missing signal is not logged.
void V4L2CaptureCard::followSignal(bool atStart)
{
    auto lost = [&](int error)
    {
        if (!atStart)
            cardLog(node_, error == ENOLINK  ? "no signal"
                           : error == ENOLCK ? "the signal is not stable"
                           : error == ERANGE
                               ? "the signal is out of the card's range"
                               : std::string("the signal cannot be read: ") + std::strerror(error));
    };
    CaptureCardMode detected;
    if (enabled_.standard)
    {
        // The driver answers with the set of standards the signal may be in, often several bits,
        // so the tests below look for an overlap instead of equality.
        v4l2_std_id standard = 0;
        if (call(VIDIOC_QUERYSTD, &standard) < 0)
            return lost(errno);
        if (standard == V4L2_STD_UNKNOWN)
            return lost(ENOLINK);
        // The standard captured when the signal may be in it, else the first listed one it may be.
        if (standard & enabled_.standard)
            detected = enabled_.mode;
        else
        {
            for (const Listed& listed : modes_)
                if (listed.standard & standard)
                {
                    detected = listed.mode;
                    break;
                }
            if (detected.width == 0)
            {
                cardLog(node_, "the signal is in a standard the card does not list");
                return;
            }
        }
    }
    else
    {
        v4l2_dv_timings timings{};
        if (call(VIDIOC_QUERY_DV_TIMINGS, &timings) < 0)
            return lost(errno);
        // A signal that matches no listed mode keeps the mode made from its timings, so the
        // callback still learns its size and rate. A match takes over the listed mode with its
        // code and connections.
        detected = ModeOf(timings.bt);
        for (const Listed& listed : modes_)
            if (SameMode(listed.mode, detected))
                detected = listed.mode;
    }
    // The colour space the driver now reports for the signal.
    v4l2_format format{};
    format.type = bufferType_;
    unsigned colour = 0;
    if (call(VIDIOC_G_FMT, &format) == 0)
        colour = multiPlanar_ ? SignalOfColorspace(format.fmt.pix_mp.colorspace, format.fmt.pix_mp.ycbcr_enc)
                              : SignalOfColorspace(format.fmt.pix.colorspace, format.fmt.pix.ycbcr_enc);
    // An unknown colour, 0, does not count as a change and does not overwrite the last known one.
    const bool colourChanged = colour && colour != signalColour_;
    if (colour)
        signalColour_ = colour;
    // The codes can differ for one mode when a measured clock rounds to another hundredth, so the
    // comparison with a tolerance decides as well.
    const bool sameMode = detected.code == enabled_.mode.code || SameMode(detected, enabled_.mode);
    if (sameMode && !atStart)
    {
        // Back in the mode being captured: the driver wants the streams set up again.
        cardLog(node_, "signal back in " + detected.name);
        // The capture thread does this itself, so no thread is joined or started. If a step fails
        // nothing is queued: run then waits in short steps, and the next source change tries
        // again.
        freeBuffers();
        if (configure(enabled_, driverFormat_) && allocate())
            queueBuffers();
    }
    if (sameMode && !colourChanged)
        return;
    // From here on the signal differs from what is being captured. The streams are left as they
    // are, and moving to the new mode is up to the callback.
    const CaptureCardCallbackSlot::Borrowed callback = callback_.Borrow();
    if (!callback)
        return;
    unsigned events = colourChanged ? unsigned(CaptureCard::ColorspaceChanged) : 0u;
    if (!sameMode)
        events |= CaptureCard::DisplayModeChanged;
    // Going from 1080p25 to 1080i50 sets this bit as well as the one for the mode, while 1080p25
    // to 1080p30 sets only the latter.
    if (!sameMode && detected.fieldDominance != enabled_.mode.fieldDominance)
        events |= CaptureCard::FieldDominanceChanged;
    const char* colourName = signalColour_ == CaptureCard::DetectedRGB444 ? "RGB" : "YCbCr";
    if (colourChanged)
        cardLog(node_, std::string("the signal's colour space is now ") + colourName);
    // When only the colour changed, the enabled mode is passed on, so the callback gets the code
    // it was enabled with even if the measured one differs slightly.
    if (callback->VideoInputFormatChanged(events, sameMode ? enabled_.mode : detected, signalColour_) !=
        CaptureCard::kOK)
        cardLog(node_, "the signal changed to " + detected.name +
                           (colourChanged ? std::string(", ") + colourName : "") +
                           ", which the camera cannot follow");
}

V4L2CardBackend::V4L2CardBackend(std::string folder, V4L2CaptureCard::Calls calls)
    : folder_(std::move(folder)), calls_(std::move(calls))
{
}

std::vector<std::shared_ptr<CaptureCardDevice>> V4L2CardBackend::ListDevices()
{
    std::vector<std::shared_ptr<CaptureCardDevice>> cards;
    // The list that ListNodes returns is not used: its query collects the opened cards, in node
    // order. Each listing opens and probes the nodes anew and makes new device objects.
    V4L2CameraEnumerator::ListNodes(folder_,
                                    [this, &cards](const std::string& node, std::string& name)
                                    {
                                        auto card = std::make_shared<V4L2CaptureCard>(node, calls_);
                                        // A node that is no card is closed again here, when the
                                        // last pointer to its object goes away.
                                        if (!card->IsCard())
                                            return false;
                                        card->GetModelName(name);
                                        // The move comes last, since card is empty afterwards and
                                        // its name has to be read before.
                                        cards.push_back(std::move(card));
                                        return true;
                                    });
    return cards;
}
