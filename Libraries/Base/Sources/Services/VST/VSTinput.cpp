/*
 * Receives audio and MIDI from a network stream and mixes the audio into the output or into a
 * buffer for analysis. Init creates the client and the notifiers, then StartRcvSound creates the
 * processor, which works on sources_ through a pointer. Mixing reads the same list on the audio
 * thread, so sourcesLock_ guards it. Settings made before a processor exists are kept and handed
 * over when it is created. Close takes everything down and may be called again.
 */
#include "Services/VST/VSTinput.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Framework/Trace.h"
#include "Services/AudioService.h"
#include "Services/AudioServiceEvent.h"
#include "Services/MidiService.h"
#include "Services/VST/VstSource.h"
#include "Services/VST/VstSourcesProcessor.h"
#include "TCPclient.h"
#include "ZentilStreamLog.h"

VSTinput* VSTinput::instance_ = nullptr;

namespace
{
// Follows initialised_, so that IsInitialised can answer without touching the instance.
bool initialisedFlag = false;

// The streaming library logs on standard output; the performer finds its lines in the log too.
void forwardStreamLog(const char* line)
{
    std::string text(line);
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Network stream: %s", text.c_str());
}
} // namespace

VSTinput* VSTinput::Instance()
{
    if (!instance_)
        instance_ = new VSTinput;
    return instance_;
}

void VSTinput::DestroyInstance()
{
    if (!instance_)
        return;
    // The MIDI service owns the devices it lists: take this one back before deleting it.
    if (MidiService* midi = MidiService::Instance())
        midi->RemoveMidiInDevice(*instance_);
    // The destructor calls Close again; that finds the pointers null and the list empty.
    instance_->Close();
    delete instance_;
    instance_ = nullptr;
}

bool VSTinput::IsInitialised()
{
    return initialisedFlag;
}

// block_ holds one mixing step of one source, and analysisBuffer_ the buffer shown to the analysis
// observers.
VSTinput::VSTinput()
    : MidiDevice(L"vst"), block_(static_cast<std::size_t>(kMixFrames * kChannels)),
      analysisBuffer_(static_cast<std::size_t>(kMixFrames * kChannels))
{
}

VSTinput::~VSTinput()
{
    Close();
    // Deleted with the MIDI service's devices at shutdown: no later Instance() finds it.
    if (instance_ == this)
        instance_ = nullptr;
}

bool VSTinput::Init(int framesPerBuffer, int sampleRate)
{
    framesPerBuffer_ = framesPerBuffer;
    outputSampleRate_ = sampleRate;
    factor_ = 4;
    ZentilStreamSetLogHook(forwardStreamLog);
    client_ = new TCPclient;
    client_->InitializeClient();
    connectionNotifier_ = new ConnectionStatusNotifier;
    inOutNotifier_ = new VstInOutNotifier;
    initialised_ = true;
    initialisedFlag = true;
    // observingAudio_ keeps the observer from being added twice and tells Close whether there is
    // one to remove.
    if (AudioService* audio = AudioService::Instance(); audio && !observingAudio_)
    {
        audio->AddObserver(audioServiceObserver_);
        observingAudio_ = true;
    }
    return true;
}

// Needs Init first. The processor stays until Close deletes it, even after a failed start or
// StopRcvSound, and while it exists this returns false.
bool VSTinput::StartRcvSound()
{
    if (!initialised_ || processor_)
        return false;
    processor_ = new VstSourcesProcessor;
    bool ok =
        processor_->Init(this, &sources_, client_, factor_, channels_, framesPerBuffer_, outputSampleRate_);
    // Set before the receive thread starts, so the thread has the name from its first moment.
    processor_->SetServerNameAutoConnect(autoConnectName_);
    ok = ok && processor_->StartReceiveThread();
    receiving_ = ok;
    return ok;
}

bool VSTinput::StopRcvSound()
{
    if (processor_)
        processor_->StopReceiveThread();
    receiving_ = false;
    return true;
}

void VSTinput::GetServerNameList(std::list<std::string*>& names)
{
    if (processor_)
        processor_->GetServerNameList(names);
}

void VSTinput::SetServerNameAutoConnect(const std::string& name)
{
    // Remembered as well, because StartRcvSound passes it to a processor that may not exist yet.
    autoConnectName_ = name;
    if (processor_)
        processor_->SetServerNameAutoConnect(name);
    if (receiving_)
        resyncAllSources();
}

void VSTinput::SetBufferSizeFactor(unsigned short factor)
{
    factor_ = factor;
    if (processor_)
        processor_->SetSizeFactorCircularBuffer(factor);
}

bool VSTinput::GetConnectionStatus()
{
    return processor_ && processor_->IsConnected();
}

void VSTinput::ConnectionStatusHasChanged(bool connected)
{
    if (!connectionNotifier_)
        return;
    // The notified value is inverted: 0 means connected, 1 disconnected.
    ConnectionStatusNotifier::Data data(connected ? 0 : 1);
    connectionNotifier_->SetChanged();
    connectionNotifier_->NotifyObservers(&data);
}

// Waits for the lock, unlike the audio thread; a mix that falls within this time is skipped.
void VSTinput::resyncAllSources()
{
    std::lock_guard<std::mutex> lock(sourcesLock_);
    for (VstSource* s : sources_)
        s->SetBufferReadWriteInitialDistance();
}

void VSTinput::NotifyAnalyserOutChanges()
{
    if (receiving_)
        resyncAllSources();
}

void VSTinput::NotifyAudioOutChanges(bool on)
{
    audioOut_ = on;
    if (receiving_)
        resyncAllSources();
    if (!inOutNotifier_)
        return;
    VstInOutNotifier::Data data(on ? 0 : 1);
    inOutNotifier_->SetChanged();
    inOutNotifier_->NotifyObservers(&data);
}

void VSTinput::FrameCountChanged(int framesPerBuffer)
{
    // UpdateAudioServiceObserver calls this on every audio notification, so an unchanged count
    // must cost nothing.
    if (framesPerBuffer == framesPerBuffer_)
        return;
    framesPerBuffer_ = framesPerBuffer;
    if (processor_)
        processor_->NotifyNbSamplesVjAppChange(framesPerBuffer);
}

// The list takes ownership: Close deletes the sources.
void VSTinput::AddSource(VstSource* source)
{
    std::lock_guard<std::mutex> lock(sourcesLock_);
    sources_.push_back(source);
}

int VSTinput::GetSourceCount()
{
    std::lock_guard<std::mutex> lock(sourcesLock_);
    return static_cast<int>(sources_.size());
}

// Returns null for a negative index or one past the end. The pointer is used after the lock is
// released and stays valid only until Close.
VstSource* VSTinput::GetSource(int index)
{
    std::lock_guard<std::mutex> lock(sourcesLock_);
    for (VstSource* s : sources_)
        if (index-- == 0)
            return s;
    return nullptr;
}

// Adds every source to what the buffer already holds, in steps of at most kMixFrames because
// block_ has no room for more. With steps of 512, 1200 frames would go as 512, 512 and 176.
// channels_ must not exceed kChannels, which sizes block_.
void VSTinput::mixAudioSources(unsigned char* buffer, int frames, float gain, bool analysis)
{
    if (frames <= 0)
        return;
    // The audio thread never waits: while the receive thread adds a track this buffer stays as it is.
    std::unique_lock<std::mutex> lock(sourcesLock_, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    short* out = reinterpret_cast<short*>(buffer);
    for (int done = 0; done < frames; done += kMixFrames)
    {
        const int samples = std::min(kMixFrames, frames - done) * channels_;
        for (VstSource* s : sources_)
        {
            char* bytes = reinterpret_cast<char*>(block_.data());
            if (analysis)
                s->ReadRangeBufferAnalyse(bytes, samples * 2);
            else
                s->ReadRangeBufferOut(bytes, samples * 2);
            for (int i = 0; i < samples; ++i)
            {
                // Limited after each source, not once at the end. Without it a sum such as 30000 +
                // 10000 * 0.5 = 35000 would not fit a short.
                float v = static_cast<float>(out[i]) +
                          static_cast<float>(block_[static_cast<std::size_t>(i)]) * gain;
                out[i] = static_cast<short>(std::min(std::max(v, -static_cast<float>(kSampleLimit)),
                                                     static_cast<float>(kSampleLimit)));
            }
        }
        out += samples;
    }
}

void VSTinput::addAudioSamples(unsigned char* buffer, int frames, float gain)
{
    mixAudioSources(buffer, frames, gain, false);
}

void VSTinput::MixAnalysisAudio(unsigned char* buffer, int frames)
{
    mixAudioSources(buffer, frames, analysisGain_.load(std::memory_order_relaxed), true);
}

void VSTinput::AddObserver(Observer& observer)
{
    analysisObservers_.Add(observer);
    RegisterObserver(observer);
}

void VSTinput::RemoveObserver(Observer& observer)
{
    // Unregisters only an observer that was in the analysis list, so removing one twice has no
    // further effect.
    if (analysisObservers_.Remove(observer))
        UnregisterObserver(observer);
}

void VSTinput::UpdateAudioServiceObserver(Observable&, ObservableData* data)
{
    if (!initialised_)
        return;
    AudioService* audio = AudioService::Instance();
    // Done before the event is examined, so the frame count is followed whatever the notification
    // is about and even without analysis observers.
    if (audio)
        FrameCountChanged(audio->GetFrameCount());
    auto* event = dynamic_cast<AudioServiceEvent*>(data);
    if (!event || event->type_ != AudioServiceEvent::kOutputToFill || analysisObservers_.GetCountNow() == 0)
        return;
    // The analysis sees the stream at the pace of the audio output, as if it were the input.
    const int bytes = std::min(event->byteCount_, static_cast<int>(analysisBuffer_.size() * sizeof(short)));
    // Rounds down to whole stereo frames; output beyond the size of analysisBuffer_ is left out of
    // the analysis.
    const int frames = bytes / static_cast<int>(sizeof(short) * kChannels);
    if (frames <= 0)
        return;
    // Mixing adds to the buffer, so old samples must go first. If the mix is skipped because the
    // lock is taken, the observers get silence.
    std::fill(analysisBuffer_.begin(), analysisBuffer_.begin() + frames * kChannels, short(0));
    MixAnalysisAudio(reinterpret_cast<unsigned char*>(analysisBuffer_.data()), frames);
    // Points into analysisBuffer_, which the next output event overwrites; observers must use or
    // copy the samples during the call.
    AudioServiceEvent input(AudioServiceEvent::kInputReady,
                            frames * kChannels * static_cast<int>(sizeof(short)), analysisBuffer_.data());
    analysisObservers_.Notify(*this, &input);
}

// Start and Stop only set the device's flag; receiving is governed by StartRcvSound and
// StopRcvSound.
bool VSTinput::Start()
{
    running_ = true;
    return true;
}

void VSTinput::Stop()
{
    running_ = false;
}

void VSTinput::QueueStreamMidi(unsigned char status, unsigned char data1, unsigned char data2)
{
    MidiEvent* event = new MidiEvent(status, data1, data2);
    QueueEvent(*event);
}

void VSTinput::Close()
{
    // The audio observer goes first, so that no new output event asks for a mix during the
    // teardown.
    if (observingAudio_)
    {
        if (AudioService* audio = AudioService::Instance())
            audio->RemoveObserver(audioServiceObserver_);
        observingAudio_ = false;
    }
    if (initialised_)
    {
        // The processor was given the client and the source list, so it must be closed and deleted
        // before either of them.
        if (processor_)
        {
            processor_->close();
            delete processor_;
            processor_ = nullptr;
        }
        receiving_ = false;
        if (client_)
        {
            client_->CloseClient();
            delete client_;
            client_ = nullptr;
        }
        // Unhooked after the client has closed, so lines logged while closing are still forwarded.
        ZentilStreamSetLogHook(nullptr);
        delete connectionNotifier_;
        connectionNotifier_ = nullptr;
        delete inOutNotifier_;
        inOutNotifier_ = nullptr;
    }
    {
        // The lock lets a mix in progress finish before its sources are deleted; a later one finds
        // an empty list.
        std::lock_guard<std::mutex> lock(sourcesLock_);
        for (VstSource* s : sources_)
            delete s;
        sources_.clear();
    }
    initialised_ = false;
    initialisedFlag = false;
}
