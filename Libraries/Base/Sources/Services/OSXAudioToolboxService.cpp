/*
 * Runs one input and one output stream of 16-bit samples and hands each block to the audio
 * observers. Init reads the device lists, applies the saved choices and opens the streams; Start
 * and Stop run them, and a changed device or frame count reopens them through resetDevices. Entry
 * 0 of each device list is "No Audio", so a selected index of 0 means that side has no stream. The
 * stream callbacks only count overruns, which a monitor thread logs, and device failures collect
 * in problems_ until TakeDeviceNotice words them for the user.
 */
#include "Services/OSXAudioToolboxService.h"

#include <chrono>
#include <cwchar>

#include "Audio/AudioSystem.h"
#include "Framework/Trace.h"
#include "Services/AudioServiceEvent.h"
#include "System/StringService.h"

namespace
{
const char* const kNoAudio = "No Audio";
const std::size_t kMaxNameBytes = 127;
const int kMaxFrameCount = 16384;

// Device and driver names are held as narrow strings, so names to look up are converted first; the
// second conversion serves when the first reports failure.
std::string toNarrow(const std::wstring& text)
{
    std::string out;
    if (!StringService::Native_to_MultiByte(text, out))
        out = StringService::Convert(text);
    return out;
}
} // namespace

OSXAudioToolboxService::OSXAudioToolboxService() = default;

// A system passed in is used as it is; with null, the first readHardwareInfos creates one.
OSXAudioToolboxService::OSXAudioToolboxService(std::unique_ptr<PlatformAudio::System> system)
    : system_(std::move(system)), systemTried_(system_ != nullptr)
{
}

// The streams hold this object as their callback context, so they must be gone before its members
// are.
OSXAudioToolboxService::~OSXAudioToolboxService()
{
    Close();
}

// Applies saved preferences. The driver comes first, because changing it rebuilds the device lists
// and resets both selections. A name that is not found leaves the selection alone, which the
// comparison afterwards detects and records for the notice.
bool OSXAudioToolboxService::Init(const std::wstring& api, const std::wstring& input,
                                  const std::wstring& output, int frameCount)
{
    // An empty name was never chosen; "No Audio" is a choice of no device.
    const auto chosen = [](const std::wstring& name) { return !name.empty() && name != L"No Audio"; };
    readHardwareInfos();
    if (!SelectAPI(api) && system_)
        problems_.push_back({DeviceProblem::Driver, api, std::string()});
    SetFrameCount(frameCount);
    SelectInput(input);
    if (chosen(input) && GetSelectedInput() != input)
        problems_.push_back({DeviceProblem::Input, input, std::string()});
    SelectOutput(output);
    if (chosen(output) && GetSelectedOutput() != output)
        problems_.push_back({DeviceProblem::Output, output, std::string()});
    return Init();
}

bool OSXAudioToolboxService::Init()
{
    // Both sides are tried before the results are combined; a direct && would skip the input when
    // the output fails.
    bool outputMade = createOutputQueue();
    bool inputMade = createInputQueue();
    return outputMade && inputMade;
}

// Rebuilds both lists and puts both selections back to "No Audio", so a caller has to select its
// devices again.
void OSXAudioToolboxService::readHardwareInfos()
{
    inputDevices_.clear();
    outputDevices_.clear();
    inputDevices_.push_back({-1, kNoAudio, ""});
    outputDevices_.push_back({-1, kNoAudio, ""});
    selectedInput_ = 0;
    selectedOutput_ = 0;

    // Creation is tried once; after a failure, later calls go on with only "No Audio" in the
    // lists.
    if (!systemTried_)
    {
        systemTried_ = true;
        system_ = PlatformAudio::CreateSystem();
    }
    if (!system_)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"OSXAudioToolboxService::readHardwareInfos - Couldn't get info about list of audio "
                       L"devices : %d",
                       -1);
        return;
    }
    // A negative index means no driver was chosen and the system's default applies.
    int api = selectedAPI_ >= 0 ? selectedAPI_ : system_->GetDefaultAPI();
    std::vector<PlatformAudio::DeviceInfo> devices = system_->GetDevices(api);
    if (devices.empty())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"OSXAudioToolboxService::readHardwareInfos - No Devices Available");
        return;
    }
    Trace::UserLog(__FILE_NAME__, __LINE__,
                   L"OSXAudioToolboxService::readHardwareInfos - Found %d audio devices",
                   static_cast<int>(devices.size()));
    // Inputs in the first pass, outputs in the second; a device with channels in both directions
    // enters both lists.
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < devices.size(); ++i)
        {
            const PlatformAudio::DeviceInfo& device = devices[i];
            // Streams are opened by uid, so a device without one could not be used.
            if ((pass == 0 ? device.maxInputChannels : device.maxOutputChannels) == 0 || device.uid.empty())
                continue;
            std::string name = device.name.substr(0, kMaxNameBytes);
            (pass == 0 ? inputDevices_ : outputDevices_).push_back({static_cast<int>(i), name, device.uid});
            Trace::UserLog(__FILE_NAME__, __LINE__,
                           pass == 0 ? L"OSXAudioToolboxService::readHardwareInfos - Audio Input : %s"
                                     : L"OSXAudioToolboxService::readHardwareInfos - Audio Output : %s",
                           name.c_str());
        }
}

// True also when there is nothing to do: "No Audio" selected, no audio system, or a stream already
// open. False only when opening fails, and then the selection has fallen back to "No Audio".
bool OSXAudioToolboxService::createInputQueue()
{
    if (selectedInput_ <= 0 || !system_ || m_inAQ_)
        return true;
    // No input stream exists at this point, so no callback can be using the buffer while it is
    // resized. 512 frames of 2 channels need 1024 samples.
    inputBuffer_.assign(static_cast<std::size_t>(frameCount_ * channelCount_), 0);
    int status = 0;
    std::string error;
    m_inAQ_ =
        system_->OpenStream(PlatformAudio::Direction::Input, inputDevices_[selectedInput_].uid, channelCount_,
                            sampleRate_, frameCount_, inputCallback, this, status, error);
    if (!m_inAQ_)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"OSXAudioToolboxService::Init AudioQueueNewInput ERROR: %d (%s)", status,
                       error.c_str());
        failed(DeviceProblem::Input, error);
        return false;
    }
    // A different device rate is no failure; blocks are still requested at sampleRate_.
    if (m_inAQ_->GetDeviceRate() != sampleRate_)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Audio input \"%s\" runs at %d Hz, converted to %d Hz",
                       inputDevices_[selectedInput_].name.c_str(), m_inAQ_->GetDeviceRate(), sampleRate_);
    return true;
}

// Same contract as createInputQueue, for the output side.
bool OSXAudioToolboxService::createOutputQueue()
{
    if (selectedOutput_ <= 0 || !system_ || m_outAQ_)
        return true;
    outputBufferSize_ = bytesPerSample_ * channelCount_ * frameCount_;
    int status = 0;
    std::string error;
    m_outAQ_ =
        system_->OpenStream(PlatformAudio::Direction::Output, outputDevices_[selectedOutput_].uid,
                            channelCount_, sampleRate_, frameCount_, outputCallback, this, status, error);
    if (!m_outAQ_)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"OSXAudioToolboxService::Init AudioQueueNewOutput ERROR: %d (%s)", status,
                       error.c_str());
        failed(DeviceProblem::Output, error);
        return false;
    }
    if (m_outAQ_->GetDeviceRate() != sampleRate_)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Audio output \"%s\" runs at %d Hz, converted from %d Hz",
                       outputDevices_[selectedOutput_].name.c_str(), m_outAQ_->GetDeviceRate(), sampleRate_);
    return true;
}

void OSXAudioToolboxService::failed(DeviceProblem::Kind kind, const std::string& error)
{
    // Nothing plays on that side: it says "No Audio" rather than the device that failed.
    std::atomic<int>& selected = kind == DeviceProblem::Input ? selectedInput_ : selectedOutput_;
    // The name is read before the selection is cleared, or the notice would name "No Audio" as the
    // culprit. The error is never left empty, because TakeDeviceNotice takes an empty one to mean
    // a device that was not found.
    problems_.push_back({kind,
                         kind == DeviceProblem::Input ? GetInputName(selected) : GetOutputName(selected),
                         error.empty() ? std::string("it did not start") : error});
    selected = 0;
}

// Returns false only when already running. A stream that does not start is dropped and reported
// through problems_, while the other side carries on.
bool OSXAudioToolboxService::Start()
{
    if (running_.load())
        return false;
    // Set before the streams start, because the callbacks drop input and write silence while it is
    // false.
    running_.store(true);
    if (m_outAQ_ && !m_outAQ_->Start())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"OSXAudioToolboxService::Start AudioQueueStart output ERROR");
        m_outAQ_.reset();
        failed(DeviceProblem::Output, std::string());
    }
    if (m_inAQ_ && !m_inAQ_->Start())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"OSXAudioToolboxService::Start AudioQueueStart input ERROR");
        m_inAQ_.reset();
        failed(DeviceProblem::Input, std::string());
    }
    startMonitor();
    return true;
}

// Clears the flag first, so callbacks still arriving deliver nothing to the observers. The streams
// stay open for another Start.
void OSXAudioToolboxService::Stop()
{
    if (!running_.load())
        return;
    running_.store(false);
    if (m_outAQ_)
        m_outAQ_->Stop();
    if (m_inAQ_)
        m_inAQ_->Stop();
    stopMonitor();
}

// Works in any state: Stop returns at once when not running, and resetting an empty pointer does
// nothing.
void OSXAudioToolboxService::Close()
{
    Stop();
    // Destroying a stream closes it and waits for a callback that is running.
    m_outAQ_.reset();
    m_inAQ_.reset();
}

// Reopens the streams with the current selection and frame count. If none were open and the
// service is stopped, nothing is opened, which lets Init change several settings before it creates
// the streams once.
void OSXAudioToolboxService::resetDevices()
{
    if (!running_.load())
    {
        // Streams made for the old selection or frame count are made again for the next Start.
        if (m_outAQ_ || m_inAQ_)
        {
            Close();
            createOutputQueue();
            createInputQueue();
        }
        return;
    }
    // A side whose device fails goes to "No Audio"; the other plays on.
    Close();
    createOutputQueue();
    createInputQueue();
    Start();
}

int OSXAudioToolboxService::GetAPICount()
{
    return system_ ? system_->GetAPICount() : 0;
}

std::wstring OSXAudioToolboxService::GetAPIName(int index)
{
    return system_ ? StringService::Convert(system_->GetAPIName(index)) : std::wstring();
}

// An empty name succeeds and keeps the current driver. An unknown name, or a missing audio system,
// gives false.
bool OSXAudioToolboxService::SelectAPI(const std::wstring& name)
{
    if (!system_)
        return false;
    if (name.empty())
        return true; // the system's default
    std::string narrow = toNarrow(name);
    for (int i = 0; i < system_->GetAPICount(); ++i)
        if (system_->GetAPIName(i) == narrow)
        {
            // Naming the default driver while none was chosen only records its index: the lists
            // already come from it, so streams and selections survive.
            if (i != selectedAPI_ && !(selectedAPI_ < 0 && i == system_->GetDefaultAPI()))
            {
                selectedAPI_ = i;
                bool wasRunning = running_.load();
                // Closed before the lists are rebuilt, since the open streams belong to the old
                // driver's devices. Both sides are then at "No Audio".
                Close();
                readHardwareInfos();
                // No stream is open here, but the service counts as running again, so the next
                // SelectInput or SelectOutput opens and starts its device at once.
                if (wasRunning)
                    Start();
            }
            else
                selectedAPI_ = i;
            return true;
        }
    return false;
}

std::wstring OSXAudioToolboxService::GetSelectedAPI()
{
    if (!system_)
        return std::wstring();
    return GetAPIName(selectedAPI_ >= 0 ? selectedAPI_ : system_->GetDefaultAPI());
}

bool OSXAudioToolboxService::IsInputEnabled()
{
    return running_.load() && selectedInput_ > 0;
}

int OSXAudioToolboxService::GetInputCount()
{
    return static_cast<int>(inputDevices_.size());
}

// Any index outside the list reads as "No Audio" instead of failing.
std::wstring OSXAudioToolboxService::GetInputName(int index)
{
    if (index < 0 || index >= GetInputCount())
        return L"No Audio";
    return StringService::Convert(inputDevices_[index].name);
}

// An unknown name changes nothing, and choosing the current device again does not interrupt the
// sound. With equal names the first entry wins.
void OSXAudioToolboxService::SelectInput(const std::wstring& name)
{
    std::string narrow = toNarrow(name);
    for (int i = 0; i < GetInputCount(); ++i)
        if (inputDevices_[i].name == narrow)
        {
            // Kept because a failing device makes failed() overwrite the selection with 0.
            const int previous = selectedInput_;
            if (i != previous)
            {
                selectedInput_ = i;
                resetDevices();
                // A device that cannot be used gives way to the one that played.
                if (selectedInput_ == 0 && i != 0 && previous > 0)
                {
                    // With device 2 playing and device 3 failing to open, the selection goes 2, 3,
                    // 0 and back to 2. The recorded problem stays, so the user still hears about
                    // device 3. If device 2 now fails as well, the side remains at "No Audio".
                    selectedInput_ = previous;
                    resetDevices();
                }
            }
            return;
        }
}

std::wstring OSXAudioToolboxService::GetSelectedInput()
{
    return GetInputName(selectedInput_);
}

bool OSXAudioToolboxService::IsOutputEnabled()
{
    return running_.load() && selectedOutput_ > 0;
}

int OSXAudioToolboxService::GetOutputCount()
{
    return static_cast<int>(outputDevices_.size());
}

std::wstring OSXAudioToolboxService::GetOutputName(int index)
{
    if (index < 0 || index >= GetOutputCount())
        return L"No Audio";
    return StringService::Convert(outputDevices_[index].name);
}

// Works like SelectInput. As resetDevices reopens both sides, a new output device briefly
// interrupts the input too.
void OSXAudioToolboxService::SelectOutput(const std::wstring& name)
{
    std::string narrow = toNarrow(name);
    for (int i = 0; i < GetOutputCount(); ++i)
        if (outputDevices_[i].name == narrow)
        {
            const int previous = selectedOutput_;
            if (i != previous)
            {
                selectedOutput_ = i;
                resetDevices();
                // A device that cannot be used gives way to the one that played.
                if (selectedOutput_ == 0 && i != 0 && previous > 0)
                {
                    selectedOutput_ = previous;
                    resetDevices();
                }
            }
            return;
        }
}

std::wstring OSXAudioToolboxService::GetSelectedOutput()
{
    return GetOutputName(selectedOutput_);
}

// Builds one line per recorded problem, joined by line breaks, and empties the list, so a second
// call returns nothing until something new goes wrong.
std::wstring OSXAudioToolboxService::TakeDeviceNotice()
{
    std::wstring notice;
    for (const DeviceProblem& problem : problems_)
    {
        wchar_t line[1024];
        if (problem.kind == DeviceProblem::Driver)
            std::swprintf(line, 1024, L"The audio driver \"%ls\" is not available: Morvane uses \"%ls\".",
                          problem.name.c_str(), GetSelectedAPI().c_str());
        else
        {
            const bool input = problem.kind == DeviceProblem::Input;
            const wchar_t* side = input ? L"input" : L"output";
            // Read now and not when the problem arose, so the line names the device in use after
            // any fallback.
            const std::wstring now = input ? GetSelectedInput() : GetSelectedOutput();
            // An empty error comes from Init, where the saved name was not in the list; failed()
            // supplies a text for a device that was found but could not be used.
            if (problem.error.empty())
                std::swprintf(
                    line, 1024,
                    L"The audio %ls \"%ls\" chosen in the preferences is not available: the audio %ls "
                    L"is \"%ls\".",
                    side, problem.name.c_str(), side, now.c_str());
            else
                std::swprintf(line, 1024,
                              L"The audio %ls \"%ls\" cannot be used (%s): the audio %ls is \"%ls\".", side,
                              problem.name.c_str(), problem.error.c_str(), side, now.c_str());
        }
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Audio: %ls", line);
        notice += (notice.empty() ? L"" : L"\n") + std::wstring(line);
    }
    problems_.clear();
    return notice;
}

// An unchanged or refused count leaves the streams untouched and notifies nobody. 16384 is the
// largest count accepted.
void OSXAudioToolboxService::SetFrameCount(int frames)
{
    if (frames == frameCount_)
        return;
    // The preferences offer 256 to 2048 frames; a count far beyond that (a damaged preferences
    // file) had every reader of the blocks allocate gigabytes at start-up.
    if (frames <= 0 || frames > kMaxFrameCount)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Audio: a buffer of %d frames refused, %d frames kept",
                       frames, frameCount_);
        return;
    }
    // Stored before the reset, because the reopened streams and the input buffer take their size
    // from it. The observers hear of the change last, when the streams already use the new size.
    frameCount_ = frames;
    resetDevices();
    AudioServiceEvent event(AudioServiceEvent::kFrameCountChanged, 0, nullptr);
    NotifyAudioObservers(event);
}

// Called by the stream with the service as context. Copies the block, filters the copy and gives
// it to the observers within the call.
void OSXAudioToolboxService::inputCallback(const std::int16_t* input, std::int16_t*, int frames,
                                           unsigned flags, void* context)
{
    auto* self = static_cast<OSXAudioToolboxService*>(context);
    // Logging is left to the monitor thread. Relaxed order is enough, since no other data depends
    // on the counter.
    if (flags)
        self->overruns_.fetch_add(1, std::memory_order_relaxed);
    if (!self->running_.load(std::memory_order_acquire) || !input || frames <= 0)
        return;
    int count = frames * self->channelCount_;
    // A block larger than the buffer is cut to fit, so the copy never writes past its end.
    if (count > static_cast<int>(self->inputBuffer_.size()))
        count = static_cast<int>(self->inputBuffer_.size());
    // FilterInput gets a modifiable pointer, while the stream's own block is const, so it works on
    // the copy.
    std::int16_t* samples = self->inputBuffer_.data();
    for (int i = 0; i < count; ++i)
        samples[i] = input[i];
    self->FilterInput(samples, count);
    // The event takes its size in bytes, whereas the filter above was given a number of samples.
    AudioServiceEvent event(AudioServiceEvent::kInputReady, count * self->bytesPerSample_, samples);
    self->NotifyAudioObservers(event);
}

// The observers write straight into the stream's block, so they must finish before this returns.
void OSXAudioToolboxService::outputCallback(const std::int16_t*, std::int16_t* output, int frames,
                                            unsigned flags, void* context)
{
    auto* self = static_cast<OSXAudioToolboxService*>(context);
    if (flags)
        self->overruns_.fetch_add(1, std::memory_order_relaxed);
    int bytes = frames * self->channelCount_ * self->bytesPerSample_;
    if (!self->running_.load(std::memory_order_acquire) || !output)
    {
        // Silence has to be written out, or the stream would play whatever the block happened to
        // hold.
        if (output)
            for (int i = 0; i < frames * self->channelCount_; ++i)
                output[i] = 0;
        return;
    }
    AudioServiceEvent event(AudioServiceEvent::kOutputToFill, bytes, output);
    self->NotifyAudioObservers(event);
}

void OSXAudioToolboxService::startMonitor()
{
    // Assigning to a std::thread that is still joinable ends the program, so an earlier monitor is
    // joined first.
    stopMonitor();
    {
        std::lock_guard<std::mutex> lock(monitorMutex_);
        // Left true by the previous stop; the new thread would otherwise leave its loop at once.
        monitorStop_ = false;
    }
    // Starts from the present total, so overruns of an earlier run are not reported again.
    long baseline = overruns_.load(std::memory_order_relaxed);
    monitor_ = std::thread([this, baseline] { monitorLoop(baseline); });
}

// Does nothing when no monitor was started. Otherwise it returns only after the thread has ended.
void OSXAudioToolboxService::stopMonitor()
{
    if (!monitor_.joinable())
        return;
    {
        // Setting the flag under the mutex keeps the monitor from testing it just before the
        // change and then sleeping through the wake-up. The lock is released before the join,
        // because the monitor needs it to finish.
        std::lock_guard<std::mutex> lock(monitorMutex_);
        monitorStop_ = true;
    }
    monitorWake_.notify_all();
    monitor_.join();
}

void OSXAudioToolboxService::monitorLoop(long reported)
{
    std::unique_lock<std::mutex> lock(monitorMutex_);
    while (!monitorStop_)
    {
        // Sleeps for up to a second, but a stop wakes it early. The check below still runs once
        // after that, so the last overruns are logged too.
        monitorWake_.wait_for(lock, std::chrono::seconds(1), [this] { return monitorStop_; });
        long now = overruns_.load(std::memory_order_relaxed);
        if (now != reported)
        {
            // One line covers everything since the last report: with 5 reported and 8 counted it
            // says 3 overruns, 8 in all.
            Trace::UserLog(__FILE_NAME__, __LINE__,
                           L"OSXAudioToolboxService: %ld audio overruns (%ld in all)", now - reported, now);
            reported = now;
        }
    }
}
