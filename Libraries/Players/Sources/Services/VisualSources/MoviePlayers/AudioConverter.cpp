/*
 * Converts blocks of interleaved audio to one output format by passing them through a short chain
 * of stages. The output format has to be set before the first conversion. Each convert call then
 * compares the source description with the last one, rebuilds the chain only when something
 * changed, and runs the block through it. A stage owns its output buffer and its libswresample
 * context, and its output is the next stage's input. With an empty chain the caller's own data is
 * the result. The clock methods rescale a sample position by the same rates the stages use.
 */
#include "Services/VisualSources/MoviePlayers/AudioConverter.h"

#include <algorithm>
#include <cstring>

extern "C"
{
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "Framework/Trace.h"
#include "Services/ZelMemoryAllocator.h"

namespace
{
bool ToLayout(uint64_t mask, int channels, AVChannelLayout& layout)
{
    // A mask counts only when it names exactly the given number of channels: a stereo mask (0x3)
    // with 6 channels falls through to the default layout for 6.
    if (mask != 0 && av_channel_layout_from_mask(&layout, mask) == 0 && layout.nb_channels == channels)
        return true;
    av_channel_layout_uninit(&layout);
    av_channel_layout_default(&layout, channels);
    return layout.nb_channels == channels;
}

int16_t Saturate(double value)
{
    // The clamp must precede the cast, since converting an out-of-range double to int16_t is
    // undefined. The cast then drops the fraction: 100.9 becomes 100.
    return static_cast<int16_t>(std::clamp(value, -32768.0, 32767.0));
}
} // namespace

ConversionStage::~ConversionStage()
{
    release();
}

// Also run when a stage is reused. swr_free nulls the context pointers, and makeContext relies on
// that to know it must build a new one.
void ConversionStage::release()
{
    ZelMemoryAllocator::AlignedFree(outputBuffer);
    outputBuffer = nullptr;
    outputBufferSize = 0;
    swr_free(&resampler);
    swr_free(&swresample);
    kind = None;
}

// Sets the expected sample count and the buffer room. For Swresample the count is an estimate that
// run() replaces with the real one; for Resampler it is the length the block is filled up to.
void ConversionStage::plan()
{
    if (kind == Resampler || kind == Swresample)
    {
        if (inputRate == 0)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Audio Conversion, sample rate undefined");
            outputSamples = inputSamples;
        }
        else
        {
            // The product is 64-bit because 48000 samples at 48000 Hz already exceed an int. 1024
            // samples from 44100 to 48000 give 1114, and a Swresample stage then gets room for
            // 1225.
            outputSamples = static_cast<int>(static_cast<int64_t>(inputSamples) * outputRate / inputRate);
        }
        // Room for the resampler's delay to come out in the same call.
        outputCapacity = kind == Swresample ? outputSamples * 110 / 100 : outputSamples;
    }
    else
    {
        outputSamples = inputSamples;
        outputCapacity = inputSamples;
    }
}

// The buffer only grows, and old contents are lost when it does. The recorded size leaves out the
// spare bytes.
bool ConversionStage::reserve()
{
    const int bytes = outputCapacity * outputChannels * outputBytesPerSample;
    if (outputBuffer && outputBufferSize >= bytes)
        return true;
    ZelMemoryAllocator::AlignedFree(outputBuffer);
    // 32 spare bytes, as every sample buffer of the players.
    outputBuffer =
        static_cast<unsigned char*>(ZelMemoryAllocator::AlignedMalloc(static_cast<size_t>(bytes) + 32, 16));
    outputBufferSize = outputBuffer ? bytes : 0;
    return outputBuffer != nullptr;
}

bool ConversionStage::makeContext(SwrContext*& context, bool oldResamplerSettings)
{
    // The context lives on from block to block because it holds the filter's history and delayed
    // samples; a new one for each block would break the sound at the joins.
    if (context)
        return true;
    AVChannelLayout in{}, out{};
    if (!ToLayout(inputLayout, inputChannels, in) || !ToLayout(outputLayout, outputChannels, out))
    {
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        return false;
    }
    SwrContext* made = nullptr;
    // An unknown input rate (0) is replaced by the output rate, so no rate conversion takes place.
    const int set = swr_alloc_set_opts2(&made, &out, outputFormat, outputRate, &in, inputFormat,
                                        inputRate > 0 ? inputRate : outputRate, 0, nullptr);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    if (set < 0 || !made)
        return false;
    // The filter options have to be set before swr_init, which builds the filter from them.
    if (oldResamplerSettings)
    {
        // Filter length 16, 2^10 phases, not linear, cut-off 0.8.
        av_opt_set_int(made, "filter_size", 16, 0);
        av_opt_set_int(made, "phase_shift", 10, 0);
        av_opt_set_int(made, "linear_interp", 0, 0);
        av_opt_set_double(made, "cutoff", 0.8, 0);
    }
    if (swr_init(made) < 0)
    {
        swr_free(&made);
        return false;
    }
    context = made;
    return true;
}

bool ConversionStage::downMix()
{
    if (inputFormat != AV_SAMPLE_FMT_S16 || inputChannels < 3)
        return true; // other formats leave the output as it is
    const auto* in = reinterpret_cast<const int16_t*>(inputData);
    auto* out = reinterpret_cast<int16_t*>(outputBuffer);
    const int c = inputChannels;
    for (int i = 0; i < inputSamples; ++i)
    {
        const int16_t* s = in + static_cast<size_t>(i) * c;
        // Sums are kept in double, as they can pass the 16-bit range: with five channels, 20000 +
        // 15000 + 0.7071 * 10000 is 42071, which Saturate turns into 32767.
        double left = 0.0, right = 0.0;
        if (c == 3)
        {
            // Left, right, centre.
            left = s[0] + 0.7071 * s[2];
            right = s[1] + 0.7071 * s[2];
        }
        else if (c == 4)
        {
            // Quadraphonic: each rear channel at -3 dB into its side.
            left = s[0] + 0.7071 * s[2];
            right = s[1] + 0.7071 * s[3];
        }
        else
        {
            left = s[0] + s[3] + 0.7071 * s[2];
            right = s[1] + s[4] + 0.7071 * s[2];
        }
        // Loud sources clip at full scale; they never wrap round to the other sign.
        out[static_cast<size_t>(i) * outputChannels] = Saturate(left);
        if (outputChannels > 1)
            out[static_cast<size_t>(i) * outputChannels + 1] = Saturate(right);
    }
    return true;
}

// The caller sets inputData and inputSamples first. Planning comes before reserving because it
// determines the buffer size.
bool ConversionStage::run()
{
    plan();
    if (!reserve())
        return false;
    switch (kind)
    {
    case Swresample:
    {
        if (!makeContext(swresample, false))
            return false;
        // One plane each way, so the sample formats must be packed ones.
        uint8_t* out[1] = {outputBuffer};
        const uint8_t* in[1] = {inputData};
        // Samples that don't fit in outputCapacity stay in the context and come out with a later
        // call.
        const int converted = swr_convert(swresample, out, outputCapacity, in, inputSamples);
        if (converted < 0)
            return false;
        outputSamples = converted;
        return true;
    }
    case Resampler:
    {
        if (!makeContext(resampler, true))
            return false;
        uint8_t* out[1] = {outputBuffer};
        const uint8_t* in[1] = {inputData};
        const int converted = swr_convert(resampler, out, outputCapacity, in, inputSamples);
        if (converted < 0)
            return false;
        // Fewer samples than expected: the last frame is repeated up to the expected count.
        const int frameBytes = outputChannels * outputBytesPerSample;
        // If 1114 samples were planned and 1098 came out, sample 1097 is copied into places 1098
        // to 1113.
        for (int i = std::max(converted, 1); i < outputSamples && converted > 0; ++i)
            std::memcpy(outputBuffer + static_cast<size_t>(i) * frameBytes,
                        outputBuffer + static_cast<size_t>(converted - 1) * frameBytes, frameBytes);
        // There is no last sample to repeat here, so the whole block is zeroed.
        if (converted == 0)
            std::memset(outputBuffer, 0, static_cast<size_t>(outputSamples) * frameBytes);
        return true;
    }
    case DownMix:
        return downMix();
    default:
        return true;
    }
}

void ConversionStage::resampleClock(int64_t& clock) const
{
    if (inputRate > 0)
        clock = av_rescale(clock, outputRate, inputRate);
}

// Rounds up where resampleClock rounds to nearest: from 44100 to 48000, 1000 becomes 1089 here and
// 1088 there.
void ConversionStage::resampleAVClock(int64_t& clock) const
{
    if (inputRate > 0)
        clock = av_rescale_rnd(clock, outputRate, inputRate, AV_ROUND_UP);
}

// ---------------------------------------------------------------------------------------------

void AudioConverter::releaseStages()
{
    for (ConversionStage& stage : stages_)
        stage.release();
    stageCount_ = 0;
}

// An unchanged format keeps the chain and its filter history. A change drops the stages, and the
// next convert call builds new ones.
int AudioConverter::setOutputFormat(AVSampleFormat format, int rate, int channels, int64_t layout)
{
    if (format == outputFormat_ && rate == outputRate_ && channels == outputChannels_ &&
        layout == outputLayout_)
        return 0;
    releaseStages();
    outputFormat_ = format;
    outputRate_ = rate;
    outputChannels_ = channels;
    outputLayout_ = layout;
    needsSetup_ = true;
    return 0;
}

ConversionStage& AudioConverter::addStage(AVSampleFormat format, int rate, int channels, uint64_t layout,
                                          AVSampleFormat toFormat, int toRate, int toChannels,
                                          uint64_t toLayout, int kind)
{
    ConversionStage& stage = stages_[stageCount_++];
    stage.release();
    stage.inputFormat = format;
    stage.inputBytesPerSample = av_get_bytes_per_sample(format);
    stage.inputRate = rate;
    stage.inputChannels = channels;
    stage.inputLayout = layout;
    stage.outputFormat = toFormat;
    stage.outputBytesPerSample = av_get_bytes_per_sample(toFormat);
    stage.outputRate = toRate;
    stage.outputChannels = toChannels;
    stage.outputLayout = toLayout;
    stage.kind = kind;
    return stage;
}

// With a layout, a single Swresample stage does format, channels and rate together.
// sourceHasLayout_ forces a rebuild when the caller switches between the two convert overloads.
void AudioConverter::setupConverter(AVSampleFormat format, int rate, int channels, int64_t layout)
{
    if (!needsSetup_ && sourceHasLayout_ && format == sourceFormat_ && rate == sourceRate_ &&
        channels == sourceChannels_ && layout == sourceLayout_)
        return;
    needsSetup_ = false;
    releaseStages();
    sourceFormat_ = format;
    sourceRate_ = rate;
    sourceChannels_ = channels;
    sourceLayout_ = layout;
    sourceHasLayout_ = true;
    addStage(format, rate, channels, static_cast<uint64_t>(layout), outputFormat_, outputRate_,
             outputChannels_, static_cast<uint64_t>(outputLayout_), ConversionStage::Swresample);
}

// Without a layout, up to three stages are built. Float, 6 channels at 44100 to 16-bit stereo at
// 48000 gives a format stage, a DownMix, then a Resampler. Format goes first because DownMix only
// mixes 16-bit samples.
void AudioConverter::setupConverter(AVSampleFormat format, int rate, int channels)
{
    if (!needsSetup_ && !sourceHasLayout_ && format == sourceFormat_ && rate == sourceRate_ &&
        channels == sourceChannels_)
        return;
    needsSetup_ = false;
    releaseStages();
    sourceFormat_ = format;
    sourceRate_ = rate;
    sourceChannels_ = channels;
    sourceLayout_ = 0;
    sourceHasLayout_ = false;
    AVSampleFormat current = format;
    if (format != outputFormat_)
    {
        addStage(format, rate, channels, 0, outputFormat_, rate, channels, 0, ConversionStage::Swresample);
        current = outputFormat_;
    }
    // If the format matched as well, the chain stays empty and data passes through untouched.
    if (channels == outputChannels_ && rate == outputRate_)
        return;
    int currentChannels = channels;
    // Changes between mono and stereo skip DownMix; the Resampler stage handles them through its
    // channel layouts.
    if (channels != outputChannels_ && (channels > 2 || outputChannels_ > 2))
    {
        addStage(current, rate, channels, 0, current, rate, outputChannels_, 0, ConversionStage::DownMix);
        currentChannels = outputChannels_;
        if (rate == outputRate_)
            return;
    }
    addStage(current, rate, currentChannels, 0, current, outputRate_, outputChannels_, 0,
             ConversionStage::Resampler);
}

// Counts are samples per channel. The first stage that fails ends the run with 0.
int AudioConverter::run(unsigned char* data, int samples)
{
    // Borrowed, not copied: getOutput hands this pointer back when the chain is empty, so the
    // caller must keep the data alive.
    lastInput_ = data;
    lastInputSamples_ = samples;
    const unsigned char* input = data;
    int count = samples;
    for (int i = 0; i < stageCount_; ++i)
    {
        ConversionStage& stage = stages_[i];
        stage.inputData = input;
        stage.inputSamples = count;
        if (!stage.run())
            return 0;
        input = stage.outputBuffer;
        count = stage.outputSamples;
    }
    return count;
}

int AudioConverter::convert(unsigned char* data, int samples, AVSampleFormat format, int rate, int channels,
                            int64_t layout)
{
    setupConverter(format, rate, channels, layout);
    return run(data, samples);
}

int AudioConverter::convert(unsigned char* data, int samples, AVSampleFormat format, int rate, int channels)
{
    setupConverter(format, rate, channels);
    return run(data, samples);
}

// The pointer stays the converter's; the next conversion may overwrite or free it.
unsigned char* AudioConverter::getOutput() const
{
    return stageCount_ ? stages_[stageCount_ - 1].outputBuffer : lastInput_;
}

int AudioConverter::getNumOutputSamples() const
{
    return stageCount_ ? stages_[stageCount_ - 1].outputSamples : lastInputSamples_;
}

// Applies the rate changes in chain order. DownMix stages are passed over, as they don't alter the
// sample count.
void AudioConverter::resampleClock(int64_t& clock) const
{
    for (int i = 0; i < stageCount_; ++i)
    {
        if (stages_[i].kind == ConversionStage::Resampler)
            stages_[i].resampleClock(clock);
        else if (stages_[i].kind == ConversionStage::Swresample)
            stages_[i].resampleAVClock(clock);
    }
}
