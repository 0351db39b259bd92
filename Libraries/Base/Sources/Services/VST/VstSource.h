#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "GeneralCircularBuffer.h"

// The received audio of one streamed track between the network receive thread (writer) and the
// audio output thread (reader): an output ring for the mixer and an analysis ring, each written
// once per block. Neither side ever waits: a busy ring drops the written block or reads silence,
// and a ring that runs full or empty restarts half full. Resize and resynchronisation take the
// resize, read and write locks in that order and are the only operations that wait.
class VstSource
{
public:
    VstSource() = default;
    ~VstSource() { Close(); }
    VstSource(const VstSource&) = delete;
    VstSource& operator=(const VstSource&) = delete;

    bool Init(int bytes, const std::string& name, int trackNumber, float sampleRate, int framesPerBlock,
              int channels);
    void Close();
    bool ResizeCircularBuffer(int bytes);
    void SetBufferReadWriteInitialDistance();

    int GetTrackNumber() const { return trackNumber_; }
    int GetNbSamplesBuffer() const { return currentFrames_; }
    int GetStableNbSamplesBuffer() const { return stableFrames_; }
    bool HasStableSizeChanged() const { return stableChanged_; }
    int GetNbByteSample() const { return bytesPerSample_; }
    int GetNbChannels() const { return channels_; }
    int GetBufferSize() const { return bufferSize_; }
    bool IsInitialised() const { return initialised_; }

    // Block-size watch, once per received block (receive thread).
    void SetNbSamplesBuffer(int frames);
    void SetStableNbSamplesBuffer(int frames);

    void WriteRangeBufferOut(const char* bytes, int count) { write(true, bytes, count, true); }
    void WriteRangeBufferAnalyse(const char* bytes, int count) { write(false, bytes, count, true); }
    void WriteBufferOut(char byte) { write(true, &byte, 1, false); }
    void WriteBufferAnalyse(char byte) { write(false, &byte, 1, false); }
    void ReadRangeBufferOut(char* bytes, int count) { read(true, bytes, count, true); }
    void ReadRangeBufferAnalyse(char* bytes, int count) { read(false, bytes, count, true); }
    char ReadBufferOut();
    char ReadBufferAnalyse();

    // Positions of the output ring, for tests and diagnostics.
    int GetOutReadIndex() const { return out_ ? out_->GetReadIndex() : -1; }
    int GetOutWriteIndex() const { return out_ ? out_->GetWriteIndex() : -1; }

private:
    using Ring = GeneralCircularBuffer<char>;
    // The ring is looked up under the lock: a resize may replace it.
    void write(bool output, const char* bytes, int count, bool align);
    void read(bool output, char* bytes, int count, bool align);
    bool makeRings(int bytes, std::unique_ptr<Ring>& out, std::unique_ptr<Ring>& analyse,
                   std::unique_ptr<GeneralCircularBuffer<int>>& frames);

    bool initialised_ = false;
    std::unique_ptr<Ring> out_;     // replaced only under all three locks
    std::unique_ptr<Ring> analyse_; // likewise
    std::unique_ptr<GeneralCircularBuffer<int>> frameRing_;
    std::string name_;
    int trackNumber_ = 0;
    int bufferSize_ = 0;
    int currentFrames_ = 0; // receive thread
    int stableFrames_ = 0;  // receive thread
    bool stableChanged_ = false;
    float sampleRate_ = 0;
    int channels_ = 2;
    int bytesPerSample_ = 2;
    bool changing_ = false;
    int countdown_ = 0;
    std::mutex resizeLock_, readLock_, writeLock_;
};
