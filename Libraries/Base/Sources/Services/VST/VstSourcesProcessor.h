#pragma once

#include <atomic>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TCPclient;
class VSTinput;
class VstSource;

// The network receive thread of the stream input: every 2 ms it polls discovery and the stream,
// resamples received audio to the output's rate into one VstSource per track and queues the
// stream's MIDI on the "vst" device. Joined by StopReceiveThread (the owner waits for the pass
// in progress), so nothing it uses is freed under it.
class VstSourcesProcessor
{
public:
    static constexpr int kForgetAfterUpdates = 1000;

    VstSourcesProcessor() = default;
    ~VstSourcesProcessor();
    VstSourcesProcessor(const VstSourcesProcessor&) = delete;
    VstSourcesProcessor& operator=(const VstSourcesProcessor&) = delete;

    bool Init(VSTinput* input, std::list<VstSource*>* sources, TCPclient* client, unsigned short factor,
              int channels, int framesPerBuffer, int sampleRate);
    bool StartReceiveThread();
    void StopReceiveThread();
    void close();

    void GetServerNameList(std::list<std::string*>& names);
    void SetServerNameAutoConnect(const std::string& name);
    void SetSizeFactorCircularBuffer(unsigned short factor);
    void NotifyNbSamplesVjAppChange(int framesPerBuffer);
    void ResyncAllSources();
    void ResizeBufferAllSources(int frames);
    bool IsConnected() const { return connected_; }

    // One pass of the thread; public for tests that drive the receiver without the thread.
    void rcvDataFromServer();

    // Frames after resampling count frames from one rate to another, rounded half up.
    static int GetNbSamplesAfterResampling(int frames, int fromRate, int toRate);
    // Resamples interleaved 16-bit stereo by picking the nearest earlier frame.
    static void ConvertSampleRate(const short* source, int sourceFrames, short* destination,
                                  int destinationFrames);

private:
    void Entry();
    void updateServerNameList(const std::list<std::string*>& announced);
    void changeConnectionStatus(bool connected);
    void writeBlock(const char* audio, int bytes, int frames, int track, int rate);

    std::atomic<bool> initialised_{false};
    std::atomic<bool> running_{false};
    bool reconnect_ = false;                   // guarded by connectionLock_
    std::list<VstSource*>* sources_ = nullptr; // receive thread; the list is VSTinput's
    TCPclient* client_ = nullptr;
    VSTinput* input_ = nullptr;
    unsigned short factor_ = 4;
    int channels_ = 2;
    int framesPerBuffer_ = 512;
    int outputSampleRate_ = 44100;
    std::vector<short> resampled_; // receive thread
    int resampledFrames_ = 0;
    std::map<std::string, int> serverNames_; // guarded by namesLock_
    std::string autoConnectName_;            // guarded by connectionLock_
    std::mutex namesLock_;
    std::mutex connectionLock_;
    std::atomic<bool> connected_{false};
    std::thread thread_;
};
