/*
 * Connects the host's plain function pointers to a C++ effect object. The constructor fills the
 * AEffect with the static functions below and stores its own address in it; apart from the empty
 * process function, they fetch the effect from there and forward to its virtual methods. Opcodes
 * go through the dispatcher, while audio and parameter values have direct entries. Closing deletes
 * the effect, so it must have been created with new.
 */
#include "AudioEffectX.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// The cast is valid because the constructor stores exactly an AudioEffectX pointer in the field,
// even when the object is of a derived class.
AudioEffectX* self(AEffect* e)
{
    return static_cast<AudioEffectX*>(e->object);
}

VstIntPtr dispatchProc(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    AudioEffectX* effect = self(e);
    if (opcode == effClose)
    {
        // The effect handles the close while it is still whole. The delete then also ends the
        // AEffect that e points to, since it is a member, so nothing may read e afterwards.
        effect->dispatcher(opcode, index, value, ptr, opt);
        delete effect;
        return 1;
    }
    return effect->dispatcher(opcode, index, value, ptr, opt);
}

// Leaves the outputs untouched; sound is produced only through the two replacing entries.
void processProc(AEffect*, float**, float**, VstInt32) {}

void processReplacingProc(AEffect* e, float** inputs, float** outputs, VstInt32 frames)
{
    self(e)->processReplacing(inputs, outputs, frames);
}

void processDoubleProc(AEffect* e, double** inputs, double** outputs, VstInt32 frames)
{
    self(e)->processDoubleReplacing(inputs, outputs, frames);
}

void setParameterProc(AEffect* e, VstInt32 index, float value)
{
    self(e)->setParameter(index, value);
}

float getParameterProc(AEffect* e, VstInt32 index)
{
    return self(e)->getParameter(index);
}
} // namespace

AudioEffectX::AudioEffectX(audioMasterCallback audioMaster, int programs, int parameters)
    : audioMaster_(audioMaster)
{
    cEffect_.magic = kEffectMagic;
    cEffect_.dispatcher = dispatchProc;
    cEffect_.process = processProc;
    cEffect_.setParameter = setParameterProc;
    cEffect_.getParameter = getParameterProc;
    cEffect_.numPrograms = programs;
    cEffect_.numParams = parameters;
    // These channel counts are defaults that a derived constructor can change through the setters.
    cEffect_.numInputs = 1;
    cEffect_.numOutputs = 2;
    cEffect_.ioRatio = 1.f;
    cEffect_.object = this;
    cEffect_.version = 1;
    cEffect_.processReplacing = processReplacingProc;
    cEffect_.processDoubleReplacing = processDoubleProc;
    if (audioMaster_)
    {
        // Asked only after the table is filled, because the host receives the AEffect with the
        // call. An answer of zero or less keeps the default of 44100.
        float rate = static_cast<float>(audioMaster_(&cEffect_, audioMasterGetSampleRate, 0, 0, nullptr, 0));
        if (rate > 0)
            sampleRate_ = rate;
    }
}

AudioEffectX::~AudioEffectX()
{
    delete editor_;
}

void AudioEffectX::canProcessReplacing(bool state)
{
    cEffect_.flags =
        state ? (cEffect_.flags | effFlagsCanReplacing) : (cEffect_.flags & ~effFlagsCanReplacing);
}

void AudioEffectX::canDoubleReplacing(bool state)
{
    // This only announces the ability; the base processDoubleReplacing does nothing, so a class
    // that sets the flag has to override it.
    cEffect_.flags = state ? (cEffect_.flags | effFlagsCanDoubleReplacing)
                           : (cEffect_.flags & ~effFlagsCanDoubleReplacing);
}

void AudioEffectX::setEditor(AEffEditor* editor)
{
    editor_ = editor;
    cEffect_.flags = editor ? (cEffect_.flags | effFlagsHasEditor) : (cEffect_.flags & ~effFlagsHasEditor);
}

void AudioEffectX::setParameterAutomated(int index, float value)
{
    // The effect takes the value first, so a host that reads the parameter back during the
    // notification gets the new one.
    setParameter(index, value);
    if (audioMaster_)
        audioMaster_(&cEffect_, audioMasterAutomate, index, 0, nullptr, value);
}

void AudioEffectX::copyString(char* destination, const char* source, int maxLength)
{
    // strncpy adds no terminator when the source has maxLength characters or more, hence the
    // explicit zero. The destination needs maxLength + 1 bytes: a limit of 8 writes indexes 0 to
    // 8.
    std::strncpy(destination, source, static_cast<std::size_t>(maxLength));
    destination[maxLength] = 0;
}

void AudioEffectX::dB2string(float value, char* text, int maxLength)
{
    char buffer[32];
    // Zero and negative gains have no finite logarithm, so they get the text for silence.
    // Otherwise a gain of 1 gives "0.00" and 0.5 gives "-6.02".
    if (value <= 0)
        std::snprintf(buffer, sizeof buffer, "-oo");
    else
        std::snprintf(buffer, sizeof buffer, "%.2f", 20.0 * std::log10(value));
    copyString(text, buffer, maxLength);
}

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    switch (opcode)
    {
    case effSetProgramName:
        setProgramName(static_cast<char*>(ptr));
        return 0;
    case effGetProgramName:
        getProgramName(static_cast<char*>(ptr));
        return 0;
    case effGetProgramNameIndexed:
        // Only program 0 has a name to give; for other indexes the host's buffer stays as it was.
        if (index != 0)
            return 0;
        getProgramName(static_cast<char*>(ptr));
        return 1;
    case effGetParamLabel:
        getParameterLabel(index, static_cast<char*>(ptr));
        return 0;
    case effGetParamDisplay:
        getParameterDisplay(index, static_cast<char*>(ptr));
        return 0;
    case effGetParamName:
        getParameterName(index, static_cast<char*>(ptr));
        return 0;
    case effCanBeAutomated:
        // Valid indexes run from 0 to numParams - 1.
        return index >= 0 && index < cEffect_.numParams ? 1 : 0;
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(static_cast<int>(value));
        return 0;
    case effEditGetRect:
        // The editor writes through the pointer, so both an editor and a place for the result are
        // required.
        if (editor_ && ptr)
            return editor_->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
        return 0;
    case effEditOpen:
        return editor_ ? (editor_->open(ptr) ? 1 : 0) : 0;
    case effEditClose:
        if (editor_)
            editor_->close();
        return editor_ ? 1 : 0;
    case effEditIdle:
        if (editor_)
            editor_->idle();
        return 0;
    case effProcessEvents:
        return processEvents(static_cast<VstEvents*>(ptr));
    case effGetEffectName:
        return getEffectName(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorString:
        return getVendorString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetProductString:
        return getProductString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorVersion:
        return getVendorVersion();
    case effCanDo:
        return ptr ? canDo(static_cast<char*>(ptr)) : 0;
    case effGetVstVersion:
        return 2400;
    case effGetPlugCategory:
        return 1; // an effect
    // Opcodes not listed answer 0, including effClose, whose real work is done by the caller.
    default:
        return 0;
    }
}
