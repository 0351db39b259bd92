#pragma once

#include "AudioEffectX.h"
#include "GeneralCircularBuffer.h"

// The streaming effect: passes its stereo input through delayed by 4096 frames (its reported
// latency) and streams each block, as 16-bit stereo scaled by its volume, and the host's MIDI
// events to Morvane through the network thread. One per host process.
class zentilVST : public AudioEffectX
{
public:
    static constexpr int kDelay = 4096;
    static constexpr int kFullScale = 65535;
    static constexpr int kMidiLength = 3;

    explicit zentilVST(audioMasterCallback audioMaster);
    ~zentilVST() override;

    void processReplacing(float** inputs, float** outputs, int frames) override;
    void processDoubleReplacing(double** inputs, double** outputs, int frames) override;
    int processEvents(VstEvents* events) override;
    void setParameter(int index, float value) override;
    float getParameter(int) override { return volume_; }
    void getParameterName(int, char* text) override;
    void getParameterLabel(int, char* text) override;
    void getParameterDisplay(int, char* text) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    bool getEffectName(char* name) override;
    bool getProductString(char* text) override;
    bool getVendorString(char* text) override;
    int getVendorVersion() override { return 10100; }
    int canDo(char* text) override;

    static int LiveCount();

    // The 16-bit copy: value = sample × volume × 65535 × 0.5 (in that order), truncated toward zero and
    // saturated at ±32767, interleaved left then right in host byte order.
    static void convertBuffer32bitsTo16bits(const float* left, const float* right, int frames, short* out,
                                            float volume);
    static void convertBuffer64bitsTo16bits(const double* left, const double* right, int frames, short* out,
                                            double volume);

private:
    template <class T>
    void process(T** inputs, T** outputs, int frames, GeneralCircularBuffer<T>& left,
                 GeneralCircularBuffer<T>& right);
    bool allocOutput16Buffer(int size);
    void sendMidiMessageToNetwork(int value, int length, const unsigned char* bytes);
    void sendAudioMessageToNetwork(const unsigned char* bytes, int length, int frames, int channels,
                                   float sampleRate);

    float volume_ = 0.8f; // written by any host thread, read per block by the audio thread
    char programName_[kVstMaxProgNameLen + 1];
    GeneralCircularBuffer<float> floatLeft_, floatRight_;
    GeneralCircularBuffer<double> doubleLeft_, doubleRight_;
    unsigned char* output16_ = nullptr; // audio thread
    int output16Capacity_ = 0;
    int output16Length_ = 0;
};
