/*
 * Decodes time code from audio buffers and answers where the code stands now. Decode turns each
 * new frame into seconds and puts it in the pending ring; the readers drain that ring into the
 * history, from which GetLastTime derives a smoothed speed and a reference entry, then
 * extrapolates to the present. Init must run first, because without a decoder Decode returns at
 * once.
 */
#include "Services/TimeCode.h"

#include <algorithm>
#include <cmath>

#include <ltc.h>

#include "Framework/TimeService.h"
#include "Services/AudioService.h"
#include "Services/AudioServiceEvent.h"

namespace
{
int bcd(unsigned tens, unsigned units)
{
    return static_cast<int>(tens * 10 + units);
}
} // namespace

TimeCode::TimeCode() = default;

TimeCode::~TimeCode()
{
    Close();
}

bool TimeCode::Init()
{
    AudioService* service = AudioService::Instance();
    TimeService::Instance(); // made on the GUI thread before the audio thread reads it
    {
        std::lock_guard<std::recursive_mutex> lock(decoderMutex_);
        frameRate_.store(24);
        samplesWritten_ = 0;
        decoded_.store(0);
        consumed_.store(0);
        lastPosition_ = 0.0;
        pendingTail_.store(pendingHead_.load());
        {
            std::lock_guard<std::recursive_mutex> result(resultMutex_);
            history_ = {};
            reference_ = {};
            speed_ = 1.0;
            historyIndex_ = 0;
            filled_ = 0;
            hasFields_ = false;
        }
        if (decoder_)
            ltc_decoder_free(decoder_);
        // 44100 / 24 is the decoder's starting guess of audio samples per time-code frame. The
        // decoder is made even when there is no audio service, so Decode can still be fed
        // directly.
        decoder_ = ltc_decoder_create(44100 / 24, 32);
    }
    if (!service)
        return false;
    registration_.Add(*this);
    return true;
}

void TimeCode::Close()
{
    registration_.Remove(*this);
    std::lock_guard<std::recursive_mutex> lock(decoderMutex_);
    if (decoder_)
        ltc_decoder_free(decoder_);
    // The null pointer makes a later Decode return early and keeps a second Close, such as the
    // destructor's, from freeing twice.
    decoder_ = nullptr;
}

void TimeCode::ObserverUpdate(Observable&, ObservableData* data)
{
    auto* event = dynamic_cast<AudioServiceEvent*>(data);
    // One stereo frame of 16-bit samples takes 4 bytes.
    if (event && event->type_ == AudioServiceEvent::kInputReady && event->samples_)
        Decode(event->samples_, event->byteCount_ / 4);
}

void TimeCode::Decode(const std::int16_t* samples, int frames)
{
    if (frames <= 0 || frames > kMaxFrames)
        return;
    // While Init or Close holds the mutex, this buffer is dropped rather than waited for.
    std::unique_lock<std::recursive_mutex> lock(decoderMutex_, std::try_to_lock);
    if (!lock.owns_lock() || !decoder_)
        return;
    // Averages both channels and reduces them to unsigned 8 bits: two samples of 32767 give 65534
    // / 512 + 128 = 255, two of -32768 give 0, and silence gives 128.
    for (int i = 0; i < frames; ++i)
        samples8_[static_cast<std::size_t>(i)] =
            static_cast<unsigned char>((samples[2 * i] + samples[2 * i + 1]) / 512 + 128);
    ltc_decoder_write(decoder_, samples8_.data(), static_cast<std::size_t>(frames), samplesWritten_);
    samplesWritten_ += frames;

    // Frames decoded from one buffer share this moment, which is why GetLastTime must skip time
    // differences near zero.
    double t = TimeService::Instance()->GetTime();
    LTCFrameExt frame;
    while (ltc_decoder_read(decoder_, &frame))
    {
        SMPTETimecode stime;
        ltc_frame_to_time(&stime, &frame.ltc, LTC_USE_DATE);
        int rate = frameRate_.load(std::memory_order_relaxed);
        // The rate is learned from the highest frame number seen: frame 24 raises it to 25, frame
        // 29 to 30. It never goes above 30 and falls back only in Init.
        if (stime.frame >= rate && stime.frame + 1 <= 30)
            frameRate_.store(rate = stime.frame + 1, std::memory_order_relaxed);
        double p;
        if (frame.ltc.dfbit)
            p = frameToSeconds(&frame.ltc, rate * 1000, 1001);
        else
            p = frameToSeconds(&frame.ltc, rate, 1);
        // A position within half a frame of the last one is a repeat and is not stored; at 25
        // frames a second that is 0.02 s.
        if (std::fabs(lastPosition_ - p) < 0.5 / rate)
            continue;
        lastPosition_ = p;
        unsigned head = pendingHead_.load(std::memory_order_relaxed);
        // The counters run freely and only their difference matters, so unsigned wrap-around does
        // no harm as long as kPending is a power of two.
        if (head - pendingTail_.load(std::memory_order_acquire) >= kPending)
            continue; // nobody reads: the oldest stay, the ring never blocks
        Pending& slot = pending_[head % kPending];
        slot.entry = {p, t};
        slot.fields = {stime.hours, stime.mins, stime.secs, stime.frame, frame.ltc.dfbit != 0};
        // The slot must be filled before this release store; the acquire load in drainPending then
        // sees it complete.
        pendingHead_.store(head + 1, std::memory_order_release);
        decoded_.fetch_add(1, std::memory_order_relaxed);
        lastDecodeMoment_.store(t, std::memory_order_relaxed);
    }
}

// Moves the index before writing, so historyIndex_ points at the newest entry after each step.
// Once the history is full, the oldest entry is overwritten.
void TimeCode::drainPending()
{
    unsigned tail = pendingTail_.load(std::memory_order_relaxed);
    unsigned head = pendingHead_.load(std::memory_order_acquire);
    for (; tail != head; ++tail)
    {
        const Pending& slot = pending_[tail % kPending];
        historyIndex_ = (historyIndex_ + 1) % kHistory;
        history_[static_cast<std::size_t>(historyIndex_)] = slot.entry;
        filled_ = std::min(filled_ + 1, kHistory);
        lastFields_ = slot.fields;
        hasFields_ = true;
    }
    // Hands the slots back to the audio thread only after they were copied.
    pendingTail_.store(tail, std::memory_order_release);
}

double TimeCode::GetLastTime(double& speed)
{
    std::lock_guard<std::recursive_mutex> lock(resultMutex_);
    drainPending();
    int decoded = decoded_.load(std::memory_order_relaxed);
    // Speed and reference change only when new frames were counted; other calls just extrapolate
    // from the last reference.
    if (decoded != consumed_.load(std::memory_order_relaxed))
    {
        const Entry& newest = history_[static_cast<std::size_t>(historyIndex_)];
        double sum = 0.0;
        int ratios = 0;
        // Only entries that hold a decoded frame: the zeros left by Init are no measurement.
        for (int k = 1; k < std::min(filled_, kHistory); ++k)
        {
            const Entry& older =
                history_[static_cast<std::size_t>((historyIndex_ - k + kHistory) % kHistory)];
            double dt = newest.moment - older.moment;
            if (std::fabs(dt) > 1e-6)
            {
                sum += (newest.position - older.position) / dt;
                ++ratios;
            }
        }
        // Moves a tenth of the way to the mean ratio, so one odd frame barely counts: from 1.0
        // with a mean of 1.5 the speed becomes 1.05.
        if (ratios > 0)
            speed_ += (sum / ratios - speed_) * 0.1;

        // Walks back from the newest entry to one whose predecessor lies within 5.5 frames, so a
        // lone jump is not followed until a second frame confirms it. At 25 frames a second,
        // positions 10.00, 10.04, 50.00 give 10.04 as the reference.
        int rate = frameRate_.load(std::memory_order_relaxed);
        int candidate = historyIndex_;
        for (int step = 0; step < kHistory - 1; ++step)
        {
            int older = (candidate - 1 + kHistory) % kHistory;
            if (std::fabs(history_[static_cast<std::size_t>(candidate)].position -
                          history_[static_cast<std::size_t>(older)].position) < 5.5 / rate)
                break;
            candidate = older;
        }
        reference_ = history_[static_cast<std::size_t>(candidate)];
        consumed_.store(decoded, std::memory_order_relaxed);
    }
    speed = speed_;
    double now = TimeService::Instance()->GetTime();
    double rate = frameRate_.load(std::memory_order_relaxed);
    // Runs on for at most five frames past the reference, 0.2 s at 25 frames a second, so the
    // position stands still when the code stops.
    return reference_.position + std::min(5.0 / rate, now - reference_.moment);
}

bool TimeCode::GetLastPosition(Position& position)
{
    std::lock_guard<std::recursive_mutex> lock(resultMutex_);
    // Draining here takes nothing from GetLastTime, which finds the entries in history_ and
    // notices them by decoded_ differing from consumed_.
    drainPending();
    if (hasFields_)
        position = lastFields_;
    return hasFields_;
}

long TimeCode::bcdToFrameCount(double fps, bool dropFrame, int frames, int seconds, int minutes, int hours)
{
    if (dropFrame)
        return doDropFrames(fps, frames, seconds, minutes, hours);
    return static_cast<long>((hours * 3600 + minutes * 60 + seconds) * fps + frames);
}

long TimeCode::doDropFrames(double fps, int frames, int seconds, int minutes, int hours)
{
    // Within ten minutes two numbers are skipped at every minute but the first; a ten-minute block
    // holds ten minutes at the drop-frame rate (17982 frames at 29.97).
    double rounded = std::rint(fps);
    double blockRate = rounded * 1000.0 / 1001.0;
    // At 29.97, 00:00:59:29 is frame 1799 and the next valid number, 00:01:00:02, gives 2 + 1800 -
    // 2 = 1800, so the count has no gap.
    return frames + static_cast<long>((seconds + (minutes % 10) * 60) * rounded) - 2 * (minutes % 10) +
           static_cast<long>((hours * 3600 + (minutes / 10) * 600) * blockRate);
}

long TimeCode::ltcframeToFramecount(const LTCFrame* frame, double fps)
{
    return bcdToFrameCount(fps, frame->dfbit != 0, bcd(frame->frame_tens, frame->frame_units),
                           bcd(frame->secs_tens, frame->secs_units), bcd(frame->mins_tens, frame->mins_units),
                           bcd(frame->hours_tens, frame->hours_units));
}

double TimeCode::frameToSeconds(const LTCFrame* frame, int numerator, int denominator)
{
    double fps = static_cast<double>(numerator) / denominator;
    // Count and division use the same rate, so drop-frame code yields real seconds: frame 1800 at
    // 30000 / 1001 is 60.06 s.
    return ltcframeToFramecount(frame, fps) / fps;
}

double TimeCode::frameToMilliseconds(const LTCFrame* frame, int numerator, int denominator)
{
    double fps = static_cast<double>(numerator) / denominator;
    return ltcframeToFramecount(frame, fps) * 1000.0 / fps;
}
