/*
 * Moves one track's sample bytes through two rings of equal size, one for output and one for
 * analysis, using one write and one read routine that pick the ring by a flag. Each side normally
 * moves only its own index; when the two meet, the side that caught up also needs the other side's
 * lock to restart the ring. Init comes first, because it sets the channel count used in sizing.
 * Apart from the rings, a countdown decides when a new block length counts as stable.
 */
#include "Services/VST/VstSource.h"

#include <algorithm>

#include "Framework/Trace.h"

// Tries all three rings even after one fails and leaves a failed one null; write then drops its
// data and read returns silence.
bool VstSource::makeRings(int bytes, std::unique_ptr<Ring>& out, std::unique_ptr<Ring>& analyse,
                          std::unique_ptr<GeneralCircularBuffer<int>>& frames)
{
    out = std::make_unique<Ring>(bytes);
    analyse = std::make_unique<Ring>(bytes);
    // One entry per frame: 8192 bytes of 16-bit stereo give 8192 / (2 * 2) = 2048 entries. Init's
    // fallback to two channels keeps the divisor above zero.
    frames = std::make_unique<GeneralCircularBuffer<int>>(bytes / (channels_ * bytesPerSample_));
    bool ok = true;
    if (!out->Init())
        out.reset(), ok = false;
    if (!analyse->Init())
        analyse.reset(), ok = false;
    if (!frames->Init())
        frames.reset(), ok = false;
    else
        frames->Fill(0xff);
    return ok;
}

bool VstSource::Init(int bytes, const std::string& name, int trackNumber, float sampleRate,
                     int framesPerBlock, int channels)
{
    name_ = name;
    trackNumber_ = trackNumber;
    sampleRate_ = sampleRate;
    currentFrames_ = stableFrames_ = framesPerBlock;
    channels_ = channels > 0 ? channels : 2;
    bufferSize_ = bytes;
    bool ok = makeRings(bytes, out_, analyse_, frameRing_);
    if (!ok)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error in circular buffer initialisation");
    // Set even when a ring failed, because Close returns early without it.
    initialised_ = true;
    return ok;
}

void VstSource::Close()
{
    if (!initialised_)
        return;
    // Waits for a read or write in progress, so no ring is freed while in use.
    std::scoped_lock lock(resizeLock_, readLock_, writeLock_);
    out_.reset();
    analyse_.reset();
    frameRing_.reset();
    initialised_ = false;
}

bool VstSource::ResizeCircularBuffer(int bytes)
{
    std::lock_guard<std::mutex> resize(resizeLock_);
    std::lock_guard<std::mutex> reading(readLock_);
    std::lock_guard<std::mutex> writing(writeLock_);
    std::unique_ptr<Ring> out, analyse;
    std::unique_ptr<GeneralCircularBuffer<int>> frames;
    // The old rings are replaced only once all new ones exist, so a failure leaves the track at
    // its former size. Audio still waiting in the old rings is not carried over.
    if (!makeRings(bytes, out, analyse, frames))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error : fail to resize circular buffers");
        return false;
    }
    out_ = std::move(out);
    analyse_ = std::move(analyse);
    frameRing_ = std::move(frames);
    bufferSize_ = bytes;
    return true;
}

void VstSource::SetBufferReadWriteInitialDistance()
{
    std::lock_guard<std::mutex> resize(resizeLock_);
    std::lock_guard<std::mutex> reading(readLock_);
    std::lock_guard<std::mutex> writing(writeLock_);
    for (Ring* ring : {out_.get(), analyse_.get()})
        if (ring && ring->GetCount() > 0)
        {
            // Puts the writer half a ring ahead, on an even byte so that samples stay whole. With
            // 4096 bytes and the reader at 4000, 6048 wraps to 1952.
            int h = ring->GetCount() / 2 + ring->GetReadIndex();
            if (h % 2)
                ++h;
            ring->SetWriteIndex(h % ring->GetCount());
        }
}

// A new length becomes stable once five further blocks repeat it: going from 512 to 480, the sixth
// block of 480 sets it. Returning to the stable length cancels the change. The changed flag lasts
// until the next call.
void VstSource::SetNbSamplesBuffer(int frames)
{
    stableChanged_ = false;
    if (frames != currentFrames_)
    {
        currentFrames_ = frames;
        if (!changing_)
        {
            changing_ = true;
            countdown_ = 5;
        }
        else if (frames == stableFrames_)
            changing_ = false;
        return;
    }
    if (changing_ && --countdown_ == 0)
    {
        stableFrames_ = frames;
        stableChanged_ = true;
        changing_ = false;
    }
}

void VstSource::SetStableNbSamplesBuffer(int frames)
{
    stableFrames_ = frames;
    stableChanged_ = true;
}

// A restart moves both positions, so the writer needs the read lock for it; when the reader holds
// it the rest of the block is dropped rather than waited for.
void VstSource::write(bool output, const char* bytes, int count, bool align)
{
    std::unique_lock<std::mutex> lock(writeLock_, std::try_to_lock);
    Ring* ring = output ? out_.get() : analyse_.get();
    if (!lock.owns_lock() || !ring || !ring->IsAllocated())
        return;
    const int n = ring->GetCount();
    char* data = ring->GetData();
    int w = ring->GetWriteIndex();
    auto advance = [&]() -> bool
    {
        w = (w + 1) % n;
        ring->SetWriteIndex(w);
        if (w != ring->GetReadIndex())
            return true;
        std::unique_lock<std::mutex> reader(readLock_, std::try_to_lock);
        if (!reader.owns_lock())
            return false;
        ring->Reset();
        w = ring->GetWriteIndex();
        return true;
    };
    // An odd position means half a sample was left behind; one zero byte completes it, so the
    // block starts on a sample boundary.
    if (align && (w % 2))
    {
        data[w] = 0;
        if (!advance())
            return;
    }
    for (int i = 0; i < count; ++i)
    {
        data[w] = bytes[i];
        if (!advance())
            return;
    }
}

void VstSource::read(bool output, char* bytes, int count, bool align)
{
    std::unique_lock<std::mutex> lock(readLock_, std::try_to_lock);
    Ring* ring = output ? out_.get() : analyse_.get();
    if (!lock.owns_lock() || !ring || !ring->IsAllocated())
    {
        std::fill(bytes, bytes + count, 0);
        return;
    }
    const int n = ring->GetCount();
    char* data = ring->GetData();
    int r = ring->GetReadIndex();
    auto advance = [&]() -> bool
    {
        r = (r + 1) % n;
        ring->SetReadIndex(r);
        if (r != ring->GetWriteIndex())
            return true;
        // Only tried, never waited for: the writer may hold its lock while trying for this one.
        std::unique_lock<std::mutex> writer(writeLock_, std::try_to_lock);
        if (!writer.owns_lock())
            return false;
        ring->Reset();
        r = ring->GetReadIndex();
        return true;
    };
    int i = 0;
    if (align && (r % 2))
    {
        data[r] = 0;
        if (!advance())
        {
            std::fill(bytes, bytes + count, 0);
            return;
        }
    }
    for (; i < count; ++i)
    {
        bytes[i] = data[r];
        // Clearing consumed bytes keeps old audio from sounding again when resynchronisation moves
        // the writer ahead over them.
        data[r] = 0;
        if (!advance())
        {
            // Byte i was already delivered, so silence starts after it.
            std::fill(bytes + i + 1, bytes + count, 0);
            return;
        }
    }
}

// A busy or absent ring also gives 0, which the caller cannot tell from a real zero byte.
char VstSource::ReadBufferOut()
{
    char c = 0;
    read(true, &c, 1, false);
    return c;
}

char VstSource::ReadBufferAnalyse()
{
    char c = 0;
    read(false, &c, 1, false);
    return c;
}
