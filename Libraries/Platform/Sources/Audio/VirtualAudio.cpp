/*
 * Simulates a stereo sound device inside the process, with one slot for a started input stream and
 * one for a started output stream. Starting a stream puts it in its slot; FeedInput and PullOutput
 * then run its callback on the calling thread. One mutex guards the slots, the flags and the
 * callbacks, so a stop waits for a running callback. When a sound file is named in the
 * environment, a background thread feeds it to the input stream, and that thread must be started
 * and joined without the mutex held.
 */
#include "Audio/VirtualAudio.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace PlatformAudio
{
namespace
{
class VirtualStream;

// The one process-wide virtual device. The mutex serialises feeds, pulls, starts and stops, so
// that no callback runs after a stream stopped or closed.
struct Device
{
    std::mutex mutex;
    bool present = true;
    unsigned flags = 0;
    VirtualStream* input = nullptr;  // started input stream
    VirtualStream* output = nullptr; // started output stream
};

Device& device()
{
    static Device d;
    return d;
}

// The sound of a file played on the virtual input in real time, looped, while the input stream
// runs: the file named by MRV_VIRTUAL_AUDIO_INPUT_FILE, raw interleaved 16-bit stereo at 44100 Hz.
// It lets a whole program (not only a test driving FeedInput) hear a known sound.
class FileFeeder
{
public:
    ~FileFeeder() { Stop(); }
    void Start(int frames)
    {
        // Ends an earlier run first: assigning to a thread object that is still joinable would
        // terminate the program.
        Stop();
        const char* file = std::getenv("MRV_VIRTUAL_AUDIO_INPUT_FILE");
        if (!file || !*file || frames < 1)
            return;
        std::vector<std::int16_t> sound;
        if (std::FILE* f = std::fopen(file, "rb"))
        {
            std::int16_t buffer[4096];
            // Reads whole 16-bit samples, up to 4096 at a time, until the end of the file.
            for (std::size_t n; (n = std::fread(buffer, 2, 4096, f)) > 0;)
                sound.insert(sound.end(), buffer, buffer + n);
            std::fclose(f);
        }
        // Needs at least one chunk of stereo sound. As frames is 1 or more, this also keeps total
        // above zero for the modulo below.
        if (sound.size() < static_cast<std::size_t>(2 * frames))
            return;
        running_ = true;
        thread_ = std::thread(
            [this, frames, sound = std::move(sound)]
            {
                const std::size_t total = sound.size() / 2;
                std::vector<std::int16_t> chunk(static_cast<std::size_t>(2 * frames));
                std::size_t at = 0;
                auto next = std::chrono::steady_clock::now();
                // One chunk's playing time: 441 frames last 10000 microseconds.
                const auto period =
                    std::chrono::microseconds(static_cast<long long>(frames) * 1000000 / 44100);
                while (running_)
                {
                    // The position wraps inside a chunk, so the loop has no gap at the end of the
                    // sound.
                    for (int i = 0; i < frames; ++i, at = (at + 1) % total)
                    {
                        chunk[2 * static_cast<std::size_t>(i)] = sound[2 * at];
                        chunk[2 * static_cast<std::size_t>(i) + 1] = sound[2 * at + 1];
                    }
                    VirtualAudio::FeedInput(chunk.data(), frames);
                    // Steps from the last due time, not from now, so the time spent in callbacks
                    // does not add up as delay.
                    next += period;
                    std::this_thread::sleep_until(next);
                }
            });
    }
    // Without the device mutex held: the thread takes it to feed.
    void Stop()
    {
        // The flag must fall before the join, or the loop would not end. The join can last for the
        // rest of a sleep, about one chunk.
        running_ = false;
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::atomic<bool> running_{false};
    std::thread thread_;
};

// First reached after device() has been used, so at exit it is destroyed before the device, and
// its thread is joined while the mutex still exists.
FileFeeder& feeder()
{
    static FileFeeder f;
    return f;
}

class VirtualStream : public Stream
{
public:
    VirtualStream(Direction direction, int channels, int frames, StreamCallback callback, void* context)
        : direction_(direction), channels_(channels), frames_(frames), callback_(callback), context_(context),
          pending_(static_cast<std::size_t>(channels * frames))
    {
    }
    // Empties the slot, so the device keeps no pointer to a destroyed stream.
    ~VirtualStream() override { Stop(); }

    bool Start() override
    {
        {
            std::lock_guard<std::mutex> lock(device().mutex);
            VirtualStream*& slot = direction_ == Direction::Input ? device().input : device().output;
            // One started stream per direction: a second one is refused, while starting the same
            // one again succeeds.
            if (slot && slot != this)
                return false;
            slot = this;
        }
        // Outside the lock, because the feeder joins its old thread first, and that thread may be
        // waiting for the mutex.
        if (direction_ == Direction::Input)
            feeder().Start(frames_);
        return true;
    }

    void Stop() override
    {
        bool wasInput = false;
        {
            std::lock_guard<std::mutex> lock(device().mutex);
            VirtualStream*& slot = direction_ == Direction::Input ? device().input : device().output;
            // Only the stream that holds the input slot may stop the feeder; destroying one that
            // was not started leaves another's sound running.
            wasInput = slot == this && direction_ == Direction::Input;
            if (slot == this)
                slot = nullptr;
            // A partly gathered block is dropped, so a restart begins with fresh samples.
            pendingFrames_ = 0;
        }
        if (wasInput)
            feeder().Stop();
    }

    bool IsActive() override
    {
        std::lock_guard<std::mutex> lock(device().mutex);
        return (direction_ == Direction::Input ? device().input : device().output) == this;
    }

    // Under the device mutex.
    int Feed(const std::int16_t* samples, int frames, unsigned flags)
    {
        int calls = 0;
        while (frames > 0)
        {
            // With blocks of 256 and 200 frames waiting, a feed of 100 takes 56, makes one
            // callback and leaves 44 waiting.
            int take = std::min(frames, frames_ - pendingFrames_);
            std::copy(samples, samples + take * channels_, pending_.begin() + pendingFrames_ * channels_);
            pendingFrames_ += take;
            samples += take * channels_;
            frames -= take;
            if (pendingFrames_ == frames_)
            {
                // Runs with the device mutex held. The mutex is not recursive, so a callback must
                // not start, stop or query a virtual stream, nor feed or pull.
                callback_(pending_.data(), nullptr, frames_, flags, context_);
                pendingFrames_ = 0;
                ++calls;
            }
        }
        return calls;
    }

    void Pull(std::int16_t* samples, int frames, unsigned flags)
    {
        // Only whole blocks are made: asked for 600 frames with blocks of 256, it fills 512 and
        // leaves the last 88 untouched.
        for (int done = 0; done + frames_ <= frames; done += frames_)
            callback_(nullptr, samples + done * channels_, frames_, flags, context_);
    }

    int GetFrames() const { return frames_; }
    int GetDeviceRate() const override { return 44100; }

private:
    Direction direction_;
    int channels_;
    int frames_;
    StreamCallback callback_;
    void* context_;
    std::vector<std::int16_t> pending_;
    int pendingFrames_ = 0;
};

class VirtualSystem : public System
{
public:
    int GetAPICount() override { return 1; }
    std::string GetAPIName(int) override { return "Virtual"; }
    int GetDefaultAPI() override { return 0; }

    std::vector<DeviceInfo> GetDevices(int api) override
    {
        std::lock_guard<std::mutex> lock(device().mutex);
        if (api != 0 || !device().present)
            return {};
        return {{"Virtual Input", "virtual-in", 2, 0}, {"Virtual Output", "virtual-out", 0, 2}};
    }

    // The requested sample rate is ignored; the stream reports 44100. The uids must match the ones
    // GetDevices lists.
    std::unique_ptr<Stream> OpenStream(Direction direction, const std::string& uid, int channels, int,
                                       int frames, StreamCallback callback, void* context, int& status,
                                       std::string& error) override
    {
        bool present;
        {
            std::lock_guard<std::mutex> lock(device().mutex);
            present = device().present;
        }
        const char* expected = direction == Direction::Input ? "virtual-in" : "virtual-out";
        if (!present || uid != expected || channels < 1 || channels > 2 || frames < 1 || !callback)
        {
            status = -1;
            error = "no such virtual device";
            return nullptr;
        }
        status = 0;
        return std::make_unique<VirtualStream>(direction, channels, frames, callback, context);
    }
};
} // namespace

// Every system made here shares the one process-wide device.
std::unique_ptr<System> VirtualAudio::CreateSystem()
{
    return std::make_unique<VirtualSystem>();
}

// Affects listing and opening only; a stream that is already open keeps running.
void VirtualAudio::SetDevicesPresent(bool present)
{
    std::lock_guard<std::mutex> lock(device().mutex);
    device().present = present;
}

int VirtualAudio::FeedInput(const std::int16_t* samples, int frames)
{
    std::lock_guard<std::mutex> lock(device().mutex);
    if (!device().input)
        return 0;
    // The flags are read once per feed, so all callbacks of one feed report the same ones.
    return device().input->Feed(samples, frames, device().flags);
}

bool VirtualAudio::PullOutput(std::int16_t* samples, int frames)
{
    std::lock_guard<std::mutex> lock(device().mutex);
    if (!device().output)
        return false;
    device().output->Pull(samples, frames, device().flags);
    return true;
}

void VirtualAudio::SetFlags(unsigned flags)
{
    std::lock_guard<std::mutex> lock(device().mutex);
    device().flags = flags;
}

bool VirtualAudio::IsInputRunning()
{
    std::lock_guard<std::mutex> lock(device().mutex);
    return device().input != nullptr;
}

bool VirtualAudio::IsOutputRunning()
{
    std::lock_guard<std::mutex> lock(device().mutex);
    return device().output != nullptr;
}
} // namespace PlatformAudio
