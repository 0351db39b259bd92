/*
 * Turns live audio buffers into volume, band, pulse and spectrum values. Audio callbacks arrive at
 * ObserverUpdate, which copies samples into inputCopy_ or outputCopy_ if it can take mutex_ at
 * once. Trigger later analyses these copies under the same mutex and publishes the results through
 * the named channels. streamMutex_ covers only connecting and disconnecting the stream input,
 * while the atomic streamInput_ tells the callback which source to accept.
 */
#include "Controllers/AudioAnalyzer.h"

#include <algorithm>
#include <cmath>

#include "Controllers/FFT.h"
#include "Framework/TimeService.h"
#include "Services/AudioService.h"
#include "Services/AudioServiceEvent.h"
#include "Services/Channel.h"
#include "Services/VST/VSTinput.h"

namespace
{
std::unique_ptr<Channel> makeChannel(const wchar_t* name)
{
    auto channel = std::make_unique<Channel>(name);
    channel->SetValue(0.0f, true);
    return channel;
}

// x & (x - 1) clears the lowest set bit, which leaves zero only for a power of two: 8 & 7 is 0, 6
// & 5 is 4.
bool isPowerOfTwo(int x)
{
    return x > 0 && (x & (x - 1)) == 0;
}
} // namespace

AudioAnalyzer::AudioAnalyzer()
    : volumeChannel_(makeChannel(L"volume")), bassChannel_(makeChannel(L"bass")),
      midChannel_(makeChannel(L"mid")), highChannel_(makeChannel(L"high")),
      bassPulseChannel_(makeChannel(L"basspulse")), outVolumeChannel_(makeChannel(L"out_volume"))
{
    // Room for the largest accepted buffer is taken here, so resizing in the audio callback does
    // not allocate.
    inputCopy_.reserve(kMaxFrames);
    outputCopy_.reserve(kMaxFrames);
    spectrum_.reserve(kMaxFrames / 8);
}

AudioAnalyzer::~AudioAnalyzer()
{
    Close();
}

bool AudioAnalyzer::Init()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    TimeService::Instance();
    registration_.Add(*this);
    return true;
}

void AudioAnalyzer::Close()
{
    DisconnectVSTInput();
    // Not under mutex_: removing waits for a callback in progress, which may be trying mutex_.
    registration_.Remove(*this);
}

void AudioAnalyzer::ConnectVSTInput()
{
    std::lock_guard<std::mutex> lock(streamMutex_);
    if (streamInput_.load())
        return;
    VSTinput* input = VSTinput::Instance();
    input->AddObserver(*this);
    input->NotifyAnalyserOutChanges();
    // Set last: until then stream buffers are dropped and the audio service's are still taken. The
    // flag also keeps a second call from adding the observer twice.
    streamInput_.store(true);
}

void AudioAnalyzer::DisconnectVSTInput()
{
    std::lock_guard<std::mutex> lock(streamMutex_);
    if (!streamInput_.load())
        return;
    VSTinput::Instance()->RemoveObserver(*this);
    streamInput_.store(false);
}

void AudioAnalyzer::ObserverUpdate(Observable& observable, ObservableData* data)
{
    auto* event = dynamic_cast<AudioServiceEvent*>(data);
    if (!event)
        return;
    // Input buffers come from the stream while it is analysed, from the audio service otherwise.
    const bool fromStream = dynamic_cast<VSTinput*>(&observable) != nullptr;
    if (event->type_ == AudioServiceEvent::kInputReady &&
        fromStream != streamInput_.load(std::memory_order_relaxed))
        return;
    if (event->type_ == AudioServiceEvent::kFrameCountChanged)
    {
        // Unlike sample buffers, this event waits for the mutex, because the copies have the old
        // size and must not be analysed again.
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        inputCopy_.clear();
        spectrum_.clear();
        outputCopy_.clear();
        return;
    }
    if (!event->samples_)
        return;
    // The callback does not wait for an analysis in progress; it drops the buffer and counts it.
    std::unique_lock<std::recursive_mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock())
    {
        skipped_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    if (event->type_ == AudioServiceEvent::kInputReady)
        takeInput(event->samples_, event->byteCount_);
    else if (event->type_ == AudioServiceEvent::kOutputToFill)
        takeOutput(event->samples_, event->byteCount_);
}

void AudioAnalyzer::takeInput(const std::int16_t* samples, int byteCount)
{
    AudioService* service = AudioService::Instance();
    int bytesPerSample = service ? service->GetBytePerSample() : 2;
    int channels = service ? service->GetChannelCount() : 2;
    // With two channels, 2048 bytes give b = 1024, hence 512 samples of the first channel and a
    // spectrum of 64 entries, one for every eight samples.
    int b = byteCount / 2;
    if (bytesPerSample * 8 != 16 || !isPowerOfTwo(b) || b / 2 > kMaxFrames)
        return;
    inputCopy_.resize(static_cast<std::size_t>(b / 2)); // b bytes of 16-bit samples
    // The old spectrum is kept while the size is unchanged, because analyseInput blends the new
    // one with it.
    if (static_cast<int>(spectrum_.size()) != b / 16)
        spectrum_.assign(static_cast<std::size_t>(b / 16), 0);
    int total = byteCount / 2;
    std::size_t out = 0;
    for (int i = 0; i < total && out < inputCopy_.size(); i += channels)
        inputCopy_[out++] = samples[i];
}

void AudioAnalyzer::takeOutput(const std::int16_t* samples, int byteCount)
{
    // A frame is two 16-bit samples, four bytes. Their sum is formed in int, so averaging them
    // cannot overflow.
    int frames = byteCount / 4;
    if (!isPowerOfTwo(frames) || frames > kMaxFrames)
        return;
    outputCopy_.resize(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        outputCopy_[static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>((samples[2 * i] + samples[2 * i + 1]) / 2);
}

float AudioAnalyzer::peak() const
{
    if (inputCopy_.empty())
        return 0.0f;
    auto [lo, hi] = std::minmax_element(inputCopy_.begin(), inputCopy_.end());
    // The two ends are scaled apart because samples reach -32768 but only 32767; either extreme
    // gives 1.0.
    if (*hi < -*lo)
        return *lo * (-1.0f / 32768.0f);
    return *hi / 32767.0f;
}

float AudioAnalyzer::GetVolume()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return peak();
}

void AudioAnalyzer::Trigger()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    analyseInput();
    analyseOutput();
}

void AudioAnalyzer::analyseInput()
{
    int n = static_cast<int>(spectrum_.size());
    // Without 8 * n samples the values go to zero, while the channels and spectrum_ stay as they
    // are.
    if (n == 0 || !isPowerOfTwo(n) || static_cast<int>(inputCopy_.size()) < 8 * n)
    {
        volume_ = bass_ = mid_ = high_ = 0.0f;
        return;
    }
    std::vector<float> re(static_cast<std::size_t>(n)), outRe(static_cast<std::size_t>(n)),
        outIm(static_cast<std::size_t>(n));
    // Averages eight samples into one point, which damps the highest frequencies.
    for (int i = 0; i < n; ++i)
    {
        float sum = 0.0f;
        for (int k = 0; k < 8; ++k)
            sum += inputCopy_[static_cast<std::size_t>(8 * i + k)] / 255.0f;
        re[static_cast<std::size_t>(i)] = 0.125f * sum;
    }
    fft_float(static_cast<unsigned>(n), 0, re.data(), nullptr, outRe.data(), outIm.data());

    std::vector<float> bands;
    // Bands widen towards the high end: the width is 1 for j = 0 to 4, 2 for j = 5 and 4 for j =
    // 10. It is at least 1, so p always advances.
    for (int p = 0, j = 0; p < n; ++j)
    {
        float w = 0.1f * j + 1.0f;
        int width = static_cast<int>(static_cast<double>(w) * static_cast<double>(w));
        int end = std::min(n, p + width);
        double sum = 0.0;
        for (int k = p; k < end; ++k)
        {
            // k / 2 keeps to the lower half of the bins; for real input the upper half only
            // mirrors it.
            float r = outRe[static_cast<std::size_t>(k / 2)], im = outIm[static_cast<std::size_t>(k / 2)];
            sum += std::sqrt(r * r + im * im);
        }
        bands.push_back(static_cast<float>(sum / ((end - p) / 3 + 1)));
        p = end;
    }
    int bandCount = static_cast<int>(bands.size());
    volume_ = peak();
    for (int i = 0; i < n; ++i)
    {
        // Spreads the bands over n entries: n = 64 gives 19 bands, so entries 0 to 3 all show band
        // 0. A band of 500 gives 512 * ln(1.5), about 207.
        float v = std::log(bands[static_cast<std::size_t>(i * bandCount / n)] / 1000.0f + 1.0f) * 512.0f;
        v = std::clamp(v, 0.0f, 255.0f);
        // Averaging with the old entry smooths over passes: a steady 255 starting from 0 reads
        // 127, then 191.
        spectrum_[static_cast<std::size_t>(i)] =
            static_cast<unsigned char>(v * 0.5f + spectrum_[static_cast<std::size_t>(i)] * 0.5f);
    }
    auto mean = [this](int from, int count)
    {
        // Small spectra can give an empty or negative range: with n = 4 the high band has a count
        // of -2.
        if (count <= 0)
            return 0.0f;
        float sum = 0.0f;
        for (int i = from; i < from + count; ++i)
            sum += spectrum_[static_cast<std::size_t>(i)] / 255.0f;
        return std::min(1.0f, sum / count);
    };
    volumeChannel_->SetValue(volume_, true);
    // With n = 64, bass covers entries 0 to 13, mid 32 to 51 and high 42 to 63, so mid and high
    // overlap.
    bass_ = mean(0, 14 * n / 64);
    bassChannel_->SetValue(bass_, true);
    mid_ = mean(2 * n / 3 - 20 * n / 128, 20 * n / 64);
    midChannel_->SetValue(mid_, true);
    high_ = mean(n - 2 * (n / 5) + 2, 2 * (n / 5) - 2);
    highChannel_->SetValue(high_, true);

    // The bass pulse runs on a fixed 2.5 ms clock over the last 80 volumes.
    double t = TimeService::Instance()->GetTime();
    if (pulseClock_ < 0.0 && t - pulseClock_ > 10.0)
        pulseClock_ = t - 0.2; // the history spans 0.2 s: older steps would only refill it
    // Catches up in fixed steps, so the history keeps its time scale however often Trigger runs:
    // 10 ms between calls make about four steps.
    while (t > pulseClock_ - 0.0025)
    {
        float sum = volume_, h = pulseHistory_[0];
        for (int i = 0; i < 79; ++i)
        {
            sum += pulseHistory_[static_cast<std::size_t>(i)];
            h = std::max(h, pulseHistory_[static_cast<std::size_t>(i)]);
        }
        float m = sum / 80.0f;
        std::rotate(pulseHistory_.begin(), pulseHistory_.begin() + 1, pulseHistory_.end());
        pulseHistory_[79] = volume_;
        float d = h == m ? h + 0.05f : h;
        bassPulse_ = std::clamp((volume_ - m) / (d - m), 0.0f, 1.0f);
        bassPulseChannel_->SetValue(bassPulse_, true);
        bassPulseChannel_->Trigger();
        pulseClock_ += 0.0025;
    }
    bassChannel_->Trigger();
    midChannel_->Trigger();
    highChannel_->Trigger();
    bassPulseChannel_->Trigger();
    volumeChannel_->Trigger();
}

void AudioAnalyzer::analyseOutput()
{
    if (outputCopy_.empty())
        return;
    double sum = 0.0;
    // A mean of absolute samples, not a peak as for the input: a square wave at half scale gives
    // 0.5.
    for (std::int16_t s : outputCopy_)
        sum += std::fabs(s / 32768.0);
    outVolume_ = static_cast<float>(std::min(1.0, std::fabs(sum / outputCopy_.size())));
    outVolumeChannel_->SetValue(outVolume_, true);
    outVolumeChannel_->Trigger();
}

// Names must match exactly. The analyzer keeps ownership, so the pointer is good only while it
// lives.
Channel* AudioAnalyzer::GetChannel(const std::wstring& name)
{
    if (name == L"volume")
        return volumeChannel_.get();
    if (name == L"bass")
        return bassChannel_.get();
    if (name == L"mid")
        return midChannel_.get();
    if (name == L"high")
        return highChannel_.get();
    if (name == L"basspulse")
        return bassPulseChannel_.get();
    if (name == L"out_volume")
        return outVolumeChannel_.get();
    return nullptr;
}

bool AudioAnalyzer::GetInputWaveform(std::vector<std::int16_t>& data, int& bytes, int& bitsPerSample)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (inputCopy_.empty())
        return false;
    data = inputCopy_;
    bytes = static_cast<int>(inputCopy_.size() * 2);
    AudioService* service = AudioService::Instance();
    bitsPerSample = 8 * (service ? service->GetBytePerSample() : 2);
    return true;
}

bool AudioAnalyzer::GetInputSpectrum(std::vector<unsigned char>& bytes, int& count)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (inputCopy_.empty())
        return false;
    // Trigger computes these entries; after a size change they are zero until it runs.
    bytes = spectrum_;
    count = static_cast<int>(spectrum_.size());
    return !spectrum_.empty();
}
