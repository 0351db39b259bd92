/*
 * Finds the beat period and the beat moments in blocks of 8-bit stereo sound. BeatTracker::process
 * adds the two channels, averages them down to a lower rate and passes them to the band channels;
 * each turns its band into a slow loudness envelope and drives a bank of resonators, one per beat
 * period, with the envelope's rises. Decision then sums the bands' resonators period by period,
 * settles on a period and reports a beat when its peak is renewed. init must run before process,
 * which returns 0 without it.
 */
#include "Services/BeatTracker.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
// The first process() of any tracker in the process takes the expected interval as its own.
std::atomic<bool> firstCall{true};
} // namespace

// --- Resonnator ---

Resonnator::Resonnator(int period, double x) : period_(period)
{
    // Feedback per round of the ring. With x 172.27, period 32 gives 0.947 and period 129 gives
    // 0.862, so long periods lose more per round. As alpha_ and weight_ add up to 1, a pulse
    // repeating at the period builds towards its own height and not beyond.
    alpha_ = std::pow(0.5, 0.5 * period / (period + x));
    weight_ = 1.0 - alpha_;
    Filter::init(1, period, nullptr, nullptr);
}

double Resonnator::convolution()
{
    double oldest = output_[static_cast<std::size_t>((outputPosition_ + period_ - 1) % period_)];
    return alpha_ * oldest + weight_ * input_[static_cast<std::size_t>(inputPosition_)];
}

// Opens a zeroed slot for the next sample by stepping the ring backwards, so a higher index is an
// older value. Decision uses its resonators as plain sums this way: shift, then one addEnergy per
// band, then updateEnergy.
void Resonnator::shift()
{
    outputPosition_ = (outputPosition_ + period_ - 1) % period_;
    output_[static_cast<std::size_t>(outputPosition_)] = 0.0;
}

void Resonnator::addEnergy(double v)
{
    output_[static_cast<std::size_t>(outputPosition_)] += v;
}

void Resonnator::updateEnergy()
{
    double current = output_[static_cast<std::size_t>(outputPosition_)];
    if (outputPosition_ != maxPosition_)
    {
        if (current > maxEnergy_)
        {
            maxEnergy_ = current;
            maxPosition_ = outputPosition_;
        }
        return;
    }
    // The new value has taken the slot of the old maximum, so the whole ring is searched. In the
    // case above, comparing the one new value is enough.
    maxEnergy_ = output_[0];
    maxPosition_ = 0;
    for (int i = 1; i < period_; ++i)
        if (output_[static_cast<std::size_t>(i)] > maxEnergy_)
        {
            maxEnergy_ = output_[static_cast<std::size_t>(i)];
            maxPosition_ = i;
        }
}

int Resonnator::getPhase() const
{
    // How many samples ago the peak lies: with period 40, position 10 and peak slot 5 it is 35. It
    // grows by one per shift and falls back when a new peak takes over.
    return ((maxPosition_ + period_ - outputPosition_) % period_ + period_) % period_;
}

void Resonnator::adjustDelay(int s)
{
    // Turns the ring without clearing it, as if s samples had passed in the same rhythm; a
    // negative s turns it back. Period 40, position 10 and s 15 give 35.
    outputPosition_ = ((outputPosition_ - s) % period_ + period_) % period_;
}

double Resonnator::getOutput(int age) const
{
    return output_[static_cast<std::size_t>((outputPosition_ + age) % period_)];
}

// --- AudioChannel ---

AudioChannel::~AudioChannel() = default;

// Leaves bandFilter_ alone: the three variants below set it first, and Decision calls this without
// one.
void AudioChannel::init(double fs)
{
    sampleRate_ = fs;
    // Rounds to a whole number of input samples per envelope sample, for about 86 envelope samples
    // a second. At the 11025 Hz that BeatTracker passes for 44100 Hz input it is 128, and the
    // periods below then run from 32 to 129, for 160 down to 40 beats per minute.
    decimation_ = std::floor(fs / 86.1328125 + 0.5);
    if (decimation_ < 1.0)
        decimation_ = 1.0;
    envelopeRate_ = fs / decimation_;
    envelopeFilter_ = std::make_unique<Filter>();
    envelopeFilter_->initLowPass(fs, 10.0, 2);
    firstPeriod_ = static_cast<int>(std::floor(60.0 * envelopeRate_ / 160.0));
    lastPeriod_ = static_cast<int>(std::floor(60.0 * envelopeRate_ / 40.0));
    resonators_.clear();
    for (int period = firstPeriod_; period <= lastPeriod_; ++period)
        resonators_.push_back(std::make_unique<Resonnator>(period, 2.0 * envelopeRate_));
    accumulator_ = 0.0;
    accumulated_ = 0;
    previousEnvelope_ = 0.0;
}

void AudioChannel::initLowPass(double fs, double fc, int order)
{
    bandFilter_ = std::make_unique<Filter>();
    bandFilter_->initLowPass(fs, fc, order);
    init(fs);
}

void AudioChannel::initBandPass(double fs, double f1, double f2, int order)
{
    bandFilter_ = std::make_unique<Filter>();
    bandFilter_->initBandPass(fs, f1, f2, order);
    init(fs);
}

void AudioChannel::initHighPass(double fs, double fc, int order)
{
    bandFilter_ = std::make_unique<Filter>();
    bandFilter_->initHighPass(fs, fc, order);
    init(fs);
}

int AudioChannel::processData(const double* values, int count)
{
    int produced = 0;
    // A partial envelope sample of the previous call is dropped.
    accumulator_ = 0.0;
    accumulated_ = 0;
    int decimation = static_cast<int>(decimation_);
    for (int k = 0; k < count; ++k)
    {
        double a = bandFilter_ ? bandFilter_->processData(values[k]) : values[k];
        accumulator_ += envelopeFilter_->processData(std::fabs(a));
        if (++accumulated_ < decimation)
            continue;
        double envelope = accumulator_ / decimation_;
        if (tracker_)
            tracker_->addBeatInfo(envelope, -1);
        accumulator_ = 0.0;
        accumulated_ = 0;
        // Keeps the attacks and drops the decays: an envelope going 2, 5, 3 gives the rises 3 and
        // 0 after its first value.
        double rise = std::max(0.0, envelope - previousEnvelope_);
        previousEnvelope_ = envelope;
        if (produced < static_cast<int>(rises_.size()))
            rises_[static_cast<std::size_t>(produced)] = rise;
        for (auto& resonator : resonators_)
            resonator->processData(rise);
        ++produced;
    }
    return produced;
}

void AudioChannel::adjustDelay(double ms)
{
    int s = static_cast<int>(std::floor(envelopeRate_ * ms / 1000.0 + 0.5));
    for (auto& resonator : resonators_)
        resonator->adjustDelay(s);
}

void AudioChannel::close()
{
    bandFilter_.reset();
    envelopeFilter_.reset();
    resonators_.clear();
    firstPeriod_ = lastPeriod_ = 0;
    sampleRate_ = 44100.0;
    decimation_ = 512.0;
    envelopeRate_ = 86.1328125;
    accumulator_ = 0.0;
    accumulated_ = 0;
    previousEnvelope_ = 0.0;
    rises_.clear();
}

// --- Decision ---

void Decision::init(double rate, int tempoHint)
{
    AudioChannel::init(rate);
    int n = getResonatorCount();
    energies_.assign(static_cast<std::size_t>(n), 0.0);
    sorted_.reserve(static_cast<std::size_t>(n)); // preferBeat never allocates on the audio thread
    scores_.assign(static_cast<std::size_t>(n), 0.0);
    if (tempoHint >= 40 && tempoHint <= 160)
    {
        // At 86.13 envelope samples a second, 120 beats per minute is period 43, index 11 when the
        // bank starts at 32. The confidence of 500 lets the hint outlast 500 disagreeing
        // decisions, against 20 without a hint.
        current_ = static_cast<int>(std::floor(envelopeRate_ * 60.0 / tempoHint)) - firstPeriod_;
        current_ = std::clamp(current_, 0, n - 1);
        confidence_ = 500;
    }
    else
    {
        current_ = n / 2;
        confidence_ = 20;
    }
    lastPhase_ = 1000;
    onsets_.fill(0.0);
    onsetPosition_ = 0;
}

double Decision::preferBeat(int best)
{
    // The resonators of two and three beats, and of three eighths, ring as well as the beat's own:
    // taking the best one as it stands can settle on 1.5 or 3 beats. Returns the beat period in
    // envelope samples (in the octave above the shortest resonator, so its tempo folds onto the
    // true one), or 0 when no peak stands out (the best period then stands).
    int n = getResonatorCount();
    sorted_.assign(energies_.begin(), energies_.end());
    std::nth_element(sorted_.begin(), sorted_.begin() + n / 2, sorted_.end());
    double median = sorted_[static_cast<std::size_t>(n / 2)];
    double top = energies_[static_cast<std::size_t>(best)] - median;
    if (top <= 0.0)
        return 0.0;
    peakCount_ = 0;
    double total = 0.0;
    for (int i = 1; i < n - 1 && peakCount_ < kMaxPeaks; ++i)
    {
        double e = energies_[static_cast<std::size_t>(i)];
        double before = energies_[static_cast<std::size_t>(i - 1)],
               after = energies_[static_cast<std::size_t>(i + 1)];
        if (e < before || e < after || e - median < 0.25 * top)
            continue;
        double curvature = before - 2.0 * e + after;
        // Vertex of the parabola through the three points, in parts of a step: the values 1, 4, 3
        // give curvature -4 and offset 0.25, towards the higher neighbour.
        double offset = curvature < 0.0 ? 0.5 * (before - after) / curvature : 0.0;
        peaks_[static_cast<std::size_t>(peakCount_)] = {firstPeriod_ + i + offset, e - median};
        total += e - median;
        ++peakCount_;
    }
    // Every strong peak spans a whole number of beats, or one and a half; so the beat is a peak's
    // period divided by 1 to 6, taken into the octave above the shortest resonator. Among those
    // candidates the beat is the one at which the onsets of the last seconds repeat best, one
    // beat and two beats apart: a period of 1.5 or 4/3 beats lands between the beats.
    const double low = firstPeriod_ - 0.5, high = 2.0 * firstPeriod_ - 0.5;
    std::array<double, kMaxCandidates> candidates{};
    int candidateCount = 0;
    for (int p = 0; p < peakCount_; ++p)
        for (int k = 1; k <= 6 && candidateCount < kMaxCandidates; ++k)
        {
            // With a shortest period of 32 the octave is 31.5 to 63.5. A peak at 96 gives 48 and
            // 32 for k 2 and 3, and 38.4 for k 5 after doubling; k 1 is too long, and k 4 and 6
            // repeat earlier candidates.
            double c = peaks_[static_cast<std::size_t>(p)].period / k;
            while (c < low)
                c *= 2.0;
            if (c >= high)
                continue;
            bool known = false;
            for (int q = 0; q < candidateCount && !known; ++q)
                known = std::fabs(candidates[static_cast<std::size_t>(q)] - c) < 0.25;
            if (!known)
                candidates[static_cast<std::size_t>(candidateCount++)] = c;
        }
    for (int age = 0; age < kOnsetHistory; ++age)
        ordered_[static_cast<std::size_t>(age)] =
            onsets_[static_cast<std::size_t>((onsetPosition_ - age + kOnsetHistory) % kOnsetHistory)];
    double beat = 0.0, bestScore = 0.0;
    for (int q = 0; q < candidateCount; ++q)
    {
        double c = candidates[static_cast<std::size_t>(q)];
        double score = onsetCorrelation(c) + onsetCorrelation(2.0 * c);
        if (score > bestScore)
        {
            bestScore = score;
            beat = c;
        }
    }
    (void)total;
    return beat;
}

void Decision::addOnset(double rise)
{
    onsetPosition_ = (onsetPosition_ + 1) % kOnsetHistory;
    onsets_[static_cast<std::size_t>(onsetPosition_)] = rise;
}

double Decision::onsetCorrelation(double lag) const
{
    // Σ o[t]·o[t − lag] over the last onsets (ordered_, newest first), the delayed value
    // interpolated between envelope samples.
    const int whole = static_cast<int>(lag);
    const double f = lag - whole;
    double sum = 0.0;
    for (int age = 0; age + whole + 1 < kOnsetHistory; ++age)
        sum += ordered_[static_cast<std::size_t>(age)] *
               ((1.0 - f) * ordered_[static_cast<std::size_t>(age + whole)] +
                f * ordered_[static_cast<std::size_t>(age + whole + 1)]);
    return sum;
}

bool Decision::getBeatDecision(double* periodMs)
{
    *periodMs = 0.0;
    int n = getResonatorCount();
    for (int i = 0; i < n; ++i)
        energies_[static_cast<std::size_t>(i)] = getResonator(i).getMaxEnergy();
    std::fill(scores_.begin(), scores_.end(), 0.0);
    if (n >= 7)
        for (int i = 3; i <= n - 4; ++i)
        {
            // Sum of the squared differences from the three neighbours on each side, so a sharp
            // peak scores above a broad hump. The three periods at either end keep 0 and cannot be
            // chosen here, and with equal energies, as in silence, no period is found.
            double score = 0.0;
            for (int k = i - 3; k <= i + 3; ++k)
            {
                double d = energies_[static_cast<std::size_t>(i)] - energies_[static_cast<std::size_t>(k)];
                score += d * d;
            }
            scores_[static_cast<std::size_t>(i)] = score;
        }
    int best = -1;
    for (int i = 0; i < n; ++i)
        if (scores_[static_cast<std::size_t>(i)] > 0.0 &&
            (best < 0 || scores_[static_cast<std::size_t>(i)] > scores_[static_cast<std::size_t>(best)]))
            best = i;
    if (best < 0)
        return false;
    double beatPeriod = preferSingleBeat_ ? preferBeat(best) : 0.0;
    if (beatPeriod > 0.0)
        best = std::clamp(static_cast<int>(std::lround(beatPeriod)) - firstPeriod_, 0, n - 1);

    auto tempo = [this](int i) { return 60.0 * envelopeRate_ / (firstPeriod_ + i); };
    // Hysteresis: agreement within 5 beats per minute raises the confidence by one, up to 500,
    // disagreement costs one, and the tempo changes when none is left. From 20, twenty decisions
    // use it up and the next one switches; from 500, at 11.6 ms a decision, the tempo holds for
    // about 5.8 s.
    if (std::fabs(tempo(best) - tempo(current_)) < 5.0)
    {
        current_ = best;
        confidence_ = std::min(500, confidence_ + 1);
    }
    else if (confidence_ > 0)
        --confidence_;
    else
    {
        current_ = best;
        confidence_ = 1;
    }
    Resonnator& resonator = getResonator(current_);
    int phase = resonator.getPhase();
    // The pulse's own period is finer than the resonators' whole envelope samples.
    double period = resonator.getPeriod();
    // While current_ still holds out against best, beatPeriod belongs to another tempo and must
    // not be reported.
    if (beatPeriod > 0.0 && current_ == best)
        period = beatPeriod;
    *periodMs = period * 1000.0 / envelopeRate_;
    // With current_ unchanged, a smaller phase than last time means that the peak has been renewed
    // since.
    bool beat = phase < lastPhase_;
    lastPhase_ = phase;
    return beat;
}

// --- BeatTracker ---

BeatTracker::~BeatTracker() = default;

void BeatTracker::ResetFirstCall()
{
    firstCall.store(true);
}

bool BeatTracker::init(int sampleRate, int frames, bool singleBand, bool fixedTiming, int tempoHint)
{
    close();
    sampleRate_ = sampleRate;
    frames_ = frames;
    fixedTiming_ = fixedTiming;
    lastCall_ = 0;
    lastBeat_ = 0.0;
    lastPeriod_ = 500.0;
    lastInterval_ = 0.0;
    expectedInterval_ = 0.0;
    double g = 300.0;
    lowestBandEdge_ = g;
    int bands;
    if (singleBand)
    {
        bands = 1;
        decimation_ = static_cast<int>(std::floor(sampleRate_ / 2756.25 + 0.5));
    }
    else if (std::fabs(sampleRate_ - 44100.0) < 0.1)
        bands = 2;
    else if (sampleRate_ / decimation_ * 0.5 > 600.0)
        bands = 2;
    else
    {
        // Octaves between g and half the decimated rate, plus one, rounded down. At 4000 Hz, g 300
        // gives 1.74 and so one band; halving g to 150 gives 2.74 and so two.
        auto count = [&]
        {
            return static_cast<int>(
                std::floor(std::log(sampleRate_ / decimation_ / (2.0 * g)) / 0.6931471805599453 + 1));
        };
        bands = count();
        while (bands < 2 && g > 1.0)
        {
            g *= 0.5;
            lowestBandEdge_ = g;
            bands = count();
        }
    }
    if (decimation_ < 1)
        decimation_ = 1;
    input_.assign(static_cast<std::size_t>(std::max(frames, 0)), 0.0);
    decimated_.assign(static_cast<std::size_t>(std::max(frames, 0) / decimation_), 0.0);

    double rate = sampleRate_ / decimation_;
    for (int b = 0; b < bands; ++b)
    {
        auto channel = std::make_unique<AudioChannel>();
        if (b == 0)
        {
            channel->initLowPass(rate, g, 2);
            channel->setTracker(this);
        }
        else if (b < bands - 1)
        {
            double lo = g * std::pow(2.0, b - 1);
            channel->initBandPass(rate, lo, 2.0 * lo, 2);
        }
        else
            channel->initHighPass(rate, g * std::pow(2.0, std::max(0, bands - 2)), 2);
        channel->setRiseCapacity(
            static_cast<int>(decimated_.size() / std::max(1.0, channel->getDecimation())) + 1);
        channels_.push_back(std::move(channel));
    }
    decision_ = std::make_unique<Decision>();
    decision_->init(rate, tempoHint);
    expectedInterval_ = frames * 1000.0 / sampleRate_;
    std::fill(history_.begin(), history_.end(), 0.0);
    historyPosition_ = 0;
    return true;
}

bool BeatTracker::reset(int sampleRate, int frames, bool, bool fixedTiming, int tempoHint)
{
    close();
    return init(sampleRate, frames, false, fixedTiming, tempoHint);
}

void BeatTracker::close()
{
    channels_.clear();
    decision_.reset();
    input_.clear();
    decimated_.clear();
    sampleRate_ = 44100.0;
    lowestBandEdge_ = 300.0;
    lastPeriod_ = 500.0;
    decimation_ = 4;
}

int BeatTracker::process(const signed char* left, const signed char* right, double timeMs)
{
    if (!decision_)
        return 0;
    double interval = firstCall.exchange(false) ? expectedInterval_ : timeMs - lastCall_;
    lastInterval_ = interval;
    // A block more than 2 ms off its expected interval (11.6 ms for 512 frames at 44100 Hz) counts
    // as late or early, and the resonators are turned to match before its samples go in.
    if (!fixedTiming_ && std::fabs(interval - expectedInterval_) > 2.0)
        adjustDelay(timeMs);
    for (int k = 0; k < frames_; ++k)
        input_[static_cast<std::size_t>(k)] = static_cast<double>(left[k]) + static_cast<double>(right[k]);
    int m = processData(input_.data(), frames_);
    for (int j = 0; j < m; ++j)
    {
        double rise = 0.0;
        for (auto& channel : channels_)
            rise += channel->getRise(j);
        decision_->addOnset(rise);
    }

    int n = decision_->getResonatorCount();
    // Replays the m new envelope samples oldest first: the age m - 1 - j is 2, 1, 0 for m 3. The
    // band resonators must already have taken them all in, so this follows processData.
    // updateEnergy has to run after each shift, because it normally compares just the newest slot.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
        {
            decision_->shift(i);
            for (auto& channel : channels_)
                if (i < channel->getResonatorCount())
                    decision_->addEnergy(i, m - 1 - j, &channel->getResonator(i));
            decision_->updateEnergy(i);
        }

    double period = 0.0;
    bool beat = decision_->getBeatDecision(&period);
    int result = 0;
    // A beat that comes within half of the last decision's period is dropped: at 500 ms, one up to
    // 250 ms after the last beat. The result carries the period in milliseconds in its upper 16
    // bits and 1 in the lower ones, so 500 gives 32768001.
    if (period != 0.0 && beat && timeMs > lastPeriod_ * 0.5 + lastBeat_)
    {
        lastBeat_ = timeMs;
        result = (static_cast<int>(std::floor(period + 0.5)) << 16) + 1;
    }
    lastPeriod_ = period;
    lastCall_ = static_cast<int>(timeMs);
    return result;
}

int BeatTracker::processData(const double* values, int count)
{
    int n = std::min(count / decimation_, static_cast<int>(decimated_.size()));
    for (int k = 0; k < n; ++k)
    {
        double sum = 0.0;
        for (int i = 0; i < decimation_; ++i)
            sum += values[k * decimation_ + i];
        decimated_[static_cast<std::size_t>(k)] = sum / decimation_;
    }
    int produced = 0;
    // The channels run at the same rate on the same n values, so they produce equally many
    // envelope samples and the last count stands for all.
    for (auto& channel : channels_)
        produced = channel->processData(decimated_.data(), n);
    return produced;
}

void BeatTracker::adjustDelay(double timeMs)
{
    // At 86.13 envelope samples a second, 20 ms late turns each ring on by 2. The decision must
    // turn along with the bands, or its stored sums would lose their phase against them.
    double late = timeMs - lastCall_ - expectedInterval_;
    for (auto& channel : channels_)
        channel->adjustDelay(late);
    if (decision_)
        decision_->adjustDelay(late);
}

void BeatTracker::addBeatInfo(double value, int index)
{
    if (index < 0 || index >= kHistorySize)
    {
        historyPosition_ = (historyPosition_ + 1) % kHistorySize;
        history_[static_cast<std::size_t>(historyPosition_)] = value;
    }
    else
    {
        history_[static_cast<std::size_t>(index)] = value;
        historyPosition_ = 0;
    }
}

void BeatTracker::getBeatInfo(int& count, const double*& history, int& position) const
{
    count = kHistorySize;
    history = history_.data();
    position = historyPosition_;
}

void BeatTracker::getResonatorInfo(int& count, const double*& scores, int& current) const
{
    count = decision_ ? decision_->getResonatorCount() : 0;
    // Without a decision, before init or after close, the pointer is null and the count 0, so the
    // count has to be tested before the scores are read.
    scores = decision_ ? decision_->getScores() : nullptr;
    current = decision_ ? decision_->getCurrent() : 0;
}
