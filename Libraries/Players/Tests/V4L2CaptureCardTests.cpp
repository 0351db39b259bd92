#include <linux/videodev2.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "CardFrames.h"
#include "PlayersTestEnvironment.h"
#include "Framework/ZelBitmap.h"
#include "Services/VisualSources/Cameras/DeckLinkCamera.h"
#include "Services/VisualSources/Cameras/DeckLinkCameraEnumerator.h"
#include "Services/VisualSources/Cameras/V4L2CaptureCard.h"

namespace
{
using namespace std::chrono_literals;

// DV timings of a small size: a whole frame of (width + 16) x (height + 2) at the rate.
v4l2_dv_timings timingsOf(unsigned width, unsigned height, bool interlaced, unsigned rate)
{
    v4l2_dv_timings t{};
    t.type = V4L2_DV_BT_656_1120;
    t.bt.width = width;
    t.bt.height = height;
    t.bt.interlaced = interlaced;
    t.bt.hfrontporch = 16;
    t.bt.vfrontporch = interlaced ? 1 : 2;
    t.bt.il_vfrontporch = interlaced ? 1 : 0;
    t.bt.pixelclock = static_cast<std::uint64_t>(width + 16) * (height + 2) * rate;
    return t;
}

bool sameTimings(const v4l2_dv_timings& a, const v4l2_dv_timings& b)
{
    return a.bt.width == b.bt.width && a.bt.height == b.bt.height && a.bt.interlaced == b.bt.interlaced &&
           a.bt.pixelclock == b.bt.pixelclock;
}

// A V4L2 driver of an HDMI and SDI receiver (and a composite input without timings), in the
// process: it answers the ioctls a capture card makes, lends its buffers as mapped memory, and
// fills a queued buffer every few milliseconds while it streams and a signal in the timings it is
// set to comes in. Frame n's bytes are all n % 200 + 16 (but the chroma bytes of YUYV frames).
class FakeReceiver
{
public:
    static constexpr int kFd = 1000;

    std::vector<v4l2_dv_timings> timings = {timingsOf(64, 48, false, 60), timingsOf(96, 72, false, 50),
                                            timingsOf(64, 48, true, 30)};
    std::vector<std::uint32_t> formats = {V4L2_PIX_FMT_UYVY, V4L2_PIX_FMT_BGR24};
    std::string card = "Fake Receiver";

    V4L2CaptureCard::Calls Calls(const std::string& node)
    {
        V4L2CaptureCard::Calls calls;
        calls.open = [this, node](const char* path, int) { return path == node ? kFd : -1; };
        calls.close = [](int) { return 0; };
        calls.ioctl = [this](int fd, unsigned long request, void* argument)
        { return fd == kFd ? ioctl(request, argument) : (errno = EBADF, -1); };
        calls.mmap = [this](std::size_t length, int, std::size_t offset) -> void*
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const std::size_t index = offset / kBufferSpacing;
            return index < buffers_.size() && length <= buffers_[index].size() ? buffers_[index].data()
                                                                               : nullptr;
        };
        calls.munmap = [](void*, std::size_t) { return 0; };
        calls.poll = [this](pollfd* fds, unsigned long count, int timeout)
        { return poll(fds, count, timeout); };
        return calls;
    }

    // The incoming signal: one of the timings, or none (-1).
    void SetSignal(int index)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        signal_ = index;
        if (subscribed_)
            events_.push_back(V4L2_EVENT_SOURCE_CHANGE);
    }
    int Count(unsigned long request)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return counts_[request];
    }
    int Input()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return input_;
    }
    bool Streaming()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return streaming_;
    }
    std::size_t Buffers()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return buffers_.size();
    }

private:
    static constexpr std::size_t kBufferSpacing = 1 << 24;

    int ioctl(unsigned long request, void* argument)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++counts_[request];
        auto fail = [](int error)
        {
            errno = error;
            return -1;
        };
        switch (request)
        {
        case VIDIOC_QUERYCAP:
        {
            auto* caps = static_cast<v4l2_capability*>(argument);
            std::memset(caps, 0, sizeof *caps);
            std::strncpy(reinterpret_cast<char*>(caps->card), card.c_str(), sizeof caps->card - 1);
            caps->capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING | V4L2_CAP_DEVICE_CAPS;
            caps->device_caps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
            return 0;
        }
        case VIDIOC_ENUMINPUT:
        {
            auto* input = static_cast<v4l2_input*>(argument);
            static const char* const names[] = {"HDMI 1", "Composite", "SDI"};
            if (input->index > 2)
                return fail(EINVAL);
            std::strcpy(reinterpret_cast<char*>(input->name), names[input->index]);
            input->capabilities = input->index == 1 ? V4L2_IN_CAP_STD : V4L2_IN_CAP_DV_TIMINGS;
            return 0;
        }
        case VIDIOC_G_INPUT:
            *static_cast<int*>(argument) = input_;
            return 0;
        case VIDIOC_S_INPUT:
            if (!buffers_.empty())
                return fail(EBUSY);
            input_ = *static_cast<int*>(argument);
            return 0;
        case VIDIOC_ENUM_FMT:
        {
            auto* format = static_cast<v4l2_fmtdesc*>(argument);
            if (format->index >= formats.size())
                return fail(EINVAL);
            format->pixelformat = formats[format->index];
            return 0;
        }
        case VIDIOC_SUBSCRIBE_EVENT:
            subscribed_ = static_cast<v4l2_event_subscription*>(argument)->type == V4L2_EVENT_SOURCE_CHANGE;
            return subscribed_ ? 0 : fail(EINVAL);
        case VIDIOC_UNSUBSCRIBE_EVENT:
            subscribed_ = false;
            events_.clear();
            return 0;
        case VIDIOC_DQEVENT:
        {
            if (events_.empty())
                return fail(ENOENT);
            auto* event = static_cast<v4l2_event*>(argument);
            std::memset(event, 0, sizeof *event);
            event->type = events_.front();
            event->u.src_change.changes = V4L2_EVENT_SRC_CH_RESOLUTION;
            events_.pop_front();
            return 0;
        }
        case VIDIOC_QUERY_DV_TIMINGS:
            if (signal_ < 0)
                return fail(ENOLINK);
            *static_cast<v4l2_dv_timings*>(argument) = timings[signal_];
            return 0;
        case VIDIOC_ENUM_DV_TIMINGS:
        {
            auto* entry = static_cast<v4l2_enum_dv_timings*>(argument);
            if (entry->index >= timings.size())
                return fail(EINVAL);
            entry->timings = timings[entry->index];
            return 0;
        }
        case VIDIOC_G_DV_TIMINGS:
            *static_cast<v4l2_dv_timings*>(argument) = set_;
            return 0;
        case VIDIOC_S_DV_TIMINGS:
            if (!buffers_.empty())
                return fail(EBUSY);
            set_ = *static_cast<v4l2_dv_timings*>(argument);
            return 0;
        case VIDIOC_S_FMT:
        {
            if (!buffers_.empty())
                return fail(EBUSY);
            auto& pix = static_cast<v4l2_format*>(argument)->fmt.pix;
            if (std::find(formats.begin(), formats.end(), pix.pixelformat) == formats.end())
                pix.pixelformat = formats.front();
            pix.width = set_.bt.width;
            pix.height = set_.bt.height;
            const unsigned bytes = pix.pixelformat == V4L2_PIX_FMT_BGR24 ? 3 : 2;
            pix.bytesperline = pix.width * bytes + 8; // rows with padding
            pix.sizeimage = pix.bytesperline * pix.height;
            format_ = pix;
            return 0;
        }
        case VIDIOC_REQBUFS:
        {
            auto* request = static_cast<v4l2_requestbuffers*>(argument);
            if (streaming_)
                return fail(EBUSY);
            buffers_.assign(request->count, std::vector<unsigned char>(format_.sizeimage));
            queued_.clear();
            return 0;
        }
        case VIDIOC_QUERYBUF:
        {
            auto* buffer = static_cast<v4l2_buffer*>(argument);
            if (buffer->index >= buffers_.size())
                return fail(EINVAL);
            buffer->length = static_cast<unsigned>(buffers_[buffer->index].size());
            buffer->m.offset = static_cast<unsigned>(buffer->index * kBufferSpacing);
            return 0;
        }
        case VIDIOC_QBUF:
        {
            auto* buffer = static_cast<v4l2_buffer*>(argument);
            if (buffer->index >= buffers_.size())
                return fail(EINVAL);
            queued_.push_back(buffer->index);
            return 0;
        }
        case VIDIOC_DQBUF:
        {
            if (!streaming_ || queued_.empty() || !frameDue())
                return fail(EAGAIN);
            auto* buffer = static_cast<v4l2_buffer*>(argument);
            buffer->index = queued_.front();
            queued_.pop_front();
            std::vector<unsigned char>& bytes = buffers_[buffer->index];
            std::fill(bytes.begin(), bytes.end(), static_cast<unsigned char>(frame_++ % 200 + 16));
            // YUYV frames: Y, U 0x40, Y, V 0xC0.
            if (format_.pixelformat == V4L2_PIX_FMT_YUYV)
                for (std::size_t i = 1; i + 2 < bytes.size(); i += 4)
                {
                    bytes[i] = 0x40;
                    bytes[i + 2] = 0xC0;
                }
            buffer->bytesused = format_.sizeimage;
            lastFrame_ = std::chrono::steady_clock::now();
            return 0;
        }
        case VIDIOC_STREAMON:
            if (buffers_.empty())
                return fail(EINVAL);
            streaming_ = true;
            return 0;
        case VIDIOC_STREAMOFF:
            streaming_ = false;
            queued_.clear();
            return 0;
        default:
            return fail(ENOTTY);
        }
    }

    // Under mutex_: a frame comes every 5 ms while a signal in the set timings does.
    bool frameDue() const
    {
        return signal_ >= 0 && sameTimings(timings[signal_], set_) &&
               std::chrono::steady_clock::now() - lastFrame_ >= 5ms;
    }

    int poll(pollfd* fds, unsigned long count, int timeout)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
        for (;;)
        {
            int ready = 0;
            for (unsigned long i = 0; i < count; ++i)
            {
                fds[i].revents = 0;
                if (fds[i].fd == kFd)
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    if (!events_.empty())
                        fds[i].revents |= POLLPRI;
                    if (streaming_ && !queued_.empty() && frameDue())
                        fds[i].revents |= POLLIN;
                    if (!streaming_ || queued_.empty())
                        fds[i].revents |= POLLERR;
                }
                else
                {
                    ::poll(&fds[i], 1, 0);
                }
                ready += fds[i].revents != 0;
            }
            if (ready > 0 || std::chrono::steady_clock::now() >= until)
                return ready;
            std::this_thread::sleep_for(1ms);
        }
    }

    std::mutex mutex_;
    int input_ = 0;
    int signal_ = 0;
    bool subscribed_ = false;
    std::deque<std::uint32_t> events_;
    v4l2_dv_timings set_ = timingsOf(64, 48, false, 60);
    v4l2_pix_format format_{};
    std::vector<std::vector<unsigned char>> buffers_;
    std::deque<unsigned> queued_;
    bool streaming_ = false;
    int frame_ = 0;
    std::chrono::steady_clock::time_point lastFrame_{};
    std::map<unsigned long, int> counts_;
};

class V4L2CardTest : public PlayersTest
{
protected:
    void SetUp() override
    {
        PlayersTest::SetUp();
        dev_ = File("dev");
        std::filesystem::create_directories(dev_);
        std::ofstream(dev_ + "/video0") << "";
    }
    void TearDown() override
    {
        cards_.reset();
        PlayersTest::TearDown();
    }
    DeckLinkCamera* List()
    {
        cards_ = std::make_unique<DeckLinkCameraEnumerator>(
            std::make_shared<V4L2CardBackend>(dev_, receiver_.Calls(dev_ + "/video0")));
        if (!cards_->Initialize())
            return nullptr;
        return static_cast<DeckLinkCamera*>(cards_->FindByName(L"Fake Receiver 00"));
    }
    // The next new frame taken into use (its size, type, first byte), within a few seconds.
    struct Frame
    {
        int width = 0, height = 0;
        ZelBitmapType type = ZBT_None;
        unsigned char first = 0, last = 0;
        unsigned char head[4] = {};
    };
    static bool Take(DeckLinkCamera& camera, Frame& frame, std::chrono::milliseconds within = 3000ms)
    {
        return TakeCardFrame(
            camera,
            [&frame](const ZelBitmap& bitmap)
            {
                const unsigned char* bytes = bitmap.GetDataPtr();
                frame = {bitmap.GetWidth(),
                         bitmap.GetHeight(),
                         bitmap.GetType(),
                         bytes[0],
                         bytes[bitmap.GetRowBytes() * bitmap.GetHeight() - 1],
                         {}};
                std::memcpy(frame.head, bytes, 4);
            },
            within);
    }

    std::string dev_;
    FakeReceiver receiver_;
    std::unique_ptr<DeckLinkCameraEnumerator> cards_;
};

TEST_F(V4L2CardTest, AReceiverIsACardWithItsTimingsAsModesAndItsDigitalInputsAsConnections)
{
    DeckLinkCamera* camera = List();
    ASSERT_NE(camera, nullptr) << "listed as its model, number 00";
    EXPECT_EQ(camera->GetDeviceId(), dev_ + "/video0");
    EXPECT_EQ(camera->GetAvailableConnections(), CaptureCard::HDMI | CaptureCard::SDI)
        << "the composite input has no timings";
    EXPECT_TRUE(camera->DetectsInputFormat());
    const auto& formats = camera->GetFormats();
    ASSERT_EQ(formats.size(), 3u);
    EXPECT_EQ(formats[0].name, L"64x48p60");
    EXPECT_DOUBLE_EQ(formats[0].frameDuration, 1.0 / 60);
    EXPECT_EQ(formats[1].name, L"96x72p50");
    EXPECT_EQ(formats[2].name, L"64x48i60");
    EXPECT_EQ(formats[2].fieldKind, 1);
    // UYVY as it comes, BGR24 converted: (1, 2) takes 4:2:2.
    EXPECT_EQ(formats[0].colourSupport, DeckLinkCamera::CSS_YUV);
    EXPECT_EQ(camera->GetConnection(), static_cast<unsigned>(CaptureCard::HDMI));
    EXPECT_EQ(camera->GetInputType(), L"HDMI In");
}

TEST_F(V4L2CardTest, CaptureRunsInTheModeItsTimingsSetAndStopsWithTheBuffersFreed)
{
    DeckLinkCamera* camera = List();
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(camera->Start(true));
    EXPECT_TRUE(receiver_.Streaming());
    Frame frame;
    ASSERT_TRUE(Take(*camera, frame));
    EXPECT_EQ(frame.width, 64);
    EXPECT_EQ(frame.height, 48);
    EXPECT_EQ(frame.type, ZBT_UYVY);
    EXPECT_EQ(frame.first, frame.last) << "the whole padded frame was handed over";
    Frame next;
    ASSERT_TRUE(Take(*camera, next));
    EXPECT_NE(next.first, frame.first) << "a newer frame";
    EXPECT_EQ(receiver_.Buffers(), 4u);
    camera->Stop();
    EXPECT_FALSE(receiver_.Streaming());
    EXPECT_EQ(receiver_.Buffers(), 0u);

    // A mode chosen from the menu: the receiver is set to its timings.
    camera->SetMode(camera->GetFormats()[1].mode);
    receiver_.SetSignal(1);
    ASSERT_TRUE(camera->Start(true));
    ASSERT_TRUE(Take(*camera, frame));
    EXPECT_EQ(frame.width, 96);
    camera->Stop();
}

TEST_F(V4L2CardTest, ALostSignalIsLoggedAndItsReturnRestartsTheStreams)
{
    DeckLinkCamera* camera = List();
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(camera->Start(true));
    Frame frame;
    ASSERT_TRUE(Take(*camera, frame));
    const int streamOns = receiver_.Count(VIDIOC_STREAMON);
    receiver_.SetSignal(-1);
    for (int i = 0; i < 100 && !trace_->Contains(L"no signal"); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(trace_->Contains(L"Capture card " + Wide(dev_) + L"/video0: no signal"));
    Take(*camera, frame, 30ms);
    EXPECT_FALSE(Take(*camera, frame, 150ms));
    receiver_.SetSignal(0);
    ASSERT_TRUE(Take(*camera, frame));
    EXPECT_TRUE(trace_->Contains(L"signal back in 64x48p60"));
    EXPECT_GT(receiver_.Count(VIDIOC_STREAMON), streamOns);
    camera->Stop();
}

TEST_F(V4L2CardTest, ASignalInAnotherModeIsFollowedAndAnotherConnectionTakesOver)
{
    DeckLinkCamera* camera = List();
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(camera->Start(true));
    Frame frame;
    ASSERT_TRUE(Take(*camera, frame));
    receiver_.SetSignal(1);
    bool followed = false;
    for (int i = 0; i < 50 && !followed; ++i)
        followed = Take(*camera, frame, 100ms) && frame.width == 96;
    EXPECT_TRUE(followed) << "the camera did not follow the 96x72 signal";
    EXPECT_EQ(camera->GetMode(), camera->GetFormats()[1].mode);

    // SDI while capturing: the receiver switches input and capture goes on.
    camera->SetConnection(CaptureCard::SDI);
    EXPECT_EQ(receiver_.Input(), 2);
    EXPECT_EQ(camera->GetConnection(), static_cast<unsigned>(CaptureCard::SDI));
    EXPECT_TRUE(receiver_.Streaming());
    ASSERT_TRUE(Take(*camera, frame));
    EXPECT_EQ(frame.width, 96);
    camera->Stop();
}

TEST_F(V4L2CardTest, YUYVFramesArriveAs422AndTwentyFourBitOnesAsOpaqueBGRA)
{
    receiver_.formats = {V4L2_PIX_FMT_YUYV};
    DeckLinkCamera* camera = List();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetFormats()[0].colourSupport, DeckLinkCamera::CSS_YUV);
    ASSERT_TRUE(camera->Start(true));
    Frame frame;
    ASSERT_TRUE(Take(*camera, frame));
    EXPECT_EQ(frame.type, ZBT_UYVY);
    EXPECT_EQ(frame.head[0], 0x40);
    EXPECT_EQ(frame.head[2], 0xC0);
    EXPECT_EQ(frame.head[1], frame.head[3]);
    EXPECT_NE(frame.head[1], 0x40);
    camera->Stop();

    cards_.reset();
    receiver_.formats = {V4L2_PIX_FMT_BGR24};
    camera = List();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetFormats()[0].colourSupport, DeckLinkCamera::CSS_RGB);
    ASSERT_TRUE(camera->Start(true));
    ASSERT_TRUE(Take(*camera, frame));
    EXPECT_EQ(frame.type, ZBT_ARGB);
    EXPECT_EQ(frame.last, 255) << "alpha of the last pixel";
    camera->Stop();
}
} // namespace
