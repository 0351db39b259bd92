#pragma once

// Something that knows the tempo of the music and when its beats fall (the beat detection).
// Called on the engine thread through the TempoService, under the service's mutex.
class TempoSource
{
public:
    virtual float GetTempo() = 0;  // beats per minute
    virtual bool IsBeatTime() = 0; // true during the engine frame that follows a beat
    virtual bool Trigger() = 0;    // once per engine frame

protected:
    ~TempoSource() = default;
};
