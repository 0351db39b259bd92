/*
 * Plays the host's side of the VST 2.4 interface against a plug-in loaded with dlopen. The
 * constructor finds the entry point and obtains the effect, start brings it into the running
 * state, and the remaining calls pass audio, events and opcodes through the effect's function
 * pointers. In the other direction the plug-in calls hostCallback, which has no host object to
 * refer to and therefore records automation in a static list shared by all hosts in the process.
 * Callers check ok() first, since the calls use the effect pointer unchecked.
 */
#include "VstTestHost.h"

#include <cstring>
#include <dlfcn.h>

std::vector<std::pair<int, float>> VstTestHost::automated;

namespace
{
// Answers with fixed values; an opcode not listed gets 0, the usual reply for an unsupported
// request.
VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void* ptr, float opt)
{
    switch (opcode)
    {
    case audioMasterVersion:
        // VST writes version 2.4 as 2400.
        return 2400;
    case audioMasterAutomate:
        VstTestHost::automated.emplace_back(index, opt);
        return 0;
    case audioMasterGetSampleRate:
        return 44100;
    case audioMasterGetBlockSize:
        return 512;
    case audioMasterGetVendorString:
        std::strcpy(static_cast<char*>(ptr), "Morvane tests");
        return 1;
    case audioMasterGetProductString:
        std::strcpy(static_cast<char*>(ptr), "VstTestHost");
        return 1;
    case audioMasterGetVendorVersion:
        return 1;
    case audioMasterGetCurrentProcessLevel:
        return 0;
    default:
        return 0;
    }
}
} // namespace

VstTestHost::VstTestHost(const std::string& path)
{
    // RTLD_NOW makes an unresolved symbol fail here, with a message from dlerror, rather than at a
    // later call into the plug-in.
    library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_)
    {
        error = dlerror();
        return;
    }
    using Entry = AEffect* (*)(audioMasterCallback);
    Entry entry = reinterpret_cast<Entry>(dlsym(library_, "VSTPluginMain"));
    if (!entry)
    {
        error = "no VSTPluginMain";
        return;
    }
    effect = entry(hostCallback);
    if (!effect)
        error = "VSTPluginMain returned no effect";
    else if (effect->magic != kEffectMagic)
    {
        error = "not a VST effect";
        // Clearing the pointer makes ok() false and keeps closeEffect from dispatching to
        // something that is no effect.
        effect = nullptr;
    }
}

VstTestHost::~VstTestHost()
{
    // The effect's code lives in the library, so it has to be closed before dlclose unmaps it.
    closeEffect();
    if (library_)
        dlclose(library_);
}

void VstTestHost::closeEffect()
{
    if (!effect)
        return;
    dispatch(effMainsChanged, 0, 0);
    dispatch(effClose);
    // Makes a second call return at once, so a test may close the effect early and the destructor
    // still runs.
    effect = nullptr;
}

VstIntPtr VstTestHost::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

void VstTestHost::start(int blockSize)
{
    // Sample rate and block size are set while the effect is still switched off; effMainsChanged
    // with 1 then turns it on, and processing starts last.
    dispatch(effOpen);
    dispatch(effSetSampleRate, 0, 0, nullptr, 44100.f);
    dispatch(effSetBlockSize, 0, blockSize);
    dispatch(effMainsChanged, 0, 1);
    dispatch(effStartProcess);
}

void VstTestHost::process(float* inL, float* inR, float* outL, float* outR, int frames)
{
    float* in[2] = {inL, inR};
    float* out[2] = {outL, outR};
    effect->processReplacing(effect, in, out, frames);
}

void VstTestHost::processDouble(double* inL, double* inR, double* outL, double* outR, int frames)
{
    double* in[2] = {inL, inR};
    double* out[2] = {outL, outR};
    effect->processDoubleReplacing(effect, in, out, frames);
}

void VstTestHost::sendMidi(const std::vector<std::array<unsigned char, 3>>& messages, bool withSysex)
{
    // Sized once up front: the event list keeps pointers to these elements, which a growing vector
    // would move.
    std::vector<VstMidiEvent> midi(messages.size());
    VstMidiSysexEvent sysex{};
    char dump[6] = {char(0xF0), 0x7D, 1, 2, 3, char(0xF7)};
    const std::size_t count = messages.size() + (withSysex ? 1 : 0);
    // Raw bytes, because the list ends in an array of pointers whose length varies. Two messages
    // with a system-exclusive event need three pointers on top of the header.
    std::vector<unsigned char> storage(sizeof(VstEvents) + count * sizeof(VstEvent*));
    VstEvents* events = reinterpret_cast<VstEvents*>(storage.data());
    events->numEvents = static_cast<VstInt32>(count);
    std::size_t n = 0;
    // The system-exclusive event goes first, so the short messages after it show whether the
    // plug-in carries on past it.
    if (withSysex)
    {
        sysex.type = kVstSysExType;
        sysex.byteSize = sizeof sysex;
        sysex.dumpBytes = sizeof dump;
        sysex.sysexDump = dump;
        events->events[n++] = reinterpret_cast<VstEvent*>(&sysex);
    }
    for (std::size_t i = 0; i < messages.size(); ++i)
    {
        midi[i] = VstMidiEvent{};
        midi[i].type = kVstMidiType;
        midi[i].byteSize = sizeof(VstMidiEvent);
        std::memcpy(midi[i].midiData, messages[i].data(), 3);
        events->events[n++] = reinterpret_cast<VstEvent*>(&midi[i]);
    }
    // The list, the events and the dump are locals, valid only until this call returns.
    dispatch(effProcessEvents, 0, 0, events);
}

std::string VstTestHost::text(VstInt32 opcode, VstInt32 index)
{
    // Zero-filled, so a plug-in that writes nothing yields an empty text.
    char buffer[256] = {};
    dispatch(opcode, index, 0, buffer);
    return buffer;
}
