/*
 * Plays a capture card in software: a thread draws numbered pattern frames in the enabled mode and
 * hands them to the callback at about the mode's frame rate. The caller enables a mode, then
 * starts the streams; setters may change the connection or the incoming signal while the thread
 * runs. What both sides touch is guarded by mutex_, and change_ counts the changes, so that a
 * mismatch between incoming signal and enabled mode is reported once for each change. A small
 * backend at the end owns a fixed set of such cards.
 */
#include "Services/VisualSources/Cameras/PatternCaptureCard.h"

#include <algorithm>
#include <chrono>

#include "Services/VisualSources/Cameras/CaptureBackend.h"

namespace
{
unsigned char patternChroma(int value)
{
    return static_cast<unsigned char>(std::clamp(value, 16, 240));
}

// Video-range BT.601 luma and chroma of a packed 0xAARRGGBB pixel.
int patternLuma(unsigned p)
{
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    // The weights add up to 220, so white gives (56100 + 128) >> 8 = 219, plus 16 = 235, and black
    // gives 16.
    return ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16;
}
// The weights add up to zero, so any grey gives 128. Pure blue gives 112 + 128 = 240, and pure
// yellow -112 + 128 = 16, because the shift rounds down.
int patternBlueDifference(unsigned p)
{
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128;
}
int patternRedDifference(unsigned p)
{
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128;
}
} // namespace

PatternCaptureCard::PatternCaptureCard(Setup setup, std::string id)
    : setup_(std::move(setup)), id_(std::move(id))
{
    // The lowest connection bit becomes the first input: connections 6 (bits 2 and 4) start on 2.
    // The loop ends when the bit is shifted out of the 32-bit value.
    for (std::uint32_t bit = 1; bit != 0; bit <<= 1)
        if (setup_.connections & bit)
        {
            connection_ = bit;
            break;
        }
}

PatternCaptureCard::~PatternCaptureCard()
{
    StopStreams();
}

// Builds a mode list for a card with these connections. Standard-definition modes go on all of
// them, the others on the digital ones alone, so a purely analogue card is left with no HD mode,
// and no connections at all give an empty list.
std::vector<CaptureCardMode> PatternCaptureCard::ModesFor(std::int64_t connections)
{
    const std::uint32_t analogue = CaptureCard::Component | CaptureCard::Composite | CaptureCard::SVideo;
    const auto all = static_cast<std::uint32_t>(connections);
    std::vector<CaptureCardMode> modes;
    for (CaptureCardMode mode : DefaultModes())
    {
        const bool standard = mode.height == 486 || mode.height == 576;
        mode.connections = standard ? all : all & ~analogue;
        if (standard && mode.height == 486 && (all & analogue))
            mode.height = 480; // NTSC as an analogue input digitises it
        if (mode.connections)
            modes.push_back(mode);
    }
    return modes;
}

std::vector<CaptureCardMode> PatternCaptureCard::DefaultModes()
{
    using CaptureCard::Code;
    // The two numbers after the size are frame duration and time scale: 1001 / 30000 is 33.37 ms a
    // frame, 1000 / 25000 is 40 ms.
    return {{Code("ntsc"), "NTSC", 720, 486, 1001, 30000, CaptureCard::kLowerFieldFirst},
            {Code("pal "), "PAL", 720, 576, 1000, 25000, CaptureCard::kLowerFieldFirst},
            {Code("hp50"), "HD 720p 50", 1280, 720, 1000, 50000, CaptureCard::kProgressive},
            {Code("Hi50"), "HD 1080i 50", 1920, 1080, 1000, 25000, CaptureCard::kUpperFieldFirst},
            {Code("Hp25"), "HD 1080p 25", 1920, 1080, 1000, 25000, CaptureCard::kProgressive}};
}

// The buffer must hold rowBytes * height bytes, with rowBytes at least width * 2 for YUV or width
// * 4 for BGRA. With an odd width the YUV branch leaves the last column unwritten.
void PatternCaptureCard::Draw(unsigned char* out, int rowBytes, bool yuv, int frame, int width, int height)
{
    for (int y = 0; y < height; ++y)
    {
        unsigned char* row = out + static_cast<std::size_t>(y) * rowBytes;
        if (yuv)
            for (int x = 0; x + 1 < width; x += 2)
            {
                const unsigned a = PatternCaptureBackend::PatternPixel(x, y, frame, width, height);
                const unsigned b = PatternCaptureBackend::PatternPixel(x + 1, y, frame, width, height);
                unsigned char* pair = row + x * 2;
                // Two neighbouring pixels share one chroma sample, the rounded mean of both: 128
                // and 131 give 260 / 2 = 130. Each keeps its own luma, in the byte order U, Y, V,
                // Y.
                pair[0] = patternChroma((patternBlueDifference(a) + patternBlueDifference(b) + 1) / 2);
                pair[1] = static_cast<unsigned char>(std::clamp(patternLuma(a), 16, 235));
                pair[2] = patternChroma((patternRedDifference(a) + patternRedDifference(b) + 1) / 2);
                pair[3] = static_cast<unsigned char>(std::clamp(patternLuma(b), 16, 235));
            }
        else
            for (int x = 0; x < width; ++x)
            {
                const unsigned p = PatternCaptureBackend::PatternPixel(x, y, frame, width, height);
                unsigned char* pixel = row + x * 4;
                pixel[0] = p & 0xFF;
                pixel[1] = (p >> 8) & 0xFF;
                pixel[2] = (p >> 16) & 0xFF;
                pixel[3] = 0; // cards send no alpha
            }
    }
}

bool PatternCaptureCard::GetModelName(std::string& name)
{
    name = setup_.model;
    // An empty model counts as a failed query, which makes the enumerator use its fallback name.
    return !name.empty();
}

bool PatternCaptureCard::GetFlag(std::uint32_t attribute, bool& value)
{
    if (!setup_.hasAttributes || attribute != CaptureCard::kFormatDetection)
        return false;
    value = setup_.detectsFormat;
    return true;
}

bool PatternCaptureCard::GetInt(std::uint32_t attribute, std::int64_t& value)
{
    if (!setup_.hasAttributes || attribute != CaptureCard::kVideoInputConnections)
        return false;
    value = setup_.connections;
    return true;
}

bool PatternCaptureCard::GetConfigInt(std::uint32_t setting, std::int64_t& value)
{
    if (!setup_.hasConfiguration || setting != CaptureCard::kVideoInputConnections)
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    value = connection_;
    return true;
}

bool PatternCaptureCard::SetConfigInt(std::uint32_t setting, std::int64_t value)
{
    // Takes exactly one bit that the card has. value & (value - 1) clears the lowest set bit: 4
    // leaves 0 and passes, 6 leaves 4 and is refused; zero already fails the test before it.
    if (!setup_.hasConfiguration || setting != CaptureCard::kVideoInputConnections ||
        !(value & setup_.connections) || (value & (value - 1)) != 0)
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    connection_ = value;
    ++change_;
    return true;
}

bool PatternCaptureCard::GetDisplayModes(std::vector<CaptureCardMode>& modes)
{
    if (!setup_.hasInput)
        return false;
    modes = setup_.modes;
    return true;
}

// Returns a pointer into setup_.modes, good only while that list is unchanged; null for an unknown
// code.
const CaptureCardMode* PatternCaptureCard::findMode(std::uint32_t code) const
{
    for (const CaptureCardMode& mode : setup_.modes)
        if (mode.code == code)
            return &mode;
    return nullptr;
}

// The return value tells whether the query worked, support what it found: a failing mode returns
// false, an unknown one true with NotSupported. A mode and pixel format without an entry in the
// support table count as supported.
bool PatternCaptureCard::DoesSupportVideoMode(std::uint32_t mode, std::uint32_t pixelFormat, int& support)
{
    if (!setup_.hasInput ||
        std::find(setup_.failingModes.begin(), setup_.failingModes.end(), mode) != setup_.failingModes.end())
        return false;
    if (!findMode(mode))
    {
        support = CaptureCard::NotSupported;
        return true;
    }
    const auto given = setup_.support.find({mode, pixelFormat});
    support = given != setup_.support.end() ? given->second : CaptureCard::Supported;
    return true;
}

bool PatternCaptureCard::SetCallback(CaptureCardCallback* callback)
{
    callback_.Set(callback);
    return true;
}

bool PatternCaptureCard::EnableVideoInput(std::uint32_t mode, std::uint32_t pixelFormat, unsigned flags)
{
    const CaptureCardMode* found = findMode(mode);
    {
        // Only the connections that carry a mode take it (the standards an analogue input).
        std::lock_guard<std::mutex> lock(mutex_);
        if (found && found->connections && !(found->connections & connection_))
            return false;
    }
    if (!setup_.hasInput || !found ||
        (pixelFormat != CaptureCard::kPixelYUV && pixelFormat != CaptureCard::kPixelBGRA) ||
        std::find(setup_.refusedFormats.begin(), setup_.refusedFormats.end(), pixelFormat) !=
            setup_.refusedFormats.end())
        return false;
    int support = 0;
    // Support for BGRA capture is looked up under the ARGB code, so a support entry meant to steer
    // it must use kPixelARGB.
    const std::uint32_t asked =
        pixelFormat == CaptureCard::kPixelBGRA ? CaptureCard::kPixelARGB : pixelFormat;
    if (!DoesSupportVideoMode(mode, asked, support) || support == CaptureCard::NotSupported)
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    enabledMode_ = mode;
    enabledFormat_ = pixelFormat;
    enabledFlags_ = flags;
    ++change_;
    return true;
}

bool PatternCaptureCard::DisableVideoInput()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A running thread is not stopped by this: it finds no enabled mode, sends nothing and keeps
    // waiting until StopStreams.
    enabledMode_ = 0;
    return true;
}

bool PatternCaptureCard::StartStreams()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A joinable thread_ marks a running stream. Assigning a new thread over it would end the
    // program, so a second start is refused.
    if (!enabledMode_ || thread_.joinable())
        return false;
    stop_ = false;
    thread_ = std::thread([this] { run(); });
    return true;
}

bool PatternCaptureCard::StopStreams()
{
    // The thread is moved out under the lock but joined without it, since run needs mutex_ to
    // finish its pass. A second call finds nothing to join and still succeeds. The callback must
    // not call this, as the thread would join itself.
    std::thread running;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        running.swap(thread_);
    }
    wake_.notify_all();
    if (running.joinable())
        running.join();
    return true;
}

void PatternCaptureCard::SetSignal(bool present)
{
    std::lock_guard<std::mutex> lock(mutex_);
    signal_ = present;
    ++change_;
}

// Mode 0 stands for a signal that follows whatever mode is enabled.
void PatternCaptureCard::SetIncomingSignal(std::uint32_t mode, bool rgb)
{
    std::lock_guard<std::mutex> lock(mutex_);
    incomingMode_ = mode;
    incomingRGB_ = rgb;
    ++change_;
}

int PatternCaptureCard::FramesSent() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return framesSent_;
}

std::uint32_t PatternCaptureCard::GetEnabledMode() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return enabledMode_;
}

std::uint32_t PatternCaptureCard::GetEnabledPixelFormat() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return enabledFormat_;
}

bool PatternCaptureCard::IsStreaming() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return thread_.joinable();
}

// Each pass copies the state under mutex_, calls the callback without it, so that the callback may
// use the card's getters, and then waits one frame period.
void PatternCaptureCard::run()
{
    std::vector<unsigned char> pixels;
    for (int frame = 0;; ++frame)
    {
        CaptureCardMode mode;
        CaptureCardMode detected;
        bool deliver = false, report = false, yuv = true;
        unsigned events = 0, flags = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (const CaptureCardMode* enabled = findMode(enabledMode_))
                mode = *enabled;
            yuv = enabledFormat_ == CaptureCard::kPixelYUV;
            const std::uint32_t incoming = incomingMode_ ? incomingMode_ : enabledMode_;
            const bool sameColour = incomingRGB_ == !yuv;
            if (signal_ && mode.width > 0)
            {
                // Frames flow only when the modes match; a difference in colour alone is reported
                // but does not hold them back.
                deliver = incoming == enabledMode_;
                // A card that detects formats says once what changed, in mode or in colour.
                if ((!deliver || !sameColour) && (enabledFlags_ & CaptureCard::kEnableFormatDetection) &&
                    reported_ != change_)
                {
                    reported_ = change_;
                    report = true;
                    if (const CaptureCardMode* found = findMode(incoming))
                        detected = *found;
                    else
                        detected.code = incoming;
                    // An unknown incoming mode is passed on with just its code filled in.
                    if (!deliver)
                        events |= CaptureCard::DisplayModeChanged;
                    if (!deliver && detected.fieldDominance != mode.fieldDominance)
                        events |= CaptureCard::FieldDominanceChanged;
                    if (!sameColour)
                        events |= CaptureCard::ColorspaceChanged;
                    flags = incomingRGB_ ? CaptureCard::DetectedRGB444 : CaptureCard::DetectedYCbCr422;
                }
            }
        }
        const CaptureCardCallbackSlot::Borrowed callback = callback_.Borrow();
        if (callback && report)
            callback->VideoInputFormatChanged(events, detected, flags);
        if (callback && deliver)
        {
            const int rowBytes = mode.width * (yuv ? 2 : 4);
            pixels.resize(static_cast<std::size_t>(rowBytes) * mode.height);
            Draw(pixels.data(), rowBytes, yuv, frame, mode.width, mode.height);
            callback->VideoInputFrameArrived({pixels.data(), rowBytes, mode.width, mode.height});
            std::lock_guard<std::mutex> lock(mutex_);
            // Counted after the callback returns, so a frame in the count has been fully handled.
            ++framesSent_;
        }
        // 1001 / 30000 gives 33366 microseconds. Without a time scale 40 ms is used, and the clamp
        // keeps the wait between 5 and 100 ms. Drawing time comes on top of it.
        const double seconds =
            mode.timeScale > 0 ? static_cast<double>(mode.frameDuration) / mode.timeScale : 0.04;
        const auto period =
            std::chrono::microseconds(static_cast<long>(std::clamp(seconds, 0.005, 0.1) * 1e6));
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate also catches a stop set while the callback ran, and lets spurious wake-ups
        // wait on.
        if (wake_.wait_for(lock, period, [this] { return stop_; }))
            return;
    }
}

PatternCardBackend::PatternCardBackend(std::vector<PatternCaptureCard::Setup> cards)
{
    for (std::size_t i = 0; i < cards.size(); ++i)
        cards_.push_back(
            std::make_shared<PatternCaptureCard>(std::move(cards[i]), "pattern-card:" + std::to_string(i)));
}

std::vector<std::shared_ptr<CaptureCardDevice>> PatternCardBackend::ListDevices()
{
    // Hands out the same card objects on each call, so ids and state survive a new listing.
    return {cards_.begin(), cards_.end()};
}

std::shared_ptr<PatternCaptureCard> PatternCardBackend::GetCard(std::size_t index) const
{
    return index < cards_.size() ? cards_[index] : nullptr;
}
