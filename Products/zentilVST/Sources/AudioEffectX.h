#pragma once

#include "VstAbi.h"

class AudioEffectX;

// Base of a plug-in's editor window: the host gives it a parent window to open in.
class AEffEditor
{
public:
    explicit AEffEditor(AudioEffectX* effect) : effect_(effect) {}
    virtual ~AEffEditor() = default;
    virtual bool getRect(ERect** rect)
    {
        *rect = &rect_;
        return true;
    }
    virtual bool open(void* parentWindow) = 0;
    virtual void close() = 0;
    virtual void idle() {}
    AudioEffectX* getEffect() { return effect_; }

protected:
    AudioEffectX* effect_;
    ERect rect_{0, 0, 0, 0};
};

// The host-facing effect: owns the AEffect the host sees and turns the host's dispatcher calls
// into virtual operations. Owns its editor.
class AudioEffectX
{
public:
    AudioEffectX(audioMasterCallback audioMaster, int programs, int parameters);
    virtual ~AudioEffectX();
    AudioEffectX(const AudioEffectX&) = delete;
    AudioEffectX& operator=(const AudioEffectX&) = delete;

    AEffect* getAeffect() { return &cEffect_; }

    void setNumInputs(int inputs) { cEffect_.numInputs = inputs; }
    void setNumOutputs(int outputs) { cEffect_.numOutputs = outputs; }
    void setUniqueID(int id) { cEffect_.uniqueID = id; }
    void canProcessReplacing(bool state);
    void canDoubleReplacing(bool state);
    void setInitialDelay(int frames) { cEffect_.initialDelay = frames; }
    int getInitialDelay() const { return cEffect_.initialDelay; }
    void setEditor(AEffEditor* editor);
    AEffEditor* getEditor() { return editor_; }

    float getSampleRate() const { return sampleRate_; }
    int getBlockSize() const { return blockSize_; }
    // Sets the parameter and tells the host, so that it records the change.
    void setParameterAutomated(int index, float value);

    virtual void setParameter(int, float) {}
    virtual float getParameter(int) { return 0; }
    virtual void processReplacing(float** inputs, float** outputs, int frames) = 0;
    virtual void processDoubleReplacing(double**, double**, int) {}
    virtual int processEvents(VstEvents*) { return 0; }
    virtual void setSampleRate(float rate) { sampleRate_ = rate; }
    virtual void setBlockSize(int frames) { blockSize_ = frames; }
    virtual void setProgramName(char*) {}
    virtual void getProgramName(char* name) { name[0] = 0; }
    virtual void getParameterLabel(int, char* text) { text[0] = 0; }
    virtual void getParameterDisplay(int, char* text) { text[0] = 0; }
    virtual void getParameterName(int, char* text) { text[0] = 0; }
    virtual bool getEffectName(char*) { return false; }
    virtual bool getVendorString(char*) { return false; }
    virtual bool getProductString(char*) { return false; }
    virtual int getVendorVersion() { return 0; }
    virtual int canDo(char*) { return 0; }

    virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

    // The gain as decibel text ("-oo" for silence), at most maxLength characters.
    static void dB2string(float value, char* text, int maxLength);
    // Copies at most maxLength characters and terminates the text.
    static void copyString(char* destination, const char* source, int maxLength);

protected:
    audioMasterCallback audioMaster_;
    AEffect cEffect_{};
    AEffEditor* editor_ = nullptr; // owned
    float sampleRate_ = 44100.f;
    int blockSize_ = 1024;
};
