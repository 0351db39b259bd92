/*
 * Lists capture devices and runs sessions that push BGRA frames into a CaptureRing, from either a
 * generated pattern or FFmpeg's video4linux2 input. CreateDefault picks the backend from the
 * environment, Open makes an idle session, and Start launches the thread that writes to the ring.
 * Stop joins that thread, and both session destructors call it. The sessions keep a reference to
 * the ring, so the ring must outlive them.
 */
#include "Services/VisualSources/Cameras/CaptureBackend.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "Services/VisualSources/Cameras/CaptureRing.h"
#include "Services/VisualSources/Cameras/V4L2CameraEnumerator.h"

std::string CaptureBackend::LimitId(const std::string& id)
{
    if (id.size() <= kMaxIdBytes)
        return id;
    // The byte at end is the first one dropped. If a two-byte character occupies bytes 126 and
    // 127, id[127] is a continuation byte, end backs up to 126, and the whole character goes,
    // leaving 126 bytes.
    std::size_t end = kMaxIdBytes;
    // Never cut inside a UTF-8 sequence: back up over continuation bytes.
    while (end > 0 && (static_cast<unsigned char>(id[end]) & 0xC0) == 0x80)
        --end;
    return id.substr(0, end);
}

// An unset and an empty variable both select the fallback. Empty items are dropped but spaces are
// kept: "a,, b" gives "a" and " b". A value of just "," gives an empty list, not the fallback.
std::vector<std::string> CaptureBackend::NamesFrom(const char* variable, const std::string& fallback)
{
    const char* listed = std::getenv(variable);
    const std::string text = listed && *listed ? listed : fallback;
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= text.size())
    {
        // With no comma left, find returns npos and min turns it into the text's length, so the
        // last name is taken like the others. Start then becomes length + 1 and ends the loop.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        if (comma > start)
            names.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return names;
}

std::unique_ptr<CaptureBackend> CaptureBackend::CreateDefault()
{
    const char* backend = std::getenv("MRV_CAMERA_BACKEND");
    if (backend && std::string(backend) == "pattern")
        return std::make_unique<PatternCaptureBackend>(
            NamesFrom("MRV_CAMERA_PATTERN_DEVICES", "Test Pattern"));
    return std::make_unique<V4L2CaptureBackend>();
}

// --- the in-process test pattern ---

namespace
{
class PatternSession : public CaptureSession
{
public:
    PatternSession(CaptureRing& ring, int width, int height) : ring_(ring), width_(width), height_(height) {}
    ~PatternSession() override { Stop(); }

    bool Start(std::string&) override
    {
        // The thread stays joinable until Stop joins it, so a second Start changes nothing;
        // assigning over a joinable std::thread would terminate the program.
        if (thread_.joinable())
            return true;
        // An earlier Stop leaves the flag true, which would end the new thread after one frame. No
        // lock is needed because no thread is running here.
        stop_ = false;
        thread_ = std::thread([this] { run(); });
        return true;
    }
    void Stop() override
    {
        {
            // Changing the flag under the mutex keeps the notification from falling between the
            // thread's check of the flag and its wait. The lock is dropped before the join, since
            // the thread needs the mutex to wake up.
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }
    bool IsRunning() const override { return thread_.joinable(); }

private:
    void run()
    {
        std::vector<unsigned> pixels(static_cast<std::size_t>(width_) * height_);
        // Numbering starts at 0 on each Start, so a restarted session replays the pattern from the
        // beginning.
        for (int frame = 0;; ++frame)
        {
            for (int y = 0; y < height_; ++y)
                for (int x = 0; x < width_; ++x)
                    pixels[static_cast<std::size_t>(y) * width_ + x] =
                        PatternCaptureBackend::PatternPixel(x, y, frame, width_, height_);
            ring_.Write(reinterpret_cast<const unsigned char*>(pixels.data()), width_, height_, width_ * 4);
            // The lock is taken after drawing and writing, so Stop can set the flag while a frame
            // is being made. The wait returns true as soon as stop_ is set, and false after 33 ms,
            // which leads to the next frame. Drawing time adds to the interval.
            std::unique_lock<std::mutex> lock(mutex_);
            if (wake_.wait_for(lock, std::chrono::milliseconds(33), [this] { return stop_; }))
                return;
        }
    }

    CaptureRing& ring_;
    int width_;
    int height_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};
} // namespace

// Sizes below 16 are raised to 16, which keeps the pattern's divisions and remainders away from
// zero.
PatternCaptureBackend::PatternCaptureBackend(std::vector<std::string> names, int width, int height)
    : names_(std::move(names)), width_(std::max(width, 16)), height_(std::max(height, 16))
{
}

std::vector<CaptureDeviceInfo> PatternCaptureBackend::ListDevices()
{
    std::vector<CaptureDeviceInfo> devices;
    // The index keeps devices of equal name apart: two called "Cam" become "pattern:0:Cam" and
    // "pattern:1:Cam".
    for (std::size_t i = 0; i < names_.size(); ++i)
        devices.push_back({names_[i], LimitId("pattern:" + std::to_string(i) + ":" + names_[i])});
    return devices;
}

std::string PatternCaptureBackend::DefaultDevice()
{
    return names_.empty() ? std::string() : ListDevices().front().id;
}

std::unique_ptr<CaptureSession> PatternCaptureBackend::Open(const std::string& id, CaptureRing& ring)
{
    // The wanted identifier is cut the same way as the listed ones, so an overlong one still
    // matches. An unknown identifier, or an empty one with no devices, gives null.
    const std::string wanted = id.empty() ? DefaultDevice() : LimitId(id);
    for (const CaptureDeviceInfo& device : ListDevices())
        if (device.id == wanted)
            return std::make_unique<PatternSession>(ring, width_, height_);
    return nullptr;
}

unsigned PatternCaptureBackend::PatternPixel(int x, int y, int frame, int width, int height)
{
    // Eight bars: white, yellow, cyan, green, magenta, red, blue, black (packed 0xAARRGGBB).
    static const unsigned bars[8] = {0xFFFFFFFFu, 0xFFFFFF00u, 0xFF00FFFFu, 0xFF00FF00u,
                                     0xFFFF00FFu, 0xFFFF0000u, 0xFF0000FFu, 0xFF000000u};
    // At 320x240 the square's side is 40 and its travel 200, so it moves 4 pixels a frame and
    // jumps back to the corner after 50 frames. The lower limits keep the square visible and the
    // remainder's divisor positive when the picture is narrower than the square.
    const int side = std::max(4, height / 6);
    const int travel = std::max(1, std::min(width, height) - side);
    const int corner = (frame * 4) % travel;
    if (x >= corner && x < corner + side && y >= corner && y < corner + side)
        return 0xFFFFFFFFu;
    // The second remainder brings negative sums into range as well. At width 320 and frame 10, x =
    // 0 shifts to 40 and 40 * 8 / 320 = 1, the yellow bar, so the bars drift to the left.
    const int shifted = ((x + frame * 4) % width + width) % width;
    return bars[std::min(7, shifted * 8 / width)];
}

// --- the system's capture devices, through FFmpeg's video4linux2 input ---

namespace
{
std::string avError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Reads one V4L2 node through FFmpeg on its own thread. Start opens the input and the decoder on
// the calling thread, so errors can be reported directly, and launches the thread last. From then
// until Stop's join the FFmpeg objects belong to that thread.
class V4L2Session : public CaptureSession
{
public:
    V4L2Session(std::string device, CaptureRing& ring) : device_(std::move(device)), ring_(ring) {}
    ~V4L2Session() override { Stop(); }

    bool Start(std::string& error) override
    {
        if (thread_.joinable())
            return true;
        static std::once_flag registered;
        std::call_once(registered, [] { avdevice_register_all(); });
        const AVInputFormat* input = av_find_input_format("video4linux2");
        if (!input)
        {
            error = "this FFmpeg has no video4linux2 input";
            return false;
        }
        // This must be cleared before opening: after an earlier Stop it is still true, and the
        // interrupt callback would ask FFmpeg to abandon the open.
        stop_ = false;
        // The context is allocated by hand so that the interrupt callback is in place before the
        // open, which can itself block.
        format_ = avformat_alloc_context();
        if (!format_)
        {
            error = "out of memory";
            return false;
        }
        // FFmpeg polls this during blocking operations and gives up on a nonzero answer. It runs
        // on whichever thread is inside FFmpeg while Stop sets the flag from another, hence the
        // atomic.
        format_->interrupt_callback.callback = [](void* self) -> int
        { return static_cast<V4L2Session*>(self)->stop_.load() ? 1 : 0; };
        format_->interrupt_callback.opaque = this;
        int result = avformat_open_input(&format_, device_.c_str(), input, nullptr);
        if (result < 0)
        {
            error = device_ + ": " + avError(result);
            format_ = nullptr; // freed by the failed open
            return false;
        }
        // From here on the input is open, so failures go through fail, which closes whatever has
        // been built so far.
        if ((result = avformat_find_stream_info(format_, nullptr)) < 0)
            return fail(error, "no stream information: " + avError(result));
        const AVCodec* codec = nullptr;
        stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (stream_ < 0 || !codec)
            return fail(error, "no video stream that can be decoded");
        decoder_ = avcodec_alloc_context3(codec);
        if (!decoder_ || avcodec_parameters_to_context(decoder_, format_->streams[stream_]->codecpar) < 0 ||
            avcodec_open2(decoder_, codec, nullptr) < 0)
            return fail(error, "the decoder did not open");
        thread_ = std::thread([this] { run(); });
        return true;
    }

    void Stop() override
    {
        stop_ = true;
        // The join comes before closeAll because run uses the format, decoder and scaler without a
        // lock.
        if (thread_.joinable())
            thread_.join();
        closeAll();
    }
    bool IsRunning() const override { return thread_.joinable(); }

private:
    bool fail(std::string& error, const std::string& text)
    {
        error = device_ + ": " + text;
        closeAll();
        return false;
    }
    // Works on a partly built session and can be repeated: the FFmpeg calls null the decoder and
    // format pointers, and freeing a null scaler does nothing.
    void closeAll()
    {
        avcodec_free_context(&decoder_);
        if (format_)
            avformat_close_input(&format_);
        sws_freeContext(scaler_);
        // sws_freeContext leaves the pointer as it was. Without this line the next Start would
        // hand a freed context to sws_getCachedContext.
        scaler_ = nullptr;
    }
    void run()
    {
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        std::vector<unsigned char> bgra;
        while (packet && frame && !stop_)
        {
            if (av_read_frame(format_, packet) < 0)
                break;
            // One packet can yield zero, one or several frames, so the decoder is drained until it
            // reports that it has no more. Packets of other streams are just released.
            if (packet->stream_index == stream_ && avcodec_send_packet(decoder_, packet) >= 0)
                while (avcodec_receive_frame(decoder_, frame) >= 0)
                {
                    // The context is reused while size and pixel format stay the same and rebuilt
                    // when they change, so a switch in mid-stream is followed. Width and height
                    // are passed through; the conversion is of pixel format alone.
                    scaler_ = sws_getCachedContext(scaler_, frame->width, frame->height,
                                                   static_cast<AVPixelFormat>(frame->format), frame->width,
                                                   frame->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr,
                                                   nullptr, nullptr);
                    if (scaler_)
                    {
                        // BGRA takes four bytes a pixel with no row padding: a 640x480 frame has
                        // rows of 2560 bytes and needs 1228800 in all.
                        const int rowBytes = frame->width * 4;
                        bgra.resize(static_cast<std::size_t>(rowBytes) * frame->height);
                        uint8_t* planes[4] = {bgra.data(), nullptr, nullptr, nullptr};
                        int strides[4] = {rowBytes, 0, 0, 0};
                        sws_scale(scaler_, frame->data, frame->linesize, 0, frame->height, planes, strides);
                        ring_.Write(bgra.data(), frame->width, frame->height, rowBytes);
                    }
                    av_frame_unref(frame);
                }
            // av_read_frame hands over a reference with each packet, which must be dropped before
            // the next read or its buffer leaks.
            av_packet_unref(packet);
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
    }

    std::string device_;
    CaptureRing& ring_;
    std::atomic<bool> stop_{false};
    AVFormatContext* format_ = nullptr;
    AVCodecContext* decoder_ = nullptr;
    SwsContext* scaler_ = nullptr;
    int stream_ = -1;
    std::thread thread_;
};
} // namespace

V4L2CaptureBackend::V4L2CaptureBackend(std::string deviceFolder) : folder_(std::move(deviceFolder)) {}

std::vector<CaptureDeviceInfo> V4L2CaptureBackend::ListDevices()
{
    return V4L2CameraEnumerator::ListNodes(folder_, &V4L2CameraEnumerator::QueryDevice);
}

// With no device listed the answer is still a node path, "/dev/video0" for the default folder, so
// a missing device surfaces as an error from Start.
std::string V4L2CaptureBackend::DefaultDevice()
{
    const std::vector<CaptureDeviceInfo> devices = ListDevices();
    return devices.empty() ? folder_ + "/video0" : devices.front().id;
}

// The device is not opened here, so a wrong identifier still yields a session and fails in Start.
// An empty identifier is resolved now, and the session keeps that node across restarts.
std::unique_ptr<CaptureSession> V4L2CaptureBackend::Open(const std::string& id, CaptureRing& ring)
{
    return std::make_unique<V4L2Session>(id.empty() ? DefaultDevice() : LimitId(id), ring);
}
