/*
 * Implements a stereo effect that multiplies each sample by one volume, in single or double
 * precision, and carries nothing from one block to the next. Its texts come from PluginTexts or
 * its own program name buffer and are cut to the host's length limits by copyString.
 */
#include "EmptyVST.h"

#include "PluginTexts.h"

EmptyVST::EmptyVST(audioMasterCallback audioMaster) : AudioEffectX(audioMaster, 1, 1)
{
    // The base starts with one input, but the processing loops read two.
    setNumInputs(2);
    setNumOutputs(2);
    setUniqueID(PluginTexts::kUniqueId);
    canProcessReplacing(true);
    canDoubleReplacing(true);
    // It delays nothing, so it reports no latency.
    setInitialDelay(0);
    // The buffer has no initial value of its own, so it must be filled before the host can ask for
    // the name.
    copyString(programName_, PluginTexts::kDefaultProgram, kVstMaxProgNameLen);
}

void EmptyVST::processReplacing(float** inputs, float** outputs, int frames)
{
    for (int i = 0; i < frames; ++i)
    {
        outputs[0][i] = inputs[0][i] * volume_;
        outputs[1][i] = inputs[1][i] * volume_;
    }
}

void EmptyVST::processDoubleReplacing(double** inputs, double** outputs, int frames)
{
    // Copied once, so the whole block is scaled by one value.
    const double volume = volume_;
    for (int i = 0; i < frames; ++i)
    {
        outputs[0][i] = inputs[0][i] * volume;
        outputs[1][i] = inputs[1][i] * volume;
    }
}

void EmptyVST::getParameterName(int, char* text)
{
    copyString(text, PluginTexts::kParameterName, kVstMaxParamStrLen);
}

void EmptyVST::getParameterLabel(int, char* text)
{
    copyString(text, PluginTexts::kParameterLabel, kVstMaxParamStrLen);
}

void EmptyVST::getParameterDisplay(int, char* text)
{
    // The starting volume of 1 shows as "0.00", and 0 shows as "-oo".
    dB2string(volume_, text, kVstMaxParamStrLen);
}

void EmptyVST::setProgramName(char* name)
{
    copyString(programName_, name, kVstMaxProgNameLen);
}

void EmptyVST::getProgramName(char* name)
{
    copyString(name, programName_, kVstMaxProgNameLen);
}

bool EmptyVST::getEffectName(char* name)
{
    copyString(name, PluginTexts::kName, kVstMaxEffectNameLen);
    return true;
}

bool EmptyVST::getProductString(char* text)
{
    copyString(text, PluginTexts::kName, kVstMaxProductStrLen);
    return true;
}

bool EmptyVST::getVendorString(char* text)
{
    copyString(text, PluginTexts::kVendor, kVstMaxVendorStrLen);
    return true;
}

int EmptyVST::canDo(char* text)
{
    return PluginTexts::CanDo(text);
}
