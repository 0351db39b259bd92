#pragma once

#include "AudioEffectX.h"

// What a second streaming instance in the same host becomes: a plain pass-through scaled by its
// volume, with no delay, no editor and no stream.
class EmptyVST : public AudioEffectX
{
public:
    explicit EmptyVST(audioMasterCallback audioMaster);

    void processReplacing(float** inputs, float** outputs, int frames) override;
    void processDoubleReplacing(double** inputs, double** outputs, int frames) override;
    int processEvents(VstEvents*) override { return 1; }
    void setParameter(int, float value) override { volume_ = value; }
    float getParameter(int) override { return volume_; }
    void getParameterName(int, char* text) override;
    void getParameterLabel(int, char* text) override;
    void getParameterDisplay(int, char* text) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    bool getEffectName(char* name) override;
    bool getProductString(char* text) override;
    bool getVendorString(char* text) override;
    int getVendorVersion() override { return 1000; }
    int canDo(char* text) override;

private:
    float volume_ = 1.f;
    char programName_[kVstMaxProgNameLen + 1];
};
