#pragma once

#include <atomic>
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "Framework/ObservableBase.h"
#include "Framework/ObservableData.h"
#include "Framework/ObserverContainers.h"
#include "Framework/T_CallbackObserver.h"
#include "Services/AudioObserverList.h"
#include "Services/AudioMixerTrack.h"
#include "Services/MidiDevice.h"

class TCPclient;
class VstSource;
class VstSourcesProcessor;

class ConnectionStatusNotifier : public ObservableBase<ObserverSmallVector>
{
public:
    struct Data : public ObservableData
    {
        explicit Data(int type) : type(type) {}
        int type; // 0 connected, 1 disconnected
    };
};

class VstInOutNotifier : public ObservableBase<ObserverSmallVector>
{
public:
    struct Data : public ObservableData
    {
        explicit Data(int type) : type(type) {}
        int type; // 0 audio out on, 1 audio out off
    };
};

// The audio plug-in's stream as Morvane sees it: the MIDI input device "vst", an audio mixer
// track and the analysis audio of the streamed tracks, and the connection to the server whose
// announced name the preferences give. The receive thread fills the tracks' rings; the audio
// thread mixes them; the GUI thread calls the setters.
//
// As an observable it hands the streamed audio to analysis: on every output buffer the audio
// service asks for, its observers get the analysis rings' mix as an input buffer (type 0), on the
// audio output thread. Its observers are an AudioObserverList (lock-free for that thread); the
// mixing buffers are made with the instance, so the audio thread allocates nothing.
class VSTinput : public MidiDevice, public AudioMixerTrack, public Observable
{
public:
    static constexpr int kChannels = 2;
    static constexpr int kSampleLimit = 32767;
    // The analysis gain until the input volume sets it.
    static constexpr float kAnalysisGain = 0.5f;
    // Frames mixed in one step; longer buffers are mixed in several.
    static constexpr int kMixFrames = 4096;

    static VSTinput* Instance();
    static void DestroyInstance();
    static bool IsInitialised();

    bool Init(int framesPerBuffer, int sampleRate);
    bool StartRcvSound();
    bool StopRcvSound();
    void GetServerNameList(std::list<std::string*>& names);
    void SetServerNameAutoConnect(const std::string& name);
    const std::string& GetServerNameAutoConnect() const { return autoConnectName_; }
    void SetBufferSizeFactor(unsigned short factor);
    unsigned short GetBufferSizeFactor() const { return factor_; }
    bool GetConnectionStatus();
    void ConnectionStatusHasChanged(bool connected);
    ConnectionStatusNotifier* GetConnectionStatusNotifier() { return connectionNotifier_; }
    VstInOutNotifier* GetVstInOutNotifier() { return inOutNotifier_; }
    void NotifyAnalyserOutChanges();
    void NotifyAudioOutChanges(bool on);
    bool GetAudioOut() const { return audioOut_; }
    // The audio service's frame count changed (audio thread).
    void FrameCountChanged(int framesPerBuffer);

    // Analysis observers (the audio analyzer): GUI thread.
    void AddObserver(Observer& observer) override;
    void RemoveObserver(Observer& observer) override;
    int GetObserverCount() { return analysisObservers_.GetCount(); }
    // Every notification of the audio service (audio threads).
    void UpdateAudioServiceObserver(Observable& observable, ObservableData* data);

    // Mixer track: the output rings of all tracks, on top of what buffer holds.
    void addAudioSamples(unsigned char* buffer, int frames, float gain) override;
    bool isPaused() const override { return false; }
    // The analysis rings of all tracks at the analysis gain, on top of what buffer holds (audio thread).
    void MixAnalysisAudio(unsigned char* buffer, int frames);
    // The gain of the streamed audio handed to analysis (any thread; read by the audio thread).
    void SetAnalysisGain(float gain) { analysisGain_.store(gain, std::memory_order_relaxed); }
    float GetAnalysisGain() const { return analysisGain_.load(std::memory_order_relaxed); }

    bool Init() override { return true; }
    void Close() override;
    bool Start() override;
    void Stop() override;

    // The receive thread hands each pass's MIDI here, in arrival order.
    void QueueStreamMidi(unsigned char status, unsigned char data1, unsigned char data2);
    // Receive thread: a new track's source, now owned by this input.
    void AddSource(VstSource* source);
    int GetSourceCount();
    VstSource* GetSource(int index);
    VstSourcesProcessor* GetProcessor() { return processor_; }

private:
    VSTinput();
    ~VSTinput() override;
    void mixAudioSources(unsigned char* buffer, int frames, float gain, bool analysis);
    void resyncAllSources();

    static VSTinput* instance_;

    int framesPerBuffer_ = 512;
    int channels_ = kChannels;
    int outputSampleRate_ = 44100;
    bool receiving_ = false;
    TCPclient* client_ = nullptr; // owned; used by the receive thread
    unsigned short factor_ = 4;
    std::list<VstSource*> sources_; // owned; appended by the receive thread under sourcesLock_
    std::mutex sourcesLock_;
    VstSourcesProcessor* processor_ = nullptr; // owned
    std::string autoConnectName_;
    ConnectionStatusNotifier* connectionNotifier_ = nullptr; // owned
    VstInOutNotifier* inOutNotifier_ = nullptr;              // owned
    bool audioOut_ = false;
    std::atomic<float> analysisGain_{kAnalysisGain};
    bool initialised_ = false;

    ObservableCallback<VSTinput> audioServiceObserver_{*this, &VSTinput::UpdateAudioServiceObserver};
    bool observingAudio_ = false; // GUI thread
    AudioObserverList analysisObservers_;
    std::vector<short> block_;          // one track's frames while mixing; under sourcesLock_
    std::vector<short> analysisBuffer_; // audio output thread
};
