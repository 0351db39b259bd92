#pragma once

#include "Framework/FifoMessenger.h"

// What the audio callback hands to the network thread; the consumer deletes it. Both start with
// the message type the network thread reads before it casts.
class StreamMessage : public Message
{
public:
    enum Type
    {
        kMidi = 0,
        kAudio = 1,
    };
    explicit StreamMessage(int type) : type(type) {}
    ~StreamMessage() override { delete[] data; }
    int type;
    unsigned char* data = nullptr; // owned
    int length = 0;
};

class MidiMessage : public StreamMessage
{
public:
    MidiMessage() : StreamMessage(kMidi) {}
    int value = 0;
};

class AudioMessage : public StreamMessage
{
public:
    AudioMessage() : StreamMessage(kAudio) {}
    int frames = 0;
    int channels = 2;
    float sampleRate = 44100.f;
    int value1 = 0;
    int value2 = 0;
    int bitsPerSample = 16;
};
