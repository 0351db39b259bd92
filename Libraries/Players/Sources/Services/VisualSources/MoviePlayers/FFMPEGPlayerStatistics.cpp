/*
 * Collects counters and timings from the player's worker and turns them into the text of the
 * statistics display. Start and end calls measure laps that go into rings of 100 values; Write
 * reduces the rings to mean and deviation and prints the lines. The text buffer holds an 8-byte
 * terminal prefix followed by the lines: CopyDisplayText gives out both, Copy only the lines.
 * Counters run even while the display is off, but times are taken only while it is on.
 */
#include "Services/VisualSources/MoviePlayers/FFMPEGPlayerStatistics.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace
{
// The steady clock never goes back, so changing the system time cannot produce a negative lap.
int64_t NowMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Microseconds since start, restarting the lap from now.
int64_t Lap(int64_t& start)
{
    const int64_t now = NowMicroseconds();
    const int64_t elapsed = now - start;
    start = now;
    return elapsed;
}
} // namespace

void FFMPEGPlayerStatistics::SetReady(bool ready)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ready_ = ready;
}

void FFMPEGPlayerStatistics::StartGrab()
{
    if (!IsEnabled())
        return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Only the restart of the timer matters here; the elapsed time is dropped.
    Lap(grabTimerStart_);
}

void FFMPEGPlayerStatistics::EndGrab()
{
    if (!IsEnabled())
        return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    RecordTime(grabTimes_, grabTimeCount_, Lap(grabTimerStart_));
}

void FFMPEGPlayerStatistics::StartDecode()
{
    if (!IsEnabled())
        return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    Lap(decodeTimerStart_);
}

// The count goes up whether or not the display is on, since GetCounts reports it too. The time
// recorded runs from StartDecode, or from the previous picture if that came later, because Lap
// restarts the timer.
void FFMPEGPlayerStatistics::CountDecodedPicture()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ++decodedPictureCount_;
    if (IsEnabled())
        RecordTime(decodeTimes_, decodeTimeCount_, Lap(decodeTimerStart_));
}

void FFMPEGPlayerStatistics::CountSkippedPicture()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ++skippedPictureCount_;
}

void FFMPEGPlayerStatistics::CountPerformanceJump()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ++performanceJumpCount_;
}

void FFMPEGPlayerStatistics::CountSeek(int64_t position)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ++seekCount_;
    lastSeekPosition_ = position;
}

void FFMPEGPlayerStatistics::CountGrabPictures(int pictures)
{
    // One picture per grab is normal playback. A grab of 5 pictures is one drop event with a last
    // count of 5, and raises the largest count if that was lower.
    if (pictures < 2)
        return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ++dropEventCount_;
    lastDropCount_ = pictures;
    largestDropCount_ = std::max(largestDropCount_, pictures);
}

FFMPEGPlayerStatistics::Counts FFMPEGPlayerStatistics::GetCounts() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return {decodedPictureCount_, skippedPictureCount_, performanceJumpCount_, seekCount_, lastSeekPosition_};
}

// The count keeps growing and its remainder picks the slot: the value recorded at count 99 fills
// the last slot, and the one at count 100 replaces the oldest, in slot 0.
void FFMPEGPlayerStatistics::RecordTime(int64_t* ring, int& count, int64_t value)
{
    ring[count % 100] = value;
    ++count;
}

void FFMPEGPlayerStatistics::UpdateRing(const int64_t* ring, int count, double& sum, double& mean,
                                        double& deviation)
{
    // Until the ring is full the outputs keep their former values, which are zero after Clear, so
    // the display shows 0.000 for the first 99 samples.
    if (count < 100)
        return;
    sum = 0.0;
    for (int i = 0; i < 100; ++i)
        sum += static_cast<double>(ring[i]);
    mean = sum / 100.0;
    double squares = 0.0;
    for (int i = 0; i < 100; ++i)
        squares += (ring[i] - mean) * (ring[i] - mean);
    // Deviation over the whole ring, divided by 100 and not 99: fifty times of 10 and fifty of 20
    // give a mean of 15 and a deviation of 5.
    deviation = std::sqrt(squares / 100.0);
}

void FFMPEGPlayerStatistics::Write(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    UpdateRing(grabTimes_, grabTimeCount_, grabSum_, grabMean_, grabDeviation_);
    UpdateRing(decodeTimes_, decodeTimeCount_, decodeSum_, decodeMean_, decodeDeviation_);
    int used = 0;
    auto append = [&](int written)
    {
        // snprintf returns the length the full line needs, even when it was cut. The clamp keeps
        // the position inside the buffer: with a size of 10, the first line of 25 characters
        // leaves used at 9, and later calls have room for the terminator alone.
        if (written > 0)
            used = std::min(size - 1, used + written);
    };
    append(std::snprintf(buffer + used, size - used, "frame counter     %06d\n", decodedPictureCount_));
    append(std::snprintf(buffer + used, size - used, "performance jumps %06d\n", performanceJumpCount_));
    append(std::snprintf(buffer + used, size - used, "drop frames evnts %06d %04d (%04d)\n", dropEventCount_,
                         lastDropCount_, largestDropCount_));
    // Times are kept in microseconds and shown in milliseconds.
    append(std::snprintf(buffer + used, size - used, "grab  decode time %06.3f ms var %06.3f\n",
                         grabMean_ * 0.001, grabDeviation_ * 0.001));
    append(std::snprintf(buffer + used, size - used, "frame decode time %06.3f ms var %06.3f\n",
                         decodeMean_ * 0.001, decodeDeviation_ * 0.001));
    buffer[size - 1] = 0;
}

void FFMPEGPlayerStatistics::Refresh(const char* lines)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The display's terminal prefix: bold, then clear the screen.
    static const char prefix[8] = {0x1B, 0x5B, 0x31, 0x6D, 0x1B, 0x5B, 0x32, 0x4A};
    std::memcpy(text_, prefix, sizeof(prefix));
    // 512 - 8 - 1 = 503 bytes of lines; longer text is cut so that the terminator still fits.
    const size_t room = sizeof(text_) - 8 - 1;
    const size_t count = lines ? std::min(room, std::strlen(lines)) : 0;
    std::memcpy(text_ + 8, lines, count);
    text_[8 + count] = 0;
}

bool FFMPEGPlayerStatistics::HasText() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Looks behind the prefix, so a prefix without lines does not count as text.
    return text_[8] != 0;
}

void FFMPEGPlayerStatistics::CopyDisplayText(char* destination, int size)
{
    if (!destination || size <= 0)
        return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const int count = std::min(size - 1, static_cast<int>(sizeof(text_)) - 1);
    // Copies a fixed length, not up to the terminator; the zero inside the text still ends the
    // string for the reader.
    std::memcpy(destination, text_, static_cast<size_t>(count));
    destination[count] = 0;
}

int FFMPEGPlayerStatistics::Copy(char* destination, int length)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // This test comes before the one of the arguments, so before the player is ready the answer is
    // 1 even with the display off or a null destination.
    if (!ready_)
        return 1;
    if (!IsEnabled() || !destination || length <= 0)
        return 0;
    // With no text yet, the basic lines are made here and stay until Refresh or Clear. Write locks
    // the mutex again, which is why it must be recursive.
    if (text_[8] == 0)
        Write(text_ + 8, static_cast<int>(sizeof(text_)) - 8);
    // 504 is the size of the text buffer without its prefix. The last byte copied is overwritten
    // with a zero, so a length of 100 yields at most 99 characters.
    const int count = std::min(length, 504);
    std::memcpy(destination, text_ + 8, static_cast<size_t>(count));
    destination[count - 1] = 0;
    return 1;
}

// The enabled and ready switches and the two timer starts are left alone as well. Zeroing the text
// makes HasText false until new lines are written.
void FFMPEGPlayerStatistics::Clear()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::fill(std::begin(grabTimes_), std::end(grabTimes_), 0);
    std::fill(std::begin(decodeTimes_), std::end(decodeTimes_), 0);
    grabTimeCount_ = decodeTimeCount_ = 0;
    grabSum_ = grabMean_ = grabDeviation_ = 0.0;
    decodeSum_ = decodeMean_ = decodeDeviation_ = 0.0;
    decodedPictureCount_ = 0;
    skippedPictureCount_ = 0;
    dropEventCount_ = lastDropCount_ = largestDropCount_ = 0;
    performanceJumpCount_ = 0;
    std::memset(text_, 0, sizeof(text_));
}
