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
constexpr unsigned kBufferCount = 4;

std::string textOf(const unsigned char* text, std::size_t size)
{
    const char* begin = reinterpret_cast<const char*>(text);
    return std::string(begin, strnlen(begin, size));
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

double frameRateOf(const CaptureCardMode& mode)
{
    return mode.frameDuration > 0 && mode.timeScale > 0
               ? static_cast<double>(mode.timeScale) / mode.frameDuration
               : 0.0;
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
        return mapped == MAP_FAILED ? nullptr : mapped;
    };
    calls.munmap = [](void* start, std::size_t length) { return ::munmap(start, length); };
    calls.poll = [](pollfd* fds, unsigned long count, int timeout) { return ::poll(fds, count, timeout); };
    return calls;
}

int V4L2CaptureCard::call(unsigned long request, void* argument) const
{
    int result;
    do
        result = calls_.ioctl(fd_, request, argument);
    while (result < 0 && errno == EINTR);
    return result;
}

V4L2CaptureCard::V4L2CaptureCard(std::string node, Calls calls)
    : calls_(std::move(calls)), node_(std::move(node))
{
    fd_ = calls_.open(node_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        return;
    v4l2_capability caps{};
    if (call(VIDIOC_QUERYCAP, &caps) < 0)
        return;
    card_ = textOf(caps.card, sizeof caps.card);
    const unsigned capabilities =
        (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    const bool captures = (capabilities & V4L2_CAP_VIDEO_CAPTURE) != 0;
    const bool outputs = (capabilities & V4L2_CAP_VIDEO_OUTPUT) != 0;
    if (captures)
        for (unsigned i = 0;; ++i)
        {
            v4l2_input input{};
            input.index = i;
            if (call(VIDIOC_ENUMINPUT, &input) < 0)
                break;
            if (!(input.capabilities & V4L2_IN_CAP_DV_TIMINGS))
                continue;
            const std::uint32_t connection = ConnectionOf(textOf(input.name, sizeof input.name));
            // One input per kind of connection: the first.
            if (connections_ & connection)
                continue;
            inputs_.push_back({i, connection});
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
    isCard_ = hasInput_ || playsOut;
    if (!hasInput_)
        return;

    // The current input must be one of the card's connections.
    int current = -1;
    if (call(VIDIOC_G_INPUT, &current) < 0 ||
        std::none_of(inputs_.begin(), inputs_.end(),
                     [&](const Input& input) { return int(input.index) == current; }))
    {
        int first = static_cast<int>(inputs_.front().index);
        call(VIDIOC_S_INPUT, &first);
    }
    for (unsigned i = 0;; ++i)
    {
        v4l2_fmtdesc format{};
        format.index = i;
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (call(VIDIOC_ENUM_FMT, &format) < 0)
            break;
        driverFormats_.push_back(format.pixelformat);
    }
    v4l2_event_subscription subscription{};
    subscription.type = V4L2_EVENT_SOURCE_CHANGE;
    v4l2_dv_timings probe{};
    if (call(VIDIOC_SUBSCRIBE_EVENT, &subscription) == 0)
    {
        call(VIDIOC_UNSUBSCRIBE_EVENT, &subscription);
        detects_ = call(VIDIOC_QUERY_DV_TIMINGS, &probe) == 0 || errno != ENOTTY;
    }
    listModes();
}

V4L2CaptureCard::~V4L2CaptureCard()
{
    StopStreams();
    DisableVideoInput();
    if (fd_ >= 0)
        calls_.close(fd_);
}

void V4L2CaptureCard::listModes()
{
    modes_.clear();
    auto add = [this](const v4l2_dv_timings& timings)
    {
        if (timings.type != V4L2_DV_BT_656_1120)
            return;
        const CaptureCardMode mode = ModeOf(timings.bt);
        if (mode.width <= 0 || mode.height <= 0 || mode.timeScale <= 0 || findMode(mode.code))
            return;
        modes_.push_back({mode, timings});
    };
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
    if (!listed && call(VIDIOC_G_DV_TIMINGS, &current) == 0)
        add(current);
}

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
    const std::uint64_t frameWidth = V4L2_DV_BT_FRAME_WIDTH(&timings);
    const std::uint64_t frameHeight = V4L2_DV_BT_FRAME_HEIGHT(&timings);
    std::uint64_t clock = timings.pixelclock;
    // A reduced rate (59.94 rather than 60) runs the clock 1000/1001 as fast.
    std::int64_t duration = static_cast<std::int64_t>(frameWidth * frameHeight);
    if (timings.flags & V4L2_DV_FL_REDUCED_FPS)
    {
        duration *= 1001;
        clock *= 1000;
    }
    mode.frameDuration = clock > 0 ? duration : 0;
    mode.timeScale = static_cast<std::int64_t>(clock);
    mode.fieldDominance = timings.interlaced ? CaptureCard::kUpperFieldFirst : CaptureCard::kProgressive;
    const double frameRate = frameRateOf(mode);
    const double shown = timings.interlaced ? frameRate * 2.0 : frameRate;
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
    // FNV-1a of the size, scan and rate: the same mode has the same code from one run to the next.
    std::uint32_t code = 2166136261u;
    char key[64];
    std::snprintf(key, sizeof key, "%dx%d%c%ld", mode.width, mode.height, timings.interlaced ? 'i' : 'p',
                  hundredths);
    for (const char* c = key; *c; ++c)
        code = (code ^ static_cast<unsigned char>(*c)) * 16777619u;
    if (code == 0 || code == CaptureCard::kUnknownMode)
        code = 1;
    mode.code = code;
    return mode;
}

bool V4L2CaptureCard::SameMode(const CaptureCardMode& a, const CaptureCardMode& b)
{
    const double rateA = frameRateOf(a), rateB = frameRateOf(b);
    return a.width == b.width && a.height == b.height && a.fieldDominance == b.fieldDominance &&
           rateA > 0.0 && std::fabs(rateA - rateB) <= rateA * 0.0005;
}

std::uint32_t V4L2CaptureCard::ConnectionOf(const std::string& inputName)
{
    const std::string name = lower(inputName);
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
    static const Choice yuv[] = {{V4L2_PIX_FMT_UYVY, CaptureCard::Supported},
                                 {V4L2_PIX_FMT_YUYV, CaptureCard::SupportedWithConversion}};
    static const Choice rgb[] = {{V4L2_PIX_FMT_ABGR32, CaptureCard::Supported},
                                 {V4L2_PIX_FMT_XBGR32, CaptureCard::SupportedWithConversion},
                                 {V4L2_PIX_FMT_BGR32, CaptureCard::SupportedWithConversion},
                                 {V4L2_PIX_FMT_BGR24, CaptureCard::SupportedWithConversion},
                                 {V4L2_PIX_FMT_RGB24, CaptureCard::SupportedWithConversion}};
    chosen = 0;
    const bool wantsYUV = pixelFormat == CaptureCard::kPixelYUV;
    if (!wantsYUV && pixelFormat != CaptureCard::kPixelARGB && pixelFormat != CaptureCard::kPixelBGRA)
        return CaptureCard::NotSupported;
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
    value = detects_;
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
    const auto input = std::find_if(inputs_.begin(), inputs_.end(),
                                    [&](const Input& candidate) { return candidate.connection == value; });
    if (input == inputs_.end())
        return false;
    std::lock_guard<std::mutex> lock(controlMutex_);
    // The driver takes another input only with no buffers: capture stops, switches and goes on.
    const bool wasStreaming = thread_.joinable();
    stopThread();
    freeBuffers();
    int index = static_cast<int>(input->index);
    const bool switched = call(VIDIOC_S_INPUT, &index) == 0;
    if (isEnabled_ && (!configure(enabled_.timings, driverFormat_) || !allocate()))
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

bool V4L2CaptureCard::DoesSupportVideoMode(std::uint32_t mode, std::uint32_t pixelFormat, int& support)
{
    if (!hasInput_)
        return false;
    std::uint32_t chosen = 0;
    support = findMode(mode) ? SupportOf(pixelFormat, driverFormats_, chosen) : CaptureCard::NotSupported;
    return true;
}

bool V4L2CaptureCard::SetCallback(CaptureCardCallback* callback)
{
    callback_.Set(callback);
    return true;
}

bool V4L2CaptureCard::configure(const v4l2_dv_timings& timings, std::uint32_t driverFormat)
{
    v4l2_dv_timings wanted = timings;
    if (call(VIDIOC_S_DV_TIMINGS, &wanted) < 0)
    {
        cardLog(node_, std::string("the mode was refused: ") + std::strerror(errno));
        return false;
    }
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = timings.bt.width;
    format.fmt.pix.height = timings.bt.height;
    format.fmt.pix.pixelformat = driverFormat;
    format.fmt.pix.field = timings.bt.interlaced ? V4L2_FIELD_INTERLACED : V4L2_FIELD_NONE;
    if (call(VIDIOC_S_FMT, &format) < 0 || format.fmt.pix.pixelformat != driverFormat ||
        format.fmt.pix.width == 0 || format.fmt.pix.height == 0)
    {
        cardLog(node_, "the pixel format was refused");
        return false;
    }
    format_ = format.fmt.pix;
    return true;
}

bool V4L2CaptureCard::allocate()
{
    v4l2_requestbuffers request{};
    request.count = kBufferCount;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (call(VIDIOC_REQBUFS, &request) < 0 || request.count == 0)
    {
        cardLog(node_, std::string("no capture buffers: ") + std::strerror(errno));
        return false;
    }
    for (unsigned i = 0; i < request.count; ++i)
    {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = i;
        void* start =
            call(VIDIOC_QUERYBUF, &buffer) == 0 ? calls_.mmap(buffer.length, fd_, buffer.m.offset) : nullptr;
        if (!start)
        {
            freeBuffers();
            cardLog(node_, "the capture buffers could not be mapped");
            return false;
        }
        buffers_.push_back({start, buffer.length});
    }
    return true;
}

void V4L2CaptureCard::freeBuffers()
{
    if (streaming_)
    {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        call(VIDIOC_STREAMOFF, &type);
        streaming_ = false;
    }
    for (const Buffer& buffer : buffers_)
        calls_.munmap(buffer.start, buffer.length);
    const bool had = !buffers_.empty();
    buffers_.clear();
    if (had)
    {
        v4l2_requestbuffers none{};
        none.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        none.memory = V4L2_MEMORY_MMAP;
        call(VIDIOC_REQBUFS, &none);
    }
}

bool V4L2CaptureCard::queueAndStream()
{
    if (!queueBuffers())
        return false;
    if (wake_ < 0)
        wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    stop_ = false;
    thread_ = std::thread([this] { run(); });
    return true;
}

bool V4L2CaptureCard::queueBuffers()
{
    for (unsigned i = 0; i < buffers_.size(); ++i)
    {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = i;
        if (call(VIDIOC_QBUF, &buffer) < 0)
            return false;
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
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
    if (!thread_.joinable())
        return;
    stop_ = true;
    const std::uint64_t one = 1;
    if (wake_ >= 0)
        (void)!::write(wake_, &one, sizeof one);
    thread_.join();
    if (wake_ >= 0)
    {
        std::uint64_t drained;
        (void)!::read(wake_, &drained, sizeof drained);
    }
}

bool V4L2CaptureCard::EnableVideoInput(std::uint32_t mode, std::uint32_t pixelFormat, unsigned flags)
{
    std::lock_guard<std::mutex> lock(controlMutex_);
    const Listed* listed = hasInput_ ? findMode(mode) : nullptr;
    if (!listed || isEnabled_ || thread_.joinable())
        return false;
    std::uint32_t driverFormat = 0;
    if (SupportOf(pixelFormat, driverFormats_, driverFormat) == CaptureCard::NotSupported)
        return false;
    if (!configure(listed->timings, driverFormat) || !allocate())
        return false;
    if (flags & CaptureCard::kEnableFormatDetection)
    {
        v4l2_event_subscription subscription{};
        subscription.type = V4L2_EVENT_SOURCE_CHANGE;
        if (call(VIDIOC_SUBSCRIBE_EVENT, &subscription) < 0)
            flags &= ~CaptureCard::kEnableFormatDetection;
    }
    enabled_ = *listed;
    enabledPixel_ = pixelFormat == CaptureCard::kPixelYUV ? CaptureCard::kPixelYUV : CaptureCard::kPixelBGRA;
    driverFormat_ = driverFormat;
    flags_ = flags;
    isEnabled_ = true;
    return true;
}

bool V4L2CaptureCard::DisableVideoInput()
{
    std::lock_guard<std::mutex> lock(controlMutex_);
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
    if (!isEnabled_ || thread_.joinable() || buffers_.empty())
        return false;
    return queueAndStream();
}

bool V4L2CaptureCard::StopStreams()
{
    std::lock_guard<std::mutex> lock(controlMutex_);
    stopThread();
    if (streaming_)
    {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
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
        pollfd watched[2] = {{fd_, POLLIN | POLLPRI, 0}, {wake_, POLLIN, 0}};
        const int ready = calls_.poll(watched, 2, 200);
        if (ready < 0 && errno != EINTR)
            return;
        if (ready <= 0 || stop_ || (watched[1].revents & POLLIN))
            continue;
        if (watched[0].revents & POLLPRI)
            readEvents();
        if (watched[0].revents & POLLIN)
            readFrame();
        else if (watched[0].revents & (POLLERR | POLLHUP))
            calls_.poll(watched + 1, 1, 50); // nothing queued (a restart failed): wait, but wake to stop
    }
}

void V4L2CaptureCard::readFrame()
{
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    if (call(VIDIOC_DQBUF, &buffer) < 0)
        return;
    const int width = static_cast<int>(format_.width);
    const int height = static_cast<int>(format_.height);
    const int stride = static_cast<int>(format_.bytesperline);
    if (buffer.index >= buffers_.size())
        return;
    const std::size_t length = buffers_[buffer.index].length;
    const std::size_t used = buffer.bytesused ? std::min<std::size_t>(buffer.bytesused, length) : length;
    // A frame the driver marks broken, or shorter than its rows, is given back unread.
    if (!(buffer.flags & V4L2_BUF_FLAG_ERROR) && width > 0 && height > 0 && stride > 0 &&
        static_cast<std::size_t>(stride) * height <= used)
    {
        const auto* bytes = static_cast<const unsigned char*>(buffers_[buffer.index].start);
        CaptureCardFrame frame{bytes, stride, width, height};
        const bool direct = driverFormat_ == V4L2_PIX_FMT_UYVY || driverFormat_ == V4L2_PIX_FMT_ABGR32;
        if (!direct)
        {
            const int outRow = width * (driverFormat_ == V4L2_PIX_FMT_YUYV ? 2 : 4);
            converted_.resize(static_cast<std::size_t>(outRow) * height);
            for (int y = 0; y < height; ++y)
            {
                const unsigned char* in = bytes + static_cast<std::size_t>(y) * stride;
                unsigned char* out = converted_.data() + static_cast<std::size_t>(y) * outRow;
                for (int x = 0; x < width; ++x)
                    switch (driverFormat_)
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
        }
        if (const CaptureCardCallbackSlot::Borrowed callback = callback_.Borrow())
            callback->VideoInputFrameArrived(frame);
    }
    call(VIDIOC_QBUF, &buffer);
}

void V4L2CaptureCard::readEvents()
{
    bool changed = false;
    v4l2_event event{};
    while (call(VIDIOC_DQEVENT, &event) == 0)
        if (event.type == V4L2_EVENT_SOURCE_CHANGE &&
            (event.u.src_change.changes & V4L2_EVENT_SRC_CH_RESOLUTION))
            changed = true;
    if (changed)
        followSignal(false);
}

void V4L2CaptureCard::followSignal(bool atStart)
{
    v4l2_dv_timings timings{};
    if (call(VIDIOC_QUERY_DV_TIMINGS, &timings) < 0)
    {
        const int error = errno;
        if (!atStart)
            cardLog(node_, error == ENOLINK  ? "no signal"
                           : error == ENOLCK ? "the signal is not stable"
                           : error == ERANGE
                               ? "the signal is out of the card's range"
                               : std::string("the signal cannot be read: ") + std::strerror(error));
        return;
    }
    CaptureCardMode detected = ModeOf(timings.bt);
    for (const Listed& listed : modes_)
        if (SameMode(listed.mode, detected))
            detected = listed.mode;
    if (SameMode(detected, enabled_.mode))
    {
        if (atStart)
            return;
        // Back in the mode being captured: the driver wants the streams set up again.
        cardLog(node_, "signal back in " + detected.name);
        freeBuffers();
        if (configure(enabled_.timings, driverFormat_) && allocate())
            queueBuffers();
        return;
    }
    const CaptureCardCallbackSlot::Borrowed callback = callback_.Borrow();
    if (!callback)
        return;
    unsigned events = CaptureCard::DisplayModeChanged;
    if (detected.fieldDominance != enabled_.mode.fieldDominance)
        events |= CaptureCard::FieldDominanceChanged;
    const unsigned signal = enabledPixel_ == CaptureCard::kPixelBGRA ? CaptureCard::DetectedRGB444
                                                                     : CaptureCard::DetectedYCbCr422;
    if (callback->VideoInputFormatChanged(events, detected, signal) != CaptureCard::kOK)
        cardLog(node_, "the signal changed to " + detected.name + ", which the camera cannot follow");
}

V4L2CardBackend::V4L2CardBackend(std::string folder, V4L2CaptureCard::Calls calls)
    : folder_(std::move(folder)), calls_(std::move(calls))
{
}

std::vector<std::shared_ptr<CaptureCardDevice>> V4L2CardBackend::ListDevices()
{
    std::vector<std::shared_ptr<CaptureCardDevice>> cards;
    V4L2CameraEnumerator::ListNodes(folder_,
                                    [this, &cards](const std::string& node, std::string& name)
                                    {
                                        auto card = std::make_shared<V4L2CaptureCard>(node, calls_);
                                        if (!card->IsCard())
                                            return false;
                                        card->GetModelName(name);
                                        cards.push_back(std::move(card));
                                        return true;
                                    });
    return cards;
}
