#pragma once

// What the audio mixer plays: the network audio input and the movie players with sound.
// Both calls run on the audio output thread while the mixer holds its track list; a track guards
// its own samples (never with a lock that a GUI-thread caller holds for long).
class AudioMixerTrack
{
public:
    // Adds (mixes) the track's next `frames` frames into `buffer` (16-bit interleaved, the audio
    // service's channel count), scaled by `volume`, saturating every addition.
    virtual void addAudioSamples(unsigned char* buffer, int frames, float volume) = 0;
    virtual bool isPaused() const = 0;

protected:
    ~AudioMixerTrack() = default;
};
