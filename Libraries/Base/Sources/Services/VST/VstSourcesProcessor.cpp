/*
 * Runs the receive loop that turns network messages into ring audio and queued MIDI. Each pass
 * polls discovery and connection state, refreshes the list of announced servers, then takes stream
 * messages until none is delivered or the bound is reached. Audio is resampled and written to its
 * track's source at once, while MIDI is collected and handed on at the end of the pass. Init must
 * supply the input, the source list and the client before the thread can start, and close joins
 * the thread before dropping them.
 */
#include "Services/VST/VstSourcesProcessor.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cmath>

#include "Framework/Trace.h"
#include "Services/AudioTools.h"
#include "Services/VST/VSTinput.h"
#include "Services/VST/VstSource.h"
#include "TCPclient.h"

// A std::thread destroyed while still joinable ends the program, so it is joined here.
VstSourcesProcessor::~VstSourcesProcessor()
{
    StopReceiveThread();
}

bool VstSourcesProcessor::Init(VSTinput* input, std::list<VstSource*>* sources, TCPclient* client,
                               unsigned short factor, int channels, int framesPerBuffer, int sampleRate)
{
    input_ = input;
    sources_ = sources;
    client_ = client;
    factor_ = factor;
    channels_ = channels;
    framesPerBuffer_ = framesPerBuffer;
    outputSampleRate_ = sampleRate;
    initialised_ = input_ && sources_ && client_;
    return initialised_;
}

bool VstSourcesProcessor::StartReceiveThread()
{
    if (!initialised_ || thread_.joinable())
        return false;
    // Set before the thread exists; otherwise Entry could find it false and return at once.
    running_ = true;
    thread_ = std::thread([this] { Entry(); });
    return true;
}

void VstSourcesProcessor::StopReceiveThread()
{
    running_ = false;
    // A thread cannot join itself, so a call from the receive thread only clears the flag and the
    // loop ends after the current pass.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

void VstSourcesProcessor::close()
{
    StopReceiveThread();
    initialised_ = false;
    input_ = nullptr;
    sources_ = nullptr;
    client_ = nullptr;
}

void VstSourcesProcessor::Entry()
{
    while (running_)
    {
        try
        {
            // An exception leaving the thread function would terminate the program; a standard one
            // costs only the rest of this pass.
            rcvDataFromServer();
        }
        catch (const std::exception& e)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Network stream receive pass failed: %s", e.what());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The receive pass calls this with connectionLock_ held, so code notified from here must not call
// SetServerNameAutoConnect on the same thread.
void VstSourcesProcessor::changeConnectionStatus(bool connected)
{
    connected_ = connected;
    if (input_)
        input_->ConnectionStatusHasChanged(connected);
}

void VstSourcesProcessor::updateServerNameList(const std::list<std::string*>& announced)
{
    // If the GUI is reading the names, this update is skipped and no name ages.
    std::unique_lock<std::mutex> lock(namesLock_, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    for (const std::string* name : announced)
        serverNames_[*name] = 0;
    for (auto it = serverNames_.begin(); it != serverNames_.end();)
    {
        // An announced name is set to 0 and leaves this loop at 1. Each update without it adds
        // one, so it reaches 1000 after 999 of them and is erased on the next.
        if (it->second >= kForgetAfterUpdates)
            it = serverNames_.erase(it);
        else
            ++(it++)->second;
    }
}

void VstSourcesProcessor::GetServerNameList(std::list<std::string*>& names)
{
    std::lock_guard<std::mutex> lock(namesLock_);
    // Adds to whatever the list already holds; the caller must delete the strings.
    for (const auto& entry : serverNames_)
        names.push_back(new std::string(entry.first));
}

void VstSourcesProcessor::SetServerNameAutoConnect(const std::string& name)
{
    std::lock_guard<std::mutex> lock(connectionLock_);
    // Setting the same name again does not request a reconnect.
    if (name != autoConnectName_)
    {
        autoConnectName_ = name;
        reconnect_ = true;
    }
}

void VstSourcesProcessor::SetSizeFactorCircularBuffer(unsigned short factor)
{
    factor_ = factor;
    if (!sources_)
        return;
    // Sizes are in bytes, the last 2 being the bytes per sample: factor 4, 2 channels and 512
    // frames give 8192 bytes, or four buffers. A longer stable block replaces the buffer length.
    for (VstSource* s : *sources_)
        s->ResizeCircularBuffer(factor_ * channels_ *
                                std::max(framesPerBuffer_, s->GetStableNbSamplesBuffer()) * 2);
}

void VstSourcesProcessor::NotifyNbSamplesVjAppChange(int framesPerBuffer)
{
    framesPerBuffer_ = framesPerBuffer;
    if (!initialised_ || !sources_)
        return;
    for (VstSource* s : *sources_)
        if (s->GetStableNbSamplesBuffer() < framesPerBuffer_)
            s->ResizeCircularBuffer(framesPerBuffer_ * factor_ * channels_ * 2);
}

void VstSourcesProcessor::ResyncAllSources()
{
    if (!sources_)
        return;
    for (VstSource* s : *sources_)
        s->SetBufferReadWriteInitialDistance();
}

// Takes the given frame count as it is, without comparing it with the output buffer or the track's
// stable block.
void VstSourcesProcessor::ResizeBufferAllSources(int frames)
{
    if (!sources_)
        return;
    for (VstSource* s : *sources_)
        s->ResizeCircularBuffer(factor_ * frames * 2 * channels_);
}

void VstSourcesProcessor::writeBlock(const char* audio, int bytes, int frames, int track, int rate)
{
    // Converts the length to the output rate: 480 frames at 48000 become 441 at 44100.
    const int n = AudioTools::GetNbSamplesAfterResampling(frames, rate, outputSampleRate_);
    if (n <= 0)
        return;
    const std::size_t wanted = static_cast<std::size_t>(n) * channels_;
    // The buffer only grows, so its size may exceed the current block; the byte count below comes
    // from n instead.
    if (resampled_.size() < wanted)
        resampled_.resize(wanted);
    AudioTools::ConvertSampleRate(reinterpret_cast<const short*>(audio), bytes, frames, n * channels_ * 2,
                                  resampled_.data());
    resampledFrames_ = n;

    VstSource* source = nullptr;
    for (VstSource* s : *sources_)
        if (s->GetTrackNumber() == track)
        {
            source = s;
            break;
        }
    if (!source)
    {
        source = new VstSource;
        // If this fails the block is dropped, and the track's next block tries again.
        if (!source->Init(std::max(framesPerBuffer_, n) * factor_ * channels_ * 2, "tempName", track,
                          static_cast<float>(rate), frames, channels_))
        {
            delete source;
            return;
        }
        // Added only after Init succeeded, so the list never holds a source without rings. The
        // input owns it from here.
        input_->AddSource(source);
    }
    source->SetNbSamplesBuffer(n);
    // Done before the writes, since resizing discards ring contents and would lose this block.
    if (source->HasStableSizeChanged() && source->GetStableNbSamplesBuffer() > framesPerBuffer_)
        source->ResizeCircularBuffer(source->GetStableNbSamplesBuffer() * factor_ * channels_ * 2);
    const int count = n * channels_ * 2;
    source->WriteRangeBufferOut(reinterpret_cast<const char*>(resampled_.data()), count);
    source->WriteRangeBufferAnalyse(reinterpret_cast<const char*>(resampled_.data()), count);
}

void VstSourcesProcessor::rcvDataFromServer()
{
    if (!initialised_)
        return;
    std::list<std::vector<char>> midi;
    // Repeated while messages arrive, within a bound so that a stop request is seen soon.
    bool delivered = true;
    for (int repeat = 0; delivered && repeat < 1000; ++repeat)
    {
        bool discovery = false;
        {
            std::lock_guard<std::mutex> lock(connectionLock_);
            client_->ReceiveBroadcastedMessagesAndConnect(autoConnectName_, reconnect_, discovery);
            bool connected = client_->IsConnected();
            if (connected != connected_)
                changeConnectionStatus(connected);
            // Cleared under the lock that covered its use, so a name set afterwards still gets its
            // own reconnect.
            reconnect_ = false;
        }
        std::list<std::string*> announced;
        client_->getServerNameList(announced);
        updateServerNameList(announced);
        // The strings were copied into the map, and this pass owns the originals.
        for (std::string* s : announced)
            delete s;

        char* audio = nullptr;
        int bytes = 0, frames = 0, value2 = 0, track = 0, rate = 0;
        bool audioIn = false, midiIn = false;
        delivered =
            client_->rcvData(discovery, &audio, bytes, frames, value2, midi, track, rate, audioIn, midiIn);
        if (audioIn && audio)
            writeBlock(audio, bytes, frames, track, rate);
    }
    // Queued after the loop, so the pass's audio has been handled before its first MIDI message is
    // passed on.
    for (const std::vector<char>& m : midi)
        input_->QueueStreamMidi(static_cast<unsigned char>(m[0]), static_cast<unsigned char>(m[1]),
                                static_cast<unsigned char>(m[2]));
}
