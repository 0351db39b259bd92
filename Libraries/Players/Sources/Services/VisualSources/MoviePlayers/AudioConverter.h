#pragma once

#include <cstdint>

extern "C"
{
#include <libavutil/samplefmt.h>
}

struct SwrContext;

// One step of an audio conversion: a format, rate and channel change by libswresample (kind 2), a
// resampling between one and two channels (kind 1, swresample with the settings of FFmpeg's old
// resampler), or a down-mix of more than two channels to stereo (kind 3). Samples are interleaved;
// counts are samples per channel.
struct ConversionStage
{
    enum Kind
    {
        None = 0,
        Resampler = 1,
        Swresample = 2,
        DownMix = 3,
    };

    ConversionStage() = default;
    ~ConversionStage();
    ConversionStage(const ConversionStage&) = delete;
    ConversionStage& operator=(const ConversionStage&) = delete;

    // Runs over `inputData`/`inputSamples`; false when it fails.
    bool run();
    void release();
    // The expected output for the input count, and the room reserved for it.
    void plan();
    void resampleClock(int64_t& clock) const;
    void resampleAVClock(int64_t& clock) const;

    const unsigned char* inputData = nullptr; // not owned
    unsigned char* outputBuffer = nullptr;    // owned, 16-byte aligned
    int outputBufferSize = 0;
    int inputBytesPerSample = 0;
    AVSampleFormat inputFormat = AV_SAMPLE_FMT_NONE;
    int inputChannels = 0;
    int inputRate = 0;
    int inputSamples = 0;
    uint64_t inputLayout = 0; // 0: the default for the channel count
    int outputBytesPerSample = 0;
    AVSampleFormat outputFormat = AV_SAMPLE_FMT_NONE;
    int outputChannels = 0;
    int outputRate = 0;
    int outputSamples = 0;
    int outputCapacity = 0;
    uint64_t outputLayout = 0;
    int kind = None;
    SwrContext* resampler = nullptr;  // kind 1, made at the first run
    SwrContext* swresample = nullptr; // kind 2, made at the first run

private:
    bool reserve();
    bool makeContext(SwrContext*& context, bool oldResamplerSettings);
    bool downMix();
};

// Turns decoded blocks of one format into the mixer's format through a short chain of stages,
// built at the first conversion and again whenever the source or the output format changes, and
// carries a sample clock through the chain. Stage buffers and contexts stay between conversions
// and grow only for a larger block. Thread: its owner's.
class AudioConverter
{
public:
    static constexpr int MaxStages = 5;

    ~AudioConverter() { releaseStages(); }

    int setOutputFormat(AVSampleFormat format, int rate, int channels, int64_t layout);
    int setOutputFormat(AVSampleFormat format, int rate, int channels)
    {
        return setOutputFormat(format, rate, channels, 0);
    }
    // The output sample count: 0 when a stage fails, `samples` when there is no stage.
    int convert(unsigned char* data, int samples, AVSampleFormat format, int rate, int channels,
                int64_t layout);
    int convert(unsigned char* data, int samples, AVSampleFormat format, int rate, int channels);
    unsigned char* getOutput() const;
    int getNumOutputSamples() const;
    // A clock of source samples as a clock of output samples.
    void resampleClock(int64_t& clock) const;

    int getStageCount() const { return stageCount_; }
    const ConversionStage& getStage(int index) const { return stages_[index]; }

private:
    void releaseStages();
    void setupConverter(AVSampleFormat format, int rate, int channels, int64_t layout);
    void setupConverter(AVSampleFormat format, int rate, int channels);
    ConversionStage& addStage(AVSampleFormat format, int rate, int channels, uint64_t layout,
                              AVSampleFormat toFormat, int toRate, int toChannels, uint64_t toLayout,
                              int kind);
    int run(unsigned char* data, int samples);

    ConversionStage stages_[MaxStages];
    int stageCount_ = 0;
    bool needsSetup_ = false;
    AVSampleFormat sourceFormat_ = AV_SAMPLE_FMT_NONE;
    AVSampleFormat outputFormat_ = AV_SAMPLE_FMT_NONE;
    int64_t sourceLayout_ = 0;
    int64_t outputLayout_ = 0;
    int sourceRate_ = 0;
    int outputRate_ = 0;
    int sourceChannels_ = 0;
    int outputChannels_ = 0;
    bool sourceHasLayout_ = false;
    unsigned char* lastInput_ = nullptr;
    int lastInputSamples_ = 0;
};
