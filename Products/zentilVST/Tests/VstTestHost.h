#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "VstAbi.h"

// A minimal VST 2.4 host for tests: loads a plug-in shared object, runs it at 44100 Hz and
// records what the plug-in tells the host.
class VstTestHost
{
public:
    explicit VstTestHost(const std::string& path);
    ~VstTestHost();
    VstTestHost(const VstTestHost&) = delete;
    VstTestHost& operator=(const VstTestHost&) = delete;

    bool ok() const { return effect != nullptr; }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0);
    void start(int blockSize = 512);
    // Runs one block on two channels (outputs may be the inputs).
    void process(float* inL, float* inR, float* outL, float* outR, int frames);
    void processDouble(double* inL, double* inR, double* outL, double* outR, int frames);
    void sendMidi(const std::vector<std::array<unsigned char, 3>>& messages, bool withSysex = false);
    std::string text(VstInt32 opcode, VstInt32 index = 0);
    // Closes the effect now (it is also closed by the destructor).
    void closeEffect();

    AEffect* effect = nullptr;
    std::string error;
    // Parameter changes the plug-in reported with audioMasterAutomate.
    static std::vector<std::pair<int, float>> automated;

private:
    void* library_ = nullptr;
};
