/*
 * Turns each block from the host into two results: the input delayed by kDelay frames for the
 * output, and a 16-bit interleaved copy queued for the network thread. The float and double entry
 * points share one template, each with its own pair of delay lines. MIDI events travel through the
 * same queue as messages of their own. The first instance brings the network thread to life and
 * the last one destroyed ends it, counted by liveCount. A full queue costs streamed data, not
 * output audio.
 */
#include "zentilVST.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "GuiEditor.h"
#include "NetworkProcess.h"
#include "PluginTexts.h"
#include "StreamMessages.h"

namespace
{
// Created and deleted on the host's plug-in thread only.
int liveCount = 0;

// sample × volume × full scale × 0.5, each product rounded in T in that order: a factor folded
// into one (volume × 32767.5) rounds differently and moves about one sample in 3000 by a step.
template <class T> T scaled(T sample, T volume)
{
    // With sample 1 and volume 0.8 the value runs through 0.8, 52428 and 26214.
    T value = sample * volume;
    value = value * static_cast<T>(zentilVST::kFullScale);
    return value * static_cast<T>(0.5);
}

template <class T> short toSample(T value)
{
    // NaN and values beyond the 16-bit range saturate instead of wrapping.
    if (!(value == value))
        return 0;
    // The clamp must come before the cast, since converting an out-of-range value to int is
    // undefined. Sample 1 at volume 1 gives 32767.5, held to 32767; the cast then drops the
    // fraction, so -0.9 becomes 0.
    value = std::clamp(value, T(-32767), T(32767));
    return static_cast<short>(static_cast<int>(value));
}
} // namespace

int PluginTexts::CanDo(const char* text)
{
    if (!std::strcmp(text, "receiveVstEvents") || !std::strcmp(text, "receiveVstMidiEvent"))
        return 1;
    return -1;
}

int zentilVST::LiveCount()
{
    return liveCount;
}

zentilVST::zentilVST(audioMasterCallback audioMaster) : AudioEffectX(audioMaster, 1, 1)
{
    setNumInputs(2);
    setNumOutputs(2);
    setUniqueID(PluginTexts::kUniqueId);
    canProcessReplacing(true);
    canDoubleReplacing(true);
    setInitialDelay(kDelay);
    copyString(programName_, PluginTexts::kDefaultProgram, kVstMaxProgNameLen);
    // The network object must exist before the editor can be connected to it as an observer.
    NetworkProcess* network = NetworkProcess::Instance();
    GuiEditor* editor = new GuiEditor(this);
    setEditor(editor);
    editor->DoConnectObserver(network);
    for (auto* line : {&floatLeft_, &floatRight_})
        line->Init(2 * kDelay);
    for (auto* line : {&doubleLeft_, &doubleRight_})
        line->Init(2 * kDelay);
    // Counted last, so a constructor that throws leaves the count unchanged and a later load is
    // not refused.
    ++liveCount;
}

zentilVST::~zentilVST()
{
    // Existing() does not create an instance, unlike Instance(). Destroying the network object
    // tells its observers to let go of it, and this happens before the base class part of the
    // effect is torn down.
    if (--liveCount == 0 && NetworkProcess::Existing())
    {
        NetworkProcess::Existing()->StopNetworkCommunicationThread();
        NetworkProcess::DestroyInstance();
    }
    delete[] output16_;
}

void zentilVST::convertBuffer32bitsTo16bits(const float* left, const float* right, int frames, short* out,
                                            float volume)
{
    for (int i = 0; i < frames; ++i)
    {
        out[2 * i] = toSample(scaled(left[i], volume));
        out[2 * i + 1] = toSample(scaled(right[i], volume));
    }
}

void zentilVST::convertBuffer64bitsTo16bits(const double* left, const double* right, int frames, short* out,
                                            double volume)
{
    for (int i = 0; i < frames; ++i)
    {
        out[2 * i] = toSample(scaled(left[i], volume));
        out[2 * i + 1] = toSample(scaled(right[i], volume));
    }
}

// The size is in bytes. The buffer only grows, and growing discards its contents; after a failure
// the capacity is 0, so the next block tries again.
bool zentilVST::allocOutput16Buffer(int size)
{
    if (output16_ && output16Capacity_ >= size)
        return true;
    delete[] output16_;
    output16_ = new (std::nothrow) unsigned char[static_cast<std::size_t>(size)];
    output16Capacity_ = output16_ ? size : 0;
    return output16_ != nullptr;
}

template <class T>
void zentilVST::process(T** inputs, T** outputs, int n, GeneralCircularBuffer<T>& left,
                        GeneralCircularBuffer<T>& right)
{
    if (n <= 0)
        return;
    // The host may pass the same buffers for input and output.
    std::vector<T> copyLeft(inputs[0], inputs[0] + n), copyRight(inputs[1], inputs[1] + n);
    // Two channels of 2 bytes each: 512 frames need 2048 bytes. Without the buffer the block is
    // not streamed but still goes on to the output.
    if (allocOutput16Buffer(4 * n))
    {
        output16Length_ = 4 * n;
        short* out = reinterpret_cast<short*>(output16_);
        if constexpr (sizeof(T) == sizeof(float))
            convertBuffer32bitsTo16bits(copyLeft.data(), copyRight.data(), n, out, volume_);
        else
            convertBuffer64bitsTo16bits(copyLeft.data(), copyRight.data(), n, out,
                                        static_cast<double>(volume_));
        sendAudioMessageToNetwork(output16_, output16Length_, n, 2, getSampleRate());
    }
    // Frames past the delay come straight from this block: with n = 5000, outputs 4096 to 4999
    // take inputs 0 to 903.
    const int d = kDelay;
    if (n > d)
        for (int i = d; i < n; ++i)
        {
            outputs[0][i] = copyLeft[static_cast<std::size_t>(i - d)];
            outputs[1][i] = copyRight[static_cast<std::size_t>(i - d)];
        }
    // Only the last min(n, d) inputs enter the delay lines: with n = 5000, inputs 904 to 4999 go
    // in for later blocks while outputs 0 to 4095 take what was held. One pop for each push keeps
    // the number of held samples, and so the delay, constant across block sizes.
    const int s = n > d ? n - d : 0;
    for (int j = 0; j < std::min(n, d); ++j)
    {
        left.Push(copyLeft[static_cast<std::size_t>(s + j)]);
        right.Push(copyRight[static_cast<std::size_t>(s + j)]);
        outputs[0][j] = left.Pop();
        outputs[1][j] = right.Pop();
    }
}

void zentilVST::processReplacing(float** inputs, float** outputs, int frames)
{
    process(inputs, outputs, frames, floatLeft_, floatRight_);
}

void zentilVST::processDoubleReplacing(double** inputs, double** outputs, int frames)
{
    process(inputs, outputs, frames, doubleLeft_, doubleRight_);
}

int zentilVST::processEvents(VstEvents* events)
{
    if (!events)
        return 1;
    for (int i = 0; i < events->numEvents; ++i)
    {
        const VstEvent* e = events->events[i];
        // Null entries and other types, such as sysex, are skipped. The cast relies on type, and 3
        // of the 4 midiData bytes are sent whatever the message's own length.
        if (e && e->type == kVstMidiType)
            sendMidiMessageToNetwork(
                0, kMidiLength,
                reinterpret_cast<const unsigned char*>(reinterpret_cast<const VstMidiEvent*>(e)->midiData));
    }
    return 1;
}

void zentilVST::sendMidiMessageToNetwork(int value, int length, const unsigned char* bytes)
{
    NetworkProcess* network = NetworkProcess::Existing();
    MidiMessage* m = new (std::nothrow) MidiMessage;
    if (!network || !m)
    {
        delete m;
        return;
    }
    m->value = value;
    m->data = new (std::nothrow) unsigned char[static_cast<std::size_t>(length)];
    if (m->data)
    {
        std::memcpy(m->data, bytes, static_cast<std::size_t>(length));
        m->length = length;
    }
    // A successful push hands the message to the network thread, which may already have deleted
    // it, so it must not be touched afterwards. With a full ring or no payload it is deleted here
    // and the event is dropped.
    if (!m->data || !network->PushMessage(m))
        delete m;
}

void zentilVST::sendAudioMessageToNetwork(const unsigned char* bytes, int length, int frames, int channels,
                                          float sampleRate)
{
    NetworkProcess* network = NetworkProcess::Existing();
    AudioMessage* m = new (std::nothrow) AudioMessage;
    if (!network || !m)
    {
        delete m;
        return;
    }
    // The payload is copied because output16_ is overwritten by the next block while this message
    // may still be queued.
    m->data = new (std::nothrow) unsigned char[static_cast<std::size_t>(length)];
    if (m->data)
    {
        std::memcpy(m->data, bytes, static_cast<std::size_t>(length));
        m->length = length;
    }
    m->frames = frames;
    m->channels = channels;
    m->sampleRate = sampleRate;
    if (!m->data || !network->PushMessage(m))
        delete m;
}

void zentilVST::setParameter(int index, float value)
{
    // Stored first, so the audio side gets the new volume even without an editor. The cast below
    // relies on the constructor having installed a GuiEditor.
    volume_ = value;
    if (GuiEditor* editor = static_cast<GuiEditor*>(getEditor()))
        editor->setParameter(index, value);
}

void zentilVST::getParameterName(int, char* text)
{
    copyString(text, PluginTexts::kParameterName, kVstMaxParamStrLen);
}

void zentilVST::getParameterLabel(int, char* text)
{
    copyString(text, PluginTexts::kParameterLabel, kVstMaxParamStrLen);
}

void zentilVST::getParameterDisplay(int, char* text)
{
    // volume_ is the linear factor the samples are multiplied by; the text is made from it on each
    // call.
    dB2string(volume_, text, kVstMaxParamStrLen);
}

void zentilVST::setProgramName(char* name)
{
    copyString(programName_, name, kVstMaxProgNameLen);
}

void zentilVST::getProgramName(char* name)
{
    copyString(name, programName_, kVstMaxProgNameLen);
}

bool zentilVST::getEffectName(char* name)
{
    copyString(name, PluginTexts::kName, kVstMaxEffectNameLen);
    return true;
}

bool zentilVST::getProductString(char* text)
{
    copyString(text, PluginTexts::kName, kVstMaxProductStrLen);
    return true;
}

bool zentilVST::getVendorString(char* text)
{
    copyString(text, PluginTexts::kVendor, kVstMaxVendorStrLen);
    return true;
}

int zentilVST::canDo(char* text)
{
    return PluginTexts::CanDo(text);
}
