#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/T_Singleton.h"
#include "Generators/GeneratorModule.h"
#include "Generators/GeneratorParameters.h"

namespace GPU
{
class GraphicalObject;
}

// A copy of the audio analyzer's latest input, refreshed once per generator frame and read by
// position (0 to 1) while the modules draw. Engine thread only, no lock of its own: the analyzer
// hands out its copies under its own mutex.
class GeneratorAudioSystem
{
public:
    virtual ~GeneratorAudioSystem() = default;
    virtual float GetBufferValue(float position) = 0;
    virtual void ProcessAudio() = 0;

    int GetCount() const { return count_; }
    bool IsAllocated() const { return allocated_; }
    // Bytes the buffer holds: ten blocks of the largest block received.
    std::size_t GetBufferSize() const { return data_.size(); }

protected:
    std::vector<unsigned char> data_;
    int count_ = 0;
    int bitsPerSample_ = 16;
    int history_ = 10;
    bool allocated_ = false;
};

class GeneratorWaveformSystem : public GeneratorAudioSystem, public T_Singleton<GeneratorWaveformSystem>
{
public:
    float GetBufferValue(float position) override;
    void ProcessAudio() override;
    // One block of samples as the analyzer gives it (ProcessAudio's step after the copy).
    void TakeBlock(const std::int16_t* samples, int bytes, int bitsPerSample);

private:
    std::vector<std::int16_t> block_;
};

class GeneratorSpectrumSystem : public GeneratorAudioSystem, public T_Singleton<GeneratorSpectrumSystem>
{
public:
    float GetBufferValue(float position) override;
    void ProcessAudio() override;
    // One spectrum, one byte per band: row 0 of the history, the older rows moved down.
    void TakeSpectrum(const unsigned char* bands, int count);

private:
    std::vector<unsigned char> block_;
    int rowSize_ = 0; // bands per row of the buffer
};

// The processor base of the modules that draw an audio shape: the source ("waveform" or
// "spectrum"), offset, scale and resolution.
class AudioShapeGenerator : public GeneratorModuleProcessor
{
public:
    AudioShapeGenerator();
    ~AudioShapeGenerator() override;
    bool LoadParameterRessources(const std::wstring& name, const std::wstring& value) override;

    GeneratorAudioSystem* GetAudioSystem() const { return audioSystem_; }
    bool ReadsWaveform() const { return waveform_ != 0; }

protected:
    GeneratorAudioSystem* audioSystem_;
    GeneratorValue offset_{0.0f};
    GeneratorValue scale_{1.0f};
    GeneratorValue resolution_{200.0f};
    int32_t waveform_ = 1;
    GPU::GraphicalObject* shape_ = nullptr; // owned; made by the concrete module
};
