/*
 * Runs the capture card code against a V4L2 driver simulated in the process, so modes, inputs,
 * signal changes, pixel formats and field order can be checked without hardware. The fixture lists
 * cards through a backend whose system calls are the simulated receiver's lambdas; a test then
 * starts the camera it gets and takes frames. Meanwhile it changes the incoming signal through
 * setters that share one mutex with the ioctls. Frame numbers are written into the picture bytes,
 * which tells new frames from old and one field from the other. The receiver refuses mode changes
 * while buffers exist, so the camera must stop and free them before each switch.
 */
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
    // Interlaced timings split the two extra lines over the fields, one porch line each (1 + 1),
    // while progressive ones keep both in a single porch. The frame is height + 2 lines either
    // way, so the clock below needs one formula.
    t.bt.il_vfrontporch = interlaced ? 1 : 0;
    // The cast widens the product to 64 bits before the multiplications. 64x48 at 60 gives 80 x 50
    // x 60 = 240000. The rate counts whole frames, so the interlaced 64x48 at 30 gives 120000 and
    // is listed as i60, by its fields.
    t.bt.pixelclock = static_cast<std::uint64_t>(width + 16) * (height + 2) * rate;
    return t;
}

bool sameTimings(const v4l2_dv_timings& a, const v4l2_dv_timings& b)
{
    // Two of the receiver's timings are 64x48 and differ in interlacing and clock, so the size
    // alone would not tell them apart. Porches are not compared: timings that differ in these
    // alone count as the same.
    return a.bt.width == b.bt.width && a.bt.height == b.bt.height && a.bt.interlaced == b.bt.interlaced &&
           a.bt.pixelclock == b.bt.pixelclock;
}

// A V4L2 driver of an HDMI and SDI receiver with a composite input, in the process: it answers
// the ioctls a capture card makes (single- or multi-planar), lends its buffers as mapped memory,
// and fills a queued buffer every few milliseconds while it streams and a signal in the timings
// or the standard it is set to comes in. Frame n's bytes are all n % 200 + 16 (but the chroma
// bytes of YUYV and NV frames: U 0x40, V 0xC0); in an interlaced frame the lines of the older
// field hold n and the others n + 1, and alternate fields come one a buffer, the older first,
// with the frame's number as their sequence (or, as some drivers number them, each its own).
class FakeReceiver
{
public:
    // Far above the descriptors a test process normally has open, so poll can tell the receiver's
    // descriptor from real ones passed beside it.
    static constexpr int kFd = 1000;
    struct Port
    {
        std::string name;
        // Chooses which ioctls work on the input: those for standards when true, those for DV
        // timings when false. The other family answers ENODATA.
        bool analogue;
        v4l2_std_id standards;
    };

    // The ioctls read these public settings under mutex_, but the tests write them without it. Set
    // them before List() or after cards_.reset(), when no camera is calling in.
    std::vector<v4l2_dv_timings> timings;
    std::vector<v4l2_standard> standards;
    // An entry's position is its V4L2 input number: HDMI is 0, Composite 1 and SDI 2 where the
    // tests check Input().
    std::vector<Port> inputs = {{"HDMI 1", false, 0}, {"Composite", true, V4L2_STD_ALL}, {"SDI", false, 0}};
    // VIDIOC_ENUM_FMT lists them in this order, and the first one is also what VIDIOC_S_FMT falls
    // back to when asked for a format that is not here.
    std::vector<std::uint32_t> formats = {V4L2_PIX_FMT_UYVY, V4L2_PIX_FMT_BGR24};
    std::string card = "Fake Receiver";
    bool multiPlanar = false;
    bool alternateFields = false;  // interlaced modes are delivered a field at a time
    bool sequentialFields = false; // or with their fields one after the other, the older first
    // Alternate fields: numbered one by one rather than by their frame; one in every dropEvery
    // lost; all flagged top (a driver that gets its field flags wrong).
    bool fieldSequences = false;
    // The numbers lost are those with n % dropEvery == dropEvery - 1. For 7 these are 6, 13, 20
    // and so on, first and second fields in turn because 7 is odd; an even value would lose second
    // fields alone. 0 loses none.
    int dropEvery = 0;
    bool oneParity = false;
    bool detectsStandards = true;
    // 64 pixels of UYVY take 128 bytes, so 8 gives rows of 136. With BGR24, -6 gives rows of 186
    // bytes where the pixels need 192.
    int rowPadding = 8; // bytes past a row's pixels; below 0, rows too short for them

    // Filled here: as default member initialisers, GCC 12 fills the packed timings wrongly.
    FakeReceiver()
    {
        timings = {timingsOf(64, 48, false, 60), timingsOf(96, 72, false, 50), timingsOf(64, 48, true, 30)};
        standards = {standardOf(V4L2_STD_NTSC_M, "NTSC", 1001, 30000, 525),
                     standardOf(V4L2_STD_PAL, "PAL", 1, 25, 625)};
    }

    // The period is that of a whole frame, as a fraction of a second. The struct starts zeroed and
    // strncpy writes at most size - 1 characters, so the name ends in a null byte whatever its
    // length.
    static v4l2_standard standardOf(v4l2_std_id id, const char* name, unsigned numerator,
                                    unsigned denominator, unsigned lines)
    {
        v4l2_standard standard{};
        standard.id = id;
        std::strncpy(reinterpret_cast<char*>(standard.name), name, sizeof standard.name - 1);
        standard.frameperiod = {numerator, denominator};
        standard.framelines = lines;
        return standard;
    }

    // The lambdas hold this, so the receiver must stay at its address and outlive the cards made
    // with them. Opening a path other than node gives -1, and an ioctl on another descriptor fails
    // with EBADF.
    V4L2CaptureCard::Calls Calls(const std::string& node)
    {
        V4L2CaptureCard::Calls calls;
        calls.open = [node](const char* path, int) { return path == node ? kFd : -1; };
        calls.close = [](int) { return 0; };
        calls.ioctl = [this](int fd, unsigned long request, void* argument)
        { return fd == kFd ? ioctl(request, argument) : (errno = EBADF, -1); };
        calls.mmap = [this](std::size_t length, int, std::size_t offset) -> void*
        {
            // Undoes the offset VIDIOC_QUERYBUF gave: 3 << 24 is slot 3 of planes_. A slot past
            // the end, or a length greater than the plane, gives null. The pointer leads into a
            // vector that VIDIOC_REQBUFS replaces, so it must not be used after the next such
            // call.
            std::lock_guard<std::mutex> lock(mutex_);
            const std::size_t index = offset / kBufferSpacing;
            return index < planes_.size() && length <= planes_[index].size() ? planes_[index].data()
                                                                             : nullptr;
        };
        // There is nothing to release: planes_ owns the memory and frees it at the next
        // VIDIOC_REQBUFS.
        calls.munmap = [](void*, std::size_t) { return 0; };
        calls.poll = [this](pollfd* fds, unsigned long count, int timeout)
        { return poll(fds, count, timeout); };
        return calls;
    }

    // The incoming signal: one of the timings, or none (-1).
    void SetSignal(int index)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The index is not checked here and is used later to look up timings, so it must be below
        // timings.size(). A negative one means that nothing comes in.
        signal_ = index;
        changed();
    }
    // The incoming analogue signal's standard (0: none).
    void SetStandardSignal(v4l2_std_id standard)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        signalStandard_ = standard;
        changed();
    }
    // The colour space the driver reports for the signal.
    void SetColorspace(unsigned colorspace)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        colorspace_ = colorspace;
        changed();
    }
    void SetStandard(v4l2_std_id standard)
    {
        // This is what the driver is tuned to and not what comes in, so no source change event is
        // queued, unlike in SetStandardSignal.
        std::lock_guard<std::mutex> lock(mutex_);
        standard_ = standard;
    }
    int Count(unsigned long request)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A request not seen yet gets a zero entry. Failed calls count as well, and nothing resets
        // the counts, so a test that looks for new calls has to compare with an earlier count.
        return counts_[request];
    }
    int Input()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return input_;
    }
    // The driver's input, as it comes up (the first one after the machine starts).
    void SetInput(int input)
    {
        // Goes past the buffer check of VIDIOC_S_INPUT. The test that uses it drops its cards
        // first, so no buffers exist at that point.
        std::lock_guard<std::mutex> lock(mutex_);
        input_ = input;
    }
    v4l2_std_id Standard()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return standard_;
    }
    bool Streaming()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return streaming_;
    }
    std::size_t Buffers()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return buffers_;
    }

private:
    // 16 MB apart, far more than the largest plane needs: PAL in BGRA is (720 x 4 + 8) x 576 =
    // 1663488 bytes. Dividing an offset by the spacing therefore gives one slot. Offsets are 32
    // bits wide, which leaves room for 256 slots, or 128 buffers.
    static constexpr std::size_t kBufferSpacing = 1 << 24;
    static constexpr unsigned kPlanes = 2; // planes_ holds two a buffer

    // Call it with mutex_ held, as the setters do. A change made before anyone subscribes leaves
    // no event behind, so it can then be found only by querying the signal.
    void changed()
    {
        if (subscribed_)
            events_.push_back(V4L2_EVENT_SOURCE_CHANGE);
    }
    // SetInput checks no range and a test can replace inputs with a shorter list, so an input_
    // outside the list counts as digital instead of reading past the end.
    bool analogue() const { return input_ >= 0 && input_ < int(inputs.size()) && inputs[input_].analogue; }
    static bool twoPlanes(std::uint32_t format)
    {
        return format == V4L2_PIX_FMT_NV12M || format == V4L2_PIX_FMT_NV16M;
    }
    static bool semiPlanar(std::uint32_t format)
    {
        return twoPlanes(format) || format == V4L2_PIX_FMT_NV12 || format == V4L2_PIX_FMT_NV16;
    }
    static bool halfChroma(std::uint32_t format)
    {
        return format == V4L2_PIX_FMT_NV12 || format == V4L2_PIX_FMT_NV12M;
    }
    unsigned bufferType() const
    {
        return multiPlanar ? V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE : V4L2_BUF_TYPE_VIDEO_CAPTURE;
    }

    // One lock covers the whole call. Input, timings, standard and format can change only with no
    // buffers, and buffers can be freed only with the stream off. The order that works is
    // STREAMOFF, REQBUFS with 0, the S_ calls, REQBUFS with a count, QUERYBUF and mmap, QBUF,
    // STREAMON. Failures return -1 and set errno, as the system call does.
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
            const unsigned kind = multiPlanar ? V4L2_CAP_VIDEO_CAPTURE_MPLANE : V4L2_CAP_VIDEO_CAPTURE;
            // V4L2_CAP_DEVICE_CAPS says that device_caps is filled in too. That field describes
            // the node opened, the other one the whole device; here both name the same capture
            // kind.
            caps->capabilities = kind | V4L2_CAP_STREAMING | V4L2_CAP_DEVICE_CAPS;
            caps->device_caps = kind | V4L2_CAP_STREAMING;
            return 0;
        }
        case VIDIOC_ENUMINPUT:
        {
            auto* input = static_cast<v4l2_input*>(argument);
            if (input->index >= inputs.size())
                return fail(EINVAL);
            const Port& given = inputs[input->index];
            std::strncpy(reinterpret_cast<char*>(input->name), given.name.c_str(), sizeof input->name - 1);
            input->type = V4L2_INPUT_TYPE_CAMERA;
            // From this flag a caller learns whether to ask the input for standards or for
            // timings.
            input->capabilities = given.analogue ? V4L2_IN_CAP_STD : V4L2_IN_CAP_DV_TIMINGS;
            input->std = given.standards;
            return 0;
        }
        case VIDIOC_G_INPUT:
            *static_cast<int*>(argument) = input_;
            return 0;
        case VIDIOC_S_INPUT:
            // Buffers block the switch even when the stream is off. A card that did not free them
            // would stay on the old input, which the tests would see through Input().
            if (buffers_ != 0)
                return fail(EBUSY);
            if (*static_cast<int*>(argument) < 0 || *static_cast<int*>(argument) >= int(inputs.size()))
                return fail(EINVAL);
            input_ = *static_cast<int*>(argument);
            return 0;
        case VIDIOC_ENUM_FMT:
        {
            auto* format = static_cast<v4l2_fmtdesc*>(argument);
            if (format->type != bufferType() || format->index >= formats.size())
                return fail(EINVAL);
            format->pixelformat = formats[format->index];
            return 0;
        }
        case VIDIOC_SUBSCRIBE_EVENT:
            subscribed_ = static_cast<v4l2_event_subscription*>(argument)->type == V4L2_EVENT_SOURCE_CHANGE;
            return subscribed_ ? 0 : fail(EINVAL);
        case VIDIOC_UNSUBSCRIBE_EVENT:
            subscribed_ = false;
            // Events not fetched yet go with the subscription, so the next subscriber starts with
            // an empty queue.
            events_.clear();
            return 0;
        case VIDIOC_DQEVENT:
        {
            // ENOENT ends a loop that fetches events until none are left.
            if (events_.empty())
                return fail(ENOENT);
            auto* event = static_cast<v4l2_event*>(argument);
            std::memset(event, 0, sizeof *event);
            event->type = events_.front();
            // The same flag is given for a change of timings, standard or colour space, so the
            // caller has to query the driver to learn what changed.
            event->u.src_change.changes = V4L2_EVENT_SRC_CH_RESOLUTION;
            events_.pop_front();
            return 0;
        }
        case VIDIOC_QUERY_DV_TIMINGS:
            if (analogue())
                return fail(ENODATA);
            // ENOLINK means that the input takes timings but nothing comes in, whereas ENODATA
            // above means that the input has no timings at all.
            if (signal_ < 0)
                return fail(ENOLINK);
            *static_cast<v4l2_dv_timings*>(argument) = timings[signal_];
            return 0;
        case VIDIOC_ENUM_DV_TIMINGS:
        {
            auto* entry = static_cast<v4l2_enum_dv_timings*>(argument);
            if (analogue())
                return fail(ENODATA);
            if (entry->index >= timings.size())
                return fail(EINVAL);
            entry->timings = timings[entry->index];
            return 0;
        }
        case VIDIOC_G_DV_TIMINGS:
            if (analogue())
                return fail(ENODATA);
            *static_cast<v4l2_dv_timings*>(argument) = set_;
            return 0;
        case VIDIOC_S_DV_TIMINGS:
            if (analogue())
                return fail(ENODATA);
            if (buffers_ != 0)
                return fail(EBUSY);
            // Timings that differ from the signal are accepted too. The mismatch shows as frames
            // that do not come, because frameDue compares set_ with the signal.
            set_ = *static_cast<v4l2_dv_timings*>(argument);
            return 0;
        case VIDIOC_ENUMSTD:
        {
            auto* standard = static_cast<v4l2_standard*>(argument);
            if (!analogue())
                return fail(ENODATA);
            // Saved before the copy below, since the entries of standards carry index 0 and would
            // overwrite the index the caller asked for.
            const unsigned index = standard->index;
            if (index >= standards.size())
                return fail(EINVAL);
            *standard = standards[index];
            standard->index = index;
            return 0;
        }
        case VIDIOC_G_STD:
            if (!analogue())
                return fail(ENODATA);
            *static_cast<v4l2_std_id*>(argument) = standard_;
            return 0;
        case VIDIOC_S_STD:
            if (!analogue())
                return fail(ENODATA);
            if (buffers_ != 0)
                return fail(EBUSY);
            standard_ = *static_cast<v4l2_std_id*>(argument);
            return 0;
        case VIDIOC_QUERYSTD:
            if (!analogue())
                return fail(ENODATA);
            // ENOTTY is what a driver without this ioctl answers. It lets the card find out that
            // standards cannot be detected on this driver.
            if (!detectsStandards)
                return fail(ENOTTY);
            *static_cast<v4l2_std_id*>(argument) = signalStandard_;
            return 0;
        case VIDIOC_G_FMT:
        {
            auto* format = static_cast<v4l2_format*>(argument);
            if (format->type != bufferType())
                return fail(EINVAL);
            *format = format_;
            format->fmt.pix.colorspace = colorspace_;
            if (multiPlanar)
                format->fmt.pix_mp.colorspace = colorspace_;
            return 0;
        }
        case VIDIOC_S_FMT:
        {
            auto* format = static_cast<v4l2_format*>(argument);
            if (buffers_ != 0)
                return fail(EBUSY);
            if (format->type != bufferType())
                return fail(EINVAL);
            std::uint32_t pixel = multiPlanar ? format->fmt.pix_mp.pixelformat : format->fmt.pix.pixelformat;
            // A format that is not offered is replaced by the first one rather than refused, which
            // is how V4L2 negotiates. The caller has to read back what it was given.
            if (std::find(formats.begin(), formats.end(), pixel) == formats.end())
                pixel = formats.front();
            // The caller's size is ignored: it follows from the timings, or from the standard on
            // an analogue input. VIDIOC_S_DV_TIMINGS or VIDIOC_S_STD therefore has to come before
            // VIDIOC_S_FMT, or the format keeps the size of the previous mode.
            unsigned width = set_.bt.width, height = set_.bt.height;
            bool interlaced = set_.bt.interlaced;
            if (analogue())
            {
                width = 720;
                height = (standard_ & V4L2_STD_525_60) ? 480 : 576;
                interlaced = true;
            }
            unsigned field = interlaced ? V4L2_FIELD_INTERLACED : V4L2_FIELD_NONE;
            if (interlaced && alternateFields)
            {
                field = V4L2_FIELD_ALTERNATE;
                // A buffer holds one field, so the format gives a field's height: 288 for PAL, 240
                // for NTSC and 24 for the 64x48 timings.
                height /= 2;
            }
            else if (interlaced && sequentialFields)
            {
                // SEQ_BT stores the bottom field first and SEQ_TB the top one, so in both the
                // first half of the buffer is the older field.
                field = analogue() && (standard_ & V4L2_STD_525_60) ? V4L2_FIELD_SEQ_BT : V4L2_FIELD_SEQ_TB;
            }
            const unsigned bytes = pixel == V4L2_PIX_FMT_BGR24    ? 3
                                   : pixel == V4L2_PIX_FMT_ABGR32 ? 4
                                   : semiPlanar(pixel)            ? 1
                                                                  : 2;
            // The sum is made in signed numbers so that a negative rowPadding shortens the row.
            // Semi-planar formats count one byte a pixel because their luma rows hold no chroma:
            // 64 + 8 = 72.
            const unsigned stride = static_cast<unsigned>(int(width * bytes) + rowPadding);
            const unsigned chromaRows = halfChroma(pixel) ? height / 2 : height;
            v4l2_format answer{};
            answer.type = bufferType();
            if (multiPlanar)
            {
                auto& mp = answer.fmt.pix_mp;
                mp = {};
                mp.width = width;
                mp.height = height;
                mp.pixelformat = pixel;
                mp.field = field;
                mp.colorspace = colorspace_;
                mp.num_planes = twoPlanes(pixel) ? 2 : 1;
                mp.plane_fmt[0].bytesperline = stride;
                // With one plane the chroma rows follow the luma: NV12 at 64x48 takes 72 x (48 +
                // 24) = 5184 bytes. NV12M holds the same bytes as 3456 in the first plane and 1728
                // in the second.
                mp.plane_fmt[0].sizeimage =
                    stride * (height + (semiPlanar(pixel) && !twoPlanes(pixel) ? chromaRows : 0));
                if (twoPlanes(pixel))
                {
                    mp.plane_fmt[1].bytesperline = stride;
                    mp.plane_fmt[1].sizeimage = stride * chromaRows;
                }
            }
            else
            {
                auto& pix = answer.fmt.pix;
                pix.width = width;
                pix.height = height;
                pix.pixelformat = pixel;
                pix.field = field;
                pix.colorspace = colorspace_;
                pix.bytesperline = stride;
                pix.sizeimage = stride * (height + (semiPlanar(pixel) ? chromaRows : 0));
            }
            // Kept because VIDIOC_REQBUFS sizes the buffers from it and fill lays out the picture
            // by it, so a format has to be set before buffers are asked for.
            format_ = answer;
            *format = answer;
            return 0;
        }
        case VIDIOC_REQBUFS:
        {
            auto* request = static_cast<v4l2_requestbuffers*>(argument);
            if (streaming_)
                return fail(EBUSY);
            if (request->type != bufferType())
                return fail(EINVAL);
            // The count asked for is granted as it is. A count of 0 frees the buffers and so lifts
            // the EBUSY of the calls that change the mode.
            buffers_ = request->count;
            // Slot i * 2 + p is plane p of buffer i, and with one plane a buffer the odd slots
            // stay empty. The assignment drops the old planes, so pointers from earlier mappings
            // are dead after it.
            planes_.assign(static_cast<std::size_t>(buffers_) * kPlanes, {});
            for (unsigned i = 0; i < buffers_; ++i)
                for (unsigned p = 0; p < planeCount(); ++p)
                    planes_[i * kPlanes + p].resize(planeSize(p));
            queued_.clear();
            return 0;
        }
        case VIDIOC_QUERYBUF:
        {
            auto* buffer = static_cast<v4l2_buffer*>(argument);
            if (buffer->index >= buffers_ || buffer->type != bufferType())
                return fail(EINVAL);
            if (!multiPlanar)
            {
                buffer->length = static_cast<unsigned>(planes_[buffer->index * kPlanes].size());
                // Buffer 1 gets 1 x 2 x 2^24 = 33554432, from which the mmap lambda works out slot
                // 2.
                buffer->m.offset = static_cast<unsigned>(buffer->index * kPlanes * kBufferSpacing);
                return 0;
            }
            // For multi-planar buffers, length is the size of the caller's planes array on the way
            // in and the number of planes in use on the way out.
            if (!buffer->m.planes || buffer->length < planeCount())
                return fail(EINVAL);
            buffer->length = planeCount();
            for (unsigned p = 0; p < planeCount(); ++p)
            {
                buffer->m.planes[p].length =
                    static_cast<unsigned>(planes_[buffer->index * kPlanes + p].size());
                buffer->m.planes[p].m.mem_offset =
                    static_cast<unsigned>((buffer->index * kPlanes + p) * kBufferSpacing);
            }
            return 0;
        }
        case VIDIOC_QBUF:
        {
            auto* buffer = static_cast<v4l2_buffer*>(argument);
            if (buffer->index >= buffers_ || buffer->type != bufferType() ||
                (multiPlanar && (!buffer->m.planes || buffer->length < planeCount())))
                return fail(EINVAL);
            // Buffers are taken before VIDIOC_STREAMON as well, so a card can queue its whole set
            // and then start.
            queued_.push_back(buffer->index);
            return 0;
        }
        case VIDIOC_DQBUF:
        {
            auto* buffer = static_cast<v4l2_buffer*>(argument);
            if (buffer->type != bufferType() ||
                (multiPlanar && (!buffer->m.planes || buffer->length < planeCount())))
                return fail(EINVAL);
            // EAGAIN covers a stopped stream, an empty queue and a frame that is not due yet. The
            // call does not wait; waiting is left to poll.
            if (!streaming_ || queued_.empty() || !frameDue())
                return fail(EAGAIN);
            // The frame is made here, when it is taken, and not on a thread of its own. frame_
            // therefore moves with the dequeues and not with the clock, so a slow camera misses no
            // numbers. Buffers come back in the order they were queued.
            buffer->index = queued_.front();
            queued_.pop_front();
            fill(*buffer);
            lastFrame_ = std::chrono::steady_clock::now();
            return 0;
        }
        case VIDIOC_STREAMON:
            // The buffer type has to match the planar mode, and buffers must exist, but none has
            // to be queued yet.
            if (buffers_ == 0 || *static_cast<int*>(argument) != int(bufferType()))
                return fail(EINVAL);
            streaming_ = true;
            return 0;
        case VIDIOC_STREAMOFF:
            streaming_ = false;
            // Stopping gives up the queued buffers, so a restart has to queue them again. frame_
            // keeps counting, so with alternate fields a new stream can begin on the second field
            // of a frame.
            queued_.clear();
            return 0;
        default:
            return fail(ENOTTY);
        }
    }

    std::uint32_t pixel() const
    {
        return multiPlanar ? format_.fmt.pix_mp.pixelformat : format_.fmt.pix.pixelformat;
    }
    unsigned planeCount() const { return multiPlanar ? format_.fmt.pix_mp.num_planes : 1; }
    std::size_t planeSize(unsigned p) const
    {
        return multiPlanar ? format_.fmt.pix_mp.plane_fmt[p].sizeimage : format_.fmt.pix.sizeimage;
    }

    // Under mutex_: fills the buffer with the next frame or field.
    void fill(v4l2_buffer& buffer)
    {
        const bool mp = multiPlanar;
        const unsigned stride =
            mp ? format_.fmt.pix_mp.plane_fmt[0].bytesperline : format_.fmt.pix.bytesperline;
        const unsigned height = mp ? format_.fmt.pix_mp.height : format_.fmt.pix.height;
        const unsigned field = mp ? format_.fmt.pix_mp.field : format_.fmt.pix.field;
        const std::uint32_t format = pixel();
        // The older field: the bottom one in 525-line standards.
        const bool bottomFirst = analogue() && (standard_ & V4L2_STD_525_60);
        std::vector<unsigned char>& luma = planes_[buffer.index * kPlanes];
        // A lost field still counts: the driver's numbers go on past it.
        if (field == V4L2_FIELD_ALTERNATE && dropEvery > 0 && frame_ % dropEvery == dropEvery - 1)
            ++frame_;
        // Values run from 16 to 215. As 200 is even, an even field number and its partner stay on
        // the same side of the wrap: 198 and 199 give 214 and 215, so a pair differs by 1 without
        // exception.
        unsigned char value = static_cast<unsigned char>(frame_ % 200 + 16);
        if (field == V4L2_FIELD_ALTERNATE)
        {
            // Even numbers are first fields. In NTSC number 6 is a bottom field and 7 a top one,
            // in PAL the reverse. Their sequence is 3 and 3 when counted by frame, or 6 and 7 when
            // counted by field.
            const bool second = frame_ % 2 == 1;
            buffer.field = (bottomFirst != second) && !oneParity ? V4L2_FIELD_BOTTOM : V4L2_FIELD_TOP;
            buffer.sequence = static_cast<unsigned>(fieldSequences ? frame_ : frame_ / 2);
        }
        else
        {
            buffer.field = field;
            buffer.sequence = static_cast<unsigned>(frame_);
        }
        std::fill(luma.begin(), luma.end(), value);
        // The newer field's rows get the value + 1: rows 0, 2, 4 when the bottom field is older,
        // rows 1, 3, 5 otherwise. Whole strides are written, padding included.
        if (field == V4L2_FIELD_INTERLACED)
            for (unsigned y = bottomFirst ? 0 : 1; y < height; y += 2)
                std::fill_n(luma.begin() + std::size_t(y) * stride, stride,
                            static_cast<unsigned char>(value + 1));
        // The first half of the buffer keeps n and the second half gets n + 1, whichever field the
        // format puts there.
        if (field == V4L2_FIELD_SEQ_TB || field == V4L2_FIELD_SEQ_BT)
            std::fill_n(luma.begin() + std::size_t(height / 2) * stride, std::size_t(height / 2) * stride,
                        static_cast<unsigned char>(value + 1));
        ++frame_;
        // YUYV stores Y, U, Y, V, so the chroma is in bytes 1 and 3 of each four. U and V get
        // different values so that a conversion that swaps them is noticed.
        if (format == V4L2_PIX_FMT_YUYV)
            for (std::size_t i = 1; i + 2 < luma.size(); i += 4)
            {
                luma[i] = 0x40;
                luma[i + 2] = 0xC0;
            }
        if (semiPlanar(format))
        {
            // The U and V pairs start at the second plane, or right behind the luma rows: for NV12
            // at 64x48 at byte 72 x 48 = 3456.
            unsigned char* chroma = twoPlanes(format) ? planes_[buffer.index * kPlanes + 1].data()
                                                      : luma.data() + std::size_t(stride) * height;
            const std::size_t size = twoPlanes(format) ? planes_[buffer.index * kPlanes + 1].size()
                                                       : luma.size() - std::size_t(stride) * height;
            for (std::size_t i = 0; i + 1 < size; i += 2)
            {
                chroma[i] = 0x40;
                chroma[i + 1] = 0xC0;
            }
        }
        if (mp)
            for (unsigned p = 0; p < planeCount(); ++p)
                buffer.m.planes[p].bytesused = static_cast<unsigned>(planeSize(p));
        else
            buffer.bytesused = static_cast<unsigned>(planeSize(0));
    }

    // Under mutex_: a frame comes every 5 ms while a signal in the set timings or standard does.
    bool frameDue() const
    {
        // Standards match when they share a bit: a V4L2_STD_PAL_BG signal comes in on a driver set
        // to the wider V4L2_STD_PAL, and a signal of 0 matches nothing. Timings have to agree in
        // the fields sameTimings compares.
        const bool inMode = analogue() ? (signalStandard_ & standard_) != 0
                                       : signal_ >= 0 && sameTimings(timings[signal_], set_);
        return inMode && std::chrono::steady_clock::now() - lastFrame_ >= 5ms;
    }

    // Looks at the descriptors about every millisecond until one is ready or the time is up. One
    // pass is made even with a timeout of 0, and a negative timeout also ends after that pass.
    int poll(pollfd* fds, unsigned long count, int timeout)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
        for (;;)
        {
            int ready = 0;
            for (unsigned long i = 0; i < count; ++i)
            {
                fds[i].revents = 0;
                // Other descriptors go to the system's poll without waiting, so a real descriptor
                // in the same set can still end the wait within about a millisecond.
                if (fds[i].fd == kFd)
                {
                    // Held for one look and released before the sleep below, so the setters and
                    // ioctls can run in between. Held through the wait, it would keep out the very
                    // change that is waited for.
                    std::lock_guard<std::mutex> lock(mutex_);
                    if (!events_.empty())
                        fds[i].revents |= POLLPRI;
                    if (streaming_ && !queued_.empty() && frameDue())
                        fds[i].revents |= POLLIN;
                    // As in V4L2, polling without a stream or without a queued buffer is an error
                    // and returns at once, since no frame could arrive.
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

    // Guards the fields below, which the test thread and a capturing camera both reach. It is not
    // recursive: the private helpers other than ioctl and poll expect it to be held already and
    // must not lock it.
    std::mutex mutex_;
    int input_ = 0;
    int signal_ = 0;
    v4l2_std_id standard_ = V4L2_STD_NTSC_M;
    // Shares no bit with the standard_ above, so by default the composite input delivers nothing
    // until one of the two is set.
    v4l2_std_id signalStandard_ = V4L2_STD_PAL_BG;
    // VIDIOC_G_FMT reads it at the time of the call and does not rely on what VIDIOC_S_FMT stored,
    // so a camera sees a change while its stream is still running.
    unsigned colorspace_ = V4L2_COLORSPACE_REC709;
    bool subscribed_ = false;
    std::deque<std::uint32_t> events_;
    // Equal to timings[0], which signal_ 0 selects, so a new receiver is already set to what comes
    // in.
    v4l2_dv_timings set_ = timingsOf(64, 48, false, 60);
    v4l2_format format_{};
    unsigned buffers_ = 0;
    std::vector<std::vector<unsigned char>> planes_;
    std::deque<unsigned> queued_;
    bool streaming_ = false;
    // Counts single fields when they alternate and whole frames otherwise. It runs on across
    // streams and cards, so tests compare values with each other and not with fixed numbers.
    int frame_ = 0;
    // The clock's epoch, so the first frame does not have to wait out the 5 ms.
    std::chrono::steady_clock::time_point lastFrame_{};
    std::map<unsigned long, int> counts_;
};

// Lists the simulated receiver as a camera and takes frames from it. The cards call into receiver_
// through its lambdas, so receiver_ is declared before cards_ and is destroyed after it.
class V4L2CardTest : public PlayersTest
{
protected:
    void SetUp() override
    {
        PlayersTest::SetUp();
        dev_ = File("dev");
        std::filesystem::create_directories(dev_);
        // An empty file is enough for a device node: opening it goes to the receiver's lambda,
        // which compares the path and reads nothing.
        std::ofstream(dev_ + "/video0") << "";
    }
    void TearDown() override
    {
        // The cards go first, while the receiver and what the base class set up still exist.
        cards_.reset();
        PlayersTest::TearDown();
    }
    DeckLinkCamera* List()
    {
        // Each call lists anew, as a program start would, and gives null when Initialize fails.
        // The old enumerator still lives while the new one is built, so tests reset cards_ before
        // they change the receiver. A camera from an earlier listing must not be used afterwards.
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
        // The first two pixels in 4:2:2, as U, Y, V, Y, or the first one in BGRA.
        unsigned char head[4] = {};
        unsigned char rows[2] = {}; // the first byte of the first two rows
    };
    static bool Take(DeckLinkCamera& camera, Frame& frame, std::chrono::milliseconds within = 3000ms)
    {
        return TakeCardFrame(
            camera,
            [&frame](const ZelBitmap& bitmap)
            {
                // What the tests need is copied out inside the callback, so no pointer into the
                // bitmap is kept. The last byte is found through the row length, and a bitmap of
                // one row repeats its first byte instead of reading a second row.
                const unsigned char* bytes = bitmap.GetDataPtr();
                frame = {bitmap.GetWidth(),
                         bitmap.GetHeight(),
                         bitmap.GetType(),
                         bytes[0],
                         bytes[bitmap.GetRowBytes() * bitmap.GetHeight() - 1],
                         {},
                         {bytes[0], bitmap.GetHeight() > 1 ? bytes[bitmap.GetRowBytes()] : bytes[0]}};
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
    EXPECT_EQ(camera->GetAvailableConnections(),
              CaptureCard::HDMI | CaptureCard::SDI | CaptureCard::Composite);
    EXPECT_TRUE(camera->DetectsInputFormat());
    const auto& formats = camera->GetFormats();
    ASSERT_EQ(formats.size(), 5u) << "three timings, then the composite input's two standards";
    EXPECT_EQ(formats[0].name, L"64x48p60");
    EXPECT_DOUBLE_EQ(formats[0].frameDuration, 1.0 / 60);
    EXPECT_EQ(formats[1].name, L"96x72p50");
    // Named by its 60 fields a second, although the timings hold 30 frames.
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
    // A progressive UYVY frame holds one value throughout, so a picture cut short or mixed from
    // two frames would end in another byte.
    EXPECT_EQ(frame.first, frame.last) << "the whole padded frame was handed over";
    Frame next;
    ASSERT_TRUE(Take(*camera, next));
    // Values repeat only after 200 frames, so two frames taken in a row differ.
    EXPECT_NE(next.first, frame.first) << "a newer frame";
    EXPECT_EQ(receiver_.Buffers(), 4u);
    camera->Stop();
    EXPECT_FALSE(receiver_.Streaming());
    // The receiver refuses to free buffers while it streams, so 0 here also shows that the stream
    // was stopped first.
    EXPECT_EQ(receiver_.Buffers(), 0u);

    // A mode chosen from the menu: the receiver is set to its timings.
    camera->SetMode(camera->GetFormats()[1].mode);
    // Frames come only when the timings set equal the signal, so a 96-wide frame proves that the
    // chosen mode reached the driver.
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
    // Taken before the signal goes, because the count also holds the first start. A higher count
    // later shows a real restart.
    const int streamOns = receiver_.Count(VIDIOC_STREAMON);
    receiver_.SetSignal(-1);
    for (int i = 0; i < 100 && !trace_->Contains(L"no signal"); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(trace_->Contains(L"Capture card " + Wide(dev_) + L"/video0: no signal"));
    // A frame captured before the signal went may still be waiting. This call uses it up, whether
    // there is one or not, so the next can expect nothing.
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
    // Frames of the old mode may still arrive after the change, so up to 50 tries are made. The
    // width is looked at only when Take succeeded, since frame otherwise keeps what an earlier
    // call left.
    for (int i = 0; i < 50 && !followed; ++i)
        followed = Take(*camera, frame, 100ms) && frame.width == 96;
    EXPECT_TRUE(followed) << "the camera did not follow the 96x72 signal";
    EXPECT_EQ(camera->GetMode(), camera->GetFormats()[1].mode);

    // SDI while capturing: the receiver switches input and capture goes on.
    camera->SetConnection(CaptureCard::SDI);
    // The switch is refused while buffers exist, so input 2 shows that capture was stopped and its
    // buffers freed before it. The 96x72 mode stays, because both inputs carry the timings.
    EXPECT_EQ(receiver_.Input(), 2);
    EXPECT_EQ(camera->GetConnection(), static_cast<unsigned>(CaptureCard::SDI));
    EXPECT_TRUE(receiver_.Streaming());
    ASSERT_TRUE(Take(*camera, frame));
    EXPECT_EQ(frame.width, 96);
    camera->Stop();
}

// A driver back on its first input at the next listing (as after the machine restarts) is set to
// the connection chosen again, and the mode chosen on it is captured in.
TEST_F(V4L2CardTest, AConnectionChosenIsTakenAgainWhenTheDriverComesBackOnItsFirstInput)
{
    DeckLinkCamera* camera = List();
    ASSERT_NE(camera, nullptr);
    // Copied out before cards_ is reset, since the camera and its list of formats go with it.
    const std::uint32_t mode = camera->GetFormats()[1].mode;
    camera->SetConnection(CaptureCard::SDI);
    camera->SetMode(mode);
    cards_.reset();
    // Stands for the restart: the driver forgets the input, while the choice has to come from what
    // the earlier camera left behind.
    receiver_.SetInput(0);
    receiver_.SetSignal(1);
    camera = List();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(receiver_.Input(), 2);
    EXPECT_EQ(camera->GetConnection(), static_cast<unsigned>(CaptureCard::SDI));
    EXPECT_EQ(camera->GetMode(), mode);
    ASSERT_TRUE(camera->Start(true));
    Frame frame;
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
    // The driver's Y, U, Y, V has to arrive as U, Y, V, Y: chroma in bytes 0 and 2, the same luma
    // in bytes 1 and 3.
    EXPECT_EQ(frame.head[0], 0x40);
    EXPECT_EQ(frame.head[2], 0xC0);
    EXPECT_EQ(frame.head[1], frame.head[3]);
    // The luma equals 0x40 only in frames 48, 248 and so on (48 + 16 = 64), so in an early frame
    // this tells luma from U.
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
    // The receiver writes no byte above 216, so 255 has to come from the conversion.
    EXPECT_EQ(frame.last, 255) << "alpha of the last pixel";
    camera->Stop();

    // Rows the driver says are shorter than their pixels are not read.
    cards_.reset();
    // Rows of 186 bytes cannot hold 64 pixels of three bytes. The camera still starts, but no
    // frame may come out of it.
    receiver_.rowPadding = -6;
    camera = List();
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(camera->Start(true));
    EXPECT_FALSE(Take(*camera, frame, 300ms));
    EXPECT_GT(receiver_.Count(VIDIOC_DQBUF), 0);
    camera->Stop();
}

// Analogue inputs: the composite input's standards are modes that only it carries; choosing it
// while the card captures a digital signal restarts capture in the standard the driver is set to
// (VIDIOC_G_STD), set with VIDIOC_S_STD, and the digital input takes back a mode of its own.
TEST_F(V4L2CardTest, AnAnalogueInputCarriesItsStandardsAndTheConnectionSwitchesBetweenTimingsAndStandards)
{
    DeckLinkCamera* camera = List();
    ASSERT_NE(camera, nullptr);
    const auto& formats = camera->GetFormats();
    ASSERT_EQ(formats.size(), 5u);
    struct Expected
    {
        const wchar_t* name;
        int height;
        double duration;
        int fieldKind;
    };
    const Expected standards[] = {{L"NTSC", 480, 1001.0 / 30000, 0}, {L"PAL", 576, 1.0 / 25, 1}};
    for (int i = 0; i < 2; ++i)
    {
        // The three timings come first in the list, so the standards are entries 3 and 4.
        const DeckLinkCamera::FormatData& format = formats[3 + i];
        EXPECT_EQ(format.name, standards[i].name);
        EXPECT_EQ(format.width, 720);
        EXPECT_EQ(format.height, standards[i].height);
        EXPECT_DOUBLE_EQ(format.frameDuration, standards[i].duration);
        EXPECT_EQ(format.fieldKind, standards[i].fieldKind) << "NTSC's bottom field is the older one";
        EXPECT_TRUE(camera->CarriesMode(3 + i, CaptureCard::Composite));
        EXPECT_FALSE(camera->CarriesMode(3 + i, CaptureCard::HDMI));
        EXPECT_FALSE(camera->CarriesMode(0, CaptureCard::Composite));
        EXPECT_TRUE(camera->CarriesMode(0, CaptureCard::SDI));
    }
    // Standards can be listed only on an analogue input and timings only on a digital one, so
    // listing both has to change the input for a while.
    EXPECT_EQ(receiver_.Input(), 0) << "the input in use is set again after the listing";

    ASSERT_TRUE(camera->Start(true));
    Frame frame;
    ASSERT_TRUE(Take(*camera, frame));
    EXPECT_EQ(frame.width, 64);
    // Both are set before the connection changes: the first is what VIDIOC_G_STD will report, and
    // the second shares a bit with it, so frames come in.
    receiver_.SetStandard(V4L2_STD_PAL);
    receiver_.SetStandardSignal(V4L2_STD_PAL_BG);
    camera->SetConnection(CaptureCard::Composite);
    EXPECT_EQ(receiver_.Input(), 1);
    EXPECT_EQ(camera->GetMode(), formats[4].mode) << "the standard the driver is set to";
    ASSERT_TRUE(Take(*camera, frame));
    EXPECT_EQ(frame.width, 720);
    EXPECT_EQ(frame.height, 576);
    EXPECT_EQ(receiver_.Standard(), V4L2_STD_PAL);
    EXPECT_GT(receiver_.Count(VIDIOC_S_STD), 0);
    EXPECT_TRUE(trace_->Contains(L"captures in PAL, 4:2:2, 720 x 576"));

    // NTSC chosen: set with S_STD; a signal in it comes in.
    receiver_.SetStandardSignal(V4L2_STD_NTSC_M);
    camera->SetMode(formats[3].mode);
    EXPECT_EQ(receiver_.Standard(), V4L2_STD_NTSC_M);
    ASSERT_TRUE(Take(*camera, frame));
    EXPECT_EQ(frame.height, 480);

    camera->SetConnection(CaptureCard::HDMI);
    EXPECT_EQ(camera->GetMode(), formats[0].mode) << "the digital input's first mode";
    // The signal on the digital side is still timings[0], so frames come as soon as those timings
    // are set again.
    ASSERT_TRUE(Take(*camera, frame));
    EXPECT_EQ(frame.width, 64);
    camera->Stop();
}

// A card with only an analogue input starts in the driver's standard, detects the signal's
// standard with VIDIOC_QUERYSTD after a source change and follows it; a signal of no standard is
// no signal.
TEST_F(V4L2CardTest, AnAnalogueCardStartsInTheDriversStandardAndFollowsTheDetectedOne)
{
    receiver_.inputs = {{"S-Video", true, V4L2_STD_ALL}};
    receiver_.SetStandard(V4L2_STD_PAL);
    receiver_.SetStandardSignal(V4L2_STD_PAL);
    DeckLinkCamera* camera = List();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetAvailableConnections(), static_cast<unsigned>(CaptureCard::SVideo));
    EXPECT_EQ(camera->GetInputType(), L"S-Video In");
    EXPECT_TRUE(camera->DetectsInputFormat());
    // With no digital input there are no timings to list, so NTSC is entry 0 and PAL entry 1.
    ASSERT_EQ(camera->GetFormats().size(), 2u);
    EXPECT_EQ(camera->GetMode(), camera->GetFormats()[1].mode) << "PAL, as VIDIOC_G_STD says";
    ASSERT_TRUE(camera->Start(true));
    Frame frame;
    ASSERT_TRUE(Take(*camera, frame));
    EXPECT_EQ(frame.height, 576);

    receiver_.SetStandardSignal(V4L2_STD_NTSC_M);
    bool followed = false;
    for (int i = 0; i < 50 && !followed; ++i)
        followed = Take(*camera, frame, 100ms) && frame.height == 480;
    EXPECT_TRUE(followed) << "the camera did not follow the NTSC signal";
    EXPECT_EQ(camera->GetMode(), camera->GetFormats()[0].mode);
    EXPECT_EQ(receiver_.Standard(), V4L2_STD_NTSC_M);

    // No bit set means that no standard is detected. Unlike on a digital input, VIDIOC_QUERYSTD
    // succeeds and returns 0, and the card has to take that as a lost signal.
    receiver_.SetStandardSignal(0);
    for (int i = 0; i < 100 && !trace_->Contains(L": no signal"); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(trace_->Contains(L"Capture card " + Wide(dev_) + L"/video0: no signal"));
    camera->Stop();

    // A driver that cannot sense the standard: the menu offers the standards.
    cards_.reset();
    receiver_.detectsStandards = false;
    camera = List();
    ASSERT_NE(camera, nullptr);
    EXPECT_FALSE(camera->DetectsInputFormat());
}

// Multi-planar drivers: the same card through multi-planar buffers, with one plane for UYVY and
// B, G, R, A, and the Y'CbCr 4:2:2 and 4:2:0 formats with their chroma in a plane of its own (or
// after the luma rows) converted to U, Y, V, Y.
TEST_F(V4L2CardTest, AMultiPlanarDriverCapturesInOneOrTwoPlanes)
{
    struct Case
    {
        std::uint32_t format;
        ZelBitmapType type;
        bool chroma; // U 0x40 and V 0xC0 around the luma
    };
    const Case cases[] = {{V4L2_PIX_FMT_UYVY, ZBT_UYVY, false}, {V4L2_PIX_FMT_ABGR32, ZBT_ARGB, false},
                          {V4L2_PIX_FMT_NV16M, ZBT_UYVY, true}, {V4L2_PIX_FMT_NV12M, ZBT_UYVY, true},
                          {V4L2_PIX_FMT_NV12, ZBT_UYVY, true},  {V4L2_PIX_FMT_NV16, ZBT_UYVY, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        // The receiver's settings below may change only after the previous case's card is gone.
        cards_.reset();
        receiver_.multiPlanar = true;
        receiver_.formats = {c.format};
        DeckLinkCamera* camera = List();
        ASSERT_NE(camera, nullptr);
        ASSERT_EQ(camera->GetFormats().size(), 5u) << "the timings and the standards";
        EXPECT_EQ(camera->GetFormats()[0].colourSupport,
                  c.type == ZBT_ARGB ? DeckLinkCamera::CSS_RGB : DeckLinkCamera::CSS_YUV);
        ASSERT_TRUE(camera->Start(true));
        Frame frame;
        ASSERT_TRUE(Take(*camera, frame));
        EXPECT_EQ(frame.width, 64);
        EXPECT_EQ(frame.height, 48);
        EXPECT_EQ(frame.type, c.type);
        if (c.chroma)
        {
            EXPECT_EQ(frame.head[0], 0x40);
            EXPECT_EQ(frame.head[2], 0xC0);
            EXPECT_EQ(frame.head[1], frame.head[3]);
            // 16 is the smallest luma the receiver writes.
            EXPECT_GE(frame.head[1], 16);
        }
        else if (c.type == ZBT_UYVY)
        {
            // BGRA is left out of this check, as its last byte is an alpha value and not picture
            // content.
            EXPECT_EQ(frame.first, frame.last);
        }
        Frame next;
        ASSERT_TRUE(Take(*camera, next));
        // Byte 1 is luma in U, Y, V, Y and green in BGRA, so it changes with the frame in each
        // case. Byte 0 would not do: it is the constant U in the chroma cases.
        EXPECT_NE(next.head[1], frame.head[1]) << "a newer frame";
        camera->Stop();
        EXPECT_EQ(receiver_.Buffers(), 0u);
    }
}

// Alternate fields: a field a buffer, woven in the standard's order (the top field first in PAL
// and in interlaced HD timings, the bottom one in NTSC) into the frame the driver's interlaced form
// delivers, then line-doubled; and the same for both fields one after the other in one buffer.
TEST_F(V4L2CardTest, AlternateFieldsAreWovenInTheirOrderBeforeLineDoubling)
{
    struct Case
    {
        v4l2_std_id standard; // 0: the receiver's interlaced timings on its HDMI input
        int height;
        bool olderOnTop;
    };
    const Case cases[] = {{V4L2_STD_PAL, 576, true}, {V4L2_STD_NTSC_M, 480, false}, {0, 48, true}};
    for (const Case& c : cases)
        for (const int form : {0, 1, 2})
        {
            static const char* const forms[] = {" interlaced", " alternate", " sequential"};
            SCOPED_TRACE(std::to_string(c.height) + forms[form]);
            cards_.reset();
            receiver_.inputs = {c.standard ? FakeReceiver::Port{"Composite", true, V4L2_STD_ALL}
                                           : FakeReceiver::Port{"HDMI", false, 0}};
            receiver_.alternateFields = form == 1;
            receiver_.sequentialFields = form == 2;
            // In the HDMI case the driver's standard stays NTSC, whose bottom field is older, yet
            // the top field is expected first: on a digital input the standard must not decide the
            // order.
            receiver_.SetStandard(c.standard ? c.standard : V4L2_STD_NTSC_M);
            receiver_.SetStandardSignal(c.standard);
            // Entry 2 is the receiver's one interlaced timing. The composite input ignores the
            // signal chosen here.
            receiver_.SetSignal(c.standard ? 0 : 2);
            DeckLinkCamera* camera = List();
            ASSERT_NE(camera, nullptr);
            if (!c.standard)
            {
                ASSERT_EQ(camera->GetFormats().size(), 3u);
                ASSERT_EQ(camera->GetFormats()[2].name, L"64x48i60");
                camera->SetMode(camera->GetFormats()[2].mode);
            }
            // Doubling would overwrite one field's rows, and the order of the fields could no
            // longer be read from the picture.
            camera->SetDeInterlacing(false);
            ASSERT_TRUE(camera->Start(true));
            Frame frame;
            ASSERT_TRUE(Take(*camera, frame));
            EXPECT_EQ(frame.height, c.height) << "a whole frame";
            // The older field's lines hold n, the newer one's n + 1.
            const int top = frame.rows[0], bottom = frame.rows[1];
            // In PAL, fields 2 and 3 hold 18 on top and 19 at the bottom, a difference of 1.
            // Weaving field 2 with the bottom field 1 before it would give 17 - 18 = -1, so fields
            // of two frames fail the check.
            EXPECT_EQ(c.olderOnTop ? bottom - top : top - bottom, 1) << top << " " << bottom;
            camera->Stop();

            // Line doubling keeps one field's line (the bottom one where the top field is older).
            camera->SetDeInterlacing(true);
            ASSERT_TRUE(camera->Start(true));
            ASSERT_TRUE(Take(*camera, frame));
            // Two rows of one field hold the same value, while the woven frame above had values 1
            // apart.
            EXPECT_EQ(frame.rows[0], frame.rows[1]);
            EXPECT_EQ(frame.height, c.height);
            camera->Stop();
        }
}

// Alternate fields pair by their top and bottom flags however the driver numbers them (both
// fields of a frame alike, or each field on its own) and when it loses some: a first field whose
// partner was lost gives way to the next one, a second field without its first is dropped, and
// every frame woven holds the two fields of one frame in the standard's order. Fields that never
// pair (all flagged top) give no frame, and the log says why.
TEST_F(V4L2CardTest, AlternateFieldsPairByTheirFlagsWhateverTheirNumbersAndALostFieldStopsNothing)
{
    struct Case
    {
        v4l2_std_id standard;
        bool fieldSequences;
        int dropEvery; // one field lost in so many; odd, so that both kinds are lost in turn
    };
    const Case cases[] = {{V4L2_STD_PAL, false, 0},   {V4L2_STD_PAL, true, 0},  {V4L2_STD_NTSC_M, true, 0},
                          {V4L2_STD_PAL, true, 7},    {V4L2_STD_PAL, false, 7}, {V4L2_STD_NTSC_M, true, 5},
                          {V4L2_STD_NTSC_M, false, 5}};
    receiver_.inputs = {{"Composite", true, V4L2_STD_ALL}};
    receiver_.alternateFields = true;
    for (const Case& c : cases)
    {
        const bool ntsc = c.standard == V4L2_STD_NTSC_M;
        SCOPED_TRACE(std::string(ntsc ? "NTSC" : "PAL") +
                     (c.fieldSequences ? ", a number a field" : ", a number a frame") +
                     (c.dropEvery ? ", one field in " + std::to_string(c.dropEvery) + " lost" : ""));
        cards_.reset();
        // These settings change only between cards. The receiver's field count runs on, so a case
        // may begin in the middle of a frame or near a loss.
        receiver_.fieldSequences = c.fieldSequences;
        receiver_.dropEvery = c.dropEvery;
        receiver_.SetStandard(c.standard);
        receiver_.SetStandardSignal(c.standard);
        DeckLinkCamera* camera = List();
        ASSERT_NE(camera, nullptr);
        camera->SetDeInterlacing(false);
        ASSERT_TRUE(camera->Start(true));
        // Enough frames for several lost fields of each kind.
        for (int i = 0; i < 12; ++i)
        {
            Frame frame;
            ASSERT_TRUE(Take(*camera, frame)) << "frame " << i;
            EXPECT_EQ(frame.height, ntsc ? 480 : 576);
            // The older field's lines hold n, the newer one's n + 1: the bottom field is the older
            // one in NTSC.
            const int top = frame.rows[0], bottom = frame.rows[1];
            // Pairing by parity alone would fail here: with field 13 lost, top field 12 woven with
            // bottom field 15 would differ by 3.
            EXPECT_EQ(ntsc ? top - bottom : bottom - top, 1) << top << " " << bottom;
        }
        camera->Stop();
    }

    cards_.reset();
    // Losses are turned off, so the wrong flags are the only reason left for fields that do not
    // pair.
    receiver_.dropEvery = 0;
    receiver_.oneParity = true;
    DeckLinkCamera* camera = List();
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(camera->Start(true));
    Frame frame;
    EXPECT_FALSE(Take(*camera, frame, 300ms));
    const std::wstring said =
        L"Capture card " + Wide(dev_) + L"/video0: its fields do not come in pairs of a top and a bottom one";
    for (int i = 0; i < 100 && !trace_->Contains(said); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(trace_->Contains(said));
    camera->Stop();
}

// A colour-space change the driver reports after a source change: followed when the mode takes
// the detected colour space (capture restarts in BGRA for an RGB signal), logged and not followed
// when it does not.
TEST_F(V4L2CardTest, ADetectedColourSpaceChangeIsFollowedWhereTheModeSupportsIt)
{
    receiver_.formats = {V4L2_PIX_FMT_UYVY, V4L2_PIX_FMT_ABGR32};
    DeckLinkCamera* camera = List();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetFormats()[0].colourSupport, DeckLinkCamera::CSS_Both);
    ASSERT_TRUE(camera->Start(true));
    Frame frame;
    ASSERT_TRUE(Take(*camera, frame));
    EXPECT_EQ(frame.type, ZBT_UYVY);
    receiver_.SetColorspace(V4L2_COLORSPACE_SRGB);
    bool followed = false;
    // A frame in the old format may still come first. The type is checked only after a successful
    // Take, since frame otherwise holds an older result.
    for (int i = 0; i < 50 && !followed; ++i)
        followed = Take(*camera, frame, 100ms) && frame.type == ZBT_ARGB;
    EXPECT_TRUE(followed) << "the camera did not switch to BGRA";
    EXPECT_EQ(camera->GetCurrentColorSpace(), DeckLinkCamera::CSS_RGB);
    EXPECT_TRUE(trace_->Contains(L"the signal's colour space is now RGB"));
    // Besides testing the way back, this leaves the receiver on REC709, so the next card starts on
    // a signal that its one format fits.
    receiver_.SetColorspace(V4L2_COLORSPACE_REC709);
    followed = false;
    for (int i = 0; i < 50 && !followed; ++i)
        followed = Take(*camera, frame, 100ms) && frame.type == ZBT_UYVY;
    EXPECT_TRUE(followed) << "the camera did not switch back to 4:2:2";
    camera->Stop();

    // A driver with no 32-bit format: the mode takes only 4:2:2, and an RGB signal is not followed.
    cards_.reset();
    receiver_.formats = {V4L2_PIX_FMT_UYVY};
    camera = List();
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(camera->Start(true));
    ASSERT_TRUE(Take(*camera, frame));
    receiver_.SetColorspace(V4L2_COLORSPACE_SRGB);
    // Waits for the log first, so the frame taken below comes after the camera has decided not to
    // follow.
    for (int i = 0; i < 100 && !trace_->Contains(L"which the camera cannot follow"); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(trace_->Contains(L"the signal changed to 64x48p60, RGB, which the camera cannot follow"));
    ASSERT_TRUE(Take(*camera, frame));
    EXPECT_EQ(frame.type, ZBT_UYVY);
    EXPECT_EQ(camera->GetCurrentColorSpace(), DeckLinkCamera::CSS_YUV);
    camera->Stop();
}
} // namespace
