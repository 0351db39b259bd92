#pragma once

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "Services/Filter.h"

class BeatTracker;

// A comb resonator of period T envelope samples: y = α·y[n−T] + (1−α)·x[n]. Its output ring
// holds the last T outputs; in the decision bank the same ring holds summed energies.
class Resonnator : public Filter
{
public:
    Resonnator(int period, double x);
    double convolution() override;

    void shift();
    void addEnergy(double v);
    void updateEnergy();
    double getMaxEnergy() const { return maxEnergy_ * energyScale_; }
    int getPhase() const;
    void adjustDelay(int s);

    int getPeriod() const { return period_; }
    // The output (or energy) `age` samples ago; 0 is the newest.
    double getOutput(int age) const;

private:
    int period_;
    double alpha_;
    double weight_;
    double energyScale_ = 1.0;
    double maxEnergy_ = 0.0;
    int maxPosition_ = -1;
};

// One frequency band: band filter, rectifying 10 Hz envelope, decimation to about 86 envelope
// samples per second, and a bank of resonators over the envelope's rises.
class AudioChannel
{
public:
    AudioChannel() = default;
    virtual ~AudioChannel();
    AudioChannel(const AudioChannel&) = delete;
    AudioChannel& operator=(const AudioChannel&) = delete;

    virtual void init(double sampleRate);
    void initLowPass(double fs, double fc, int order);
    void initBandPass(double fs, double f1, double f2, int order);
    void initHighPass(double fs, double fc, int order);
    int processData(const double* values, int count);
    void adjustDelay(double ms);
    void close();

    void setTracker(BeatTracker* tracker) { tracker_ = tracker; }
    int getResonatorCount() const { return static_cast<int>(resonators_.size()); }
    Resonnator& getResonator(int i) { return *resonators_[static_cast<std::size_t>(i)]; }
    int getFirstPeriod() const { return firstPeriod_; }
    int getLastPeriod() const { return lastPeriod_; }
    double getEnvelopeRate() const { return envelopeRate_; }
    double getDecimation() const { return decimation_; }

protected:
    std::unique_ptr<Filter> bandFilter_;
    std::unique_ptr<Filter> envelopeFilter_;
    std::vector<std::unique_ptr<Resonnator>> resonators_;
    int firstPeriod_ = 0;
    int lastPeriod_ = 0;
    double sampleRate_ = 44100.0;
    double decimation_ = 512.0;
    double envelopeRate_ = 86.1328125;
    double accumulator_ = 0.0;
    int accumulated_ = 0;
    double previousEnvelope_ = 0.0;
    std::vector<double> rises_; // the rise of each envelope sample of the last call
    BeatTracker* tracker_ = nullptr;

public:
    // Room for the rises of one call's envelope samples (made at init, never on the audio thread).
    void setRiseCapacity(int samples) { rises_.assign(static_cast<std::size_t>(std::max(samples, 1)), 0.0); }
    double getRise(int sample) const
    {
        return sample >= 0 && sample < static_cast<int>(rises_.size())
                   ? rises_[static_cast<std::size_t>(sample)]
                   : 0.0;
    }
};

// The bank that sums every band's resonators and picks the beat period.
class Decision : public AudioChannel
{
public:
    void init(double sampleRate) override { AudioChannel::init(sampleRate); }
    void init(double envelopeRate, int tempoHint);
    void shift(int i) { getResonator(i).shift(); }
    void addEnergy(int i, int age, const Resonnator* resonator)
    {
        getResonator(i).addEnergy(resonator->getOutput(age));
    }
    void updateEnergy(int i) { getResonator(i).updateEnergy(); }
    bool getBeatDecision(double* periodMs);

    int getCurrent() const { return current_; }
    int getConfidence() const { return confidence_; }
    const double* getScores() const { return scores_.data(); }
    // Off: take the best-scoring period as it stands (the historic choice, which may settle on a
    // period of two or three beats); on (the default): prefer the single beat among the scored
    // candidates that fit the best one's period.
    void setPreferSingleBeat(bool on) { preferSingleBeat_ = on; }
    // The rise of every band summed, once per envelope sample (the tracker, after the bands).
    void addOnset(double rise);

    static constexpr int kOnsetHistory = 320;

private:
    struct Peak
    {
        double period = 0.0; // envelope samples, between resonators
        double weight = 0.0; // energy above the median
    };
    static constexpr int kMaxPeaks = 32;
    static constexpr int kMaxCandidates = 96;
    double preferBeat(int best);
    double onsetCorrelation(double lag) const;

    std::vector<double> sorted_;
    std::array<Peak, kMaxPeaks> peaks_{};
    int peakCount_ = 0;
    std::array<double, kOnsetHistory> onsets_{}; // a ring; onsetPosition_ is the newest entry
    int onsetPosition_ = 0;
    std::array<double, kOnsetHistory> ordered_{}; // the ring newest first, while choosing

    std::vector<double> energies_;
    std::vector<double> scores_;
    int current_ = 0;
    int confidence_ = 0;
    int lastPhase_ = 1000;
    bool preferSingleBeat_ = true;
};

// Finds the beat of the audio input: bands → onset envelopes → comb resonators → decision.
// One thread (the audio input thread) calls process(); allocates only in init.
class BeatTracker
{
public:
    static constexpr int kHistorySize = 320;

    BeatTracker() = default;
    ~BeatTracker();
    BeatTracker(const BeatTracker&) = delete;
    BeatTracker& operator=(const BeatTracker&) = delete;

    bool init(int sampleRate, int frames, bool singleBand, bool fixedTiming, int tempoHint);
    bool reset(int sampleRate, int frames, bool singleBand, bool fixedTiming, int tempoHint);
    void close();
    // `frames` signed 8-bit values per channel. 0, or (round(period ms) << 16) + 1 on a beat.
    int process(const signed char* left, const signed char* right, double timeMs);
    int processData(const double* values, int count);
    void adjustDelay(double timeMs);
    void addBeatInfo(double value, int index);
    void getBeatInfo(int& count, const double*& history, int& position) const;
    void getResonatorInfo(int& count, const double*& scores, int& current) const;

    int getChannelCount() const { return static_cast<int>(channels_.size()); }
    AudioChannel& getChannel(int band) { return *channels_[static_cast<std::size_t>(band)]; }
    Decision& getDecision() { return *decision_; }
    int getDecimation() const { return decimation_; }
    double getLowestBandEdge() const { return lowestBandEdge_; }
    double getExpectedInterval() const { return expectedInterval_; }

    // Makes the next process() of any tracker count as the first of the process (tests).
    static void ResetFirstCall();

private:
    std::vector<double> history_ = std::vector<double>(kHistorySize, 0.0);
    int historyPosition_ = 0;
    std::vector<std::unique_ptr<AudioChannel>> channels_;
    std::unique_ptr<Decision> decision_;
    std::vector<double> input_;
    std::vector<double> decimated_;
    double sampleRate_ = 44100.0;
    double lowestBandEdge_ = 300.0;
    int frames_ = 0;
    int decimation_ = 4;
    int lastCall_ = 0;
    double lastBeat_ = 0.0;
    double lastPeriod_ = 500.0;
    double lastInterval_ = 0.0;
    double expectedInterval_ = 0.0;
    bool fixedTiming_ = false;
};
