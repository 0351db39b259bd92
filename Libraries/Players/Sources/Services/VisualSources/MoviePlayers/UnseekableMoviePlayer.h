#pragma once

#include "Services/VisualSources/MoviePlayers/MoviePlayer.h"

using LoopingMode = int;

// The base of streams that cannot seek: speed, position and looping go to the stream itself.
class UnseekableMoviePlayer : public MoviePlayer
{
public:
    explicit UnseekableMoviePlayer(const wchar_t* fileName) : MoviePlayer(fileName) {}

    void SetPause(bool pause) override = 0;
    bool IsSeekable() const override { return false; }
    UnseekableMoviePlayer* GetUnseekablePlayer() override { return this; }

    virtual void SetStreamSpeed(float speed) = 0;
    virtual void SetStreamPosition(double position) = 0;
    virtual void FlushStream() = 0;

    void SetSpeed(float speed) { SetStreamSpeed(speed); }
    void SetPosition(double position) { SetStreamPosition(position); }
    // A new mode flushes the stream and, while started, restarts it from its beginning.
    void SetLoopingMode(LoopingMode mode);
    LoopingMode GetLoopingMode() const { return loopingMode_; }
    // Stored only: nothing seeks.
    void SetLoop(double start, double length, double position);
    double GetLoopStart() const { return loopStart_; }
    double GetLoopLength() const { return loopLength_; }
    double GetLoopPosition() const { return loopPosition_; }

protected:
    void grabFrame(VisualSourceFrame*, double) override {}

    bool started_ = false; // maintained by the concrete player

private:
    LoopingMode loopingMode_ = 1;
    double loopStart_ = 0.0;
    double loopLength_ = 0.0;
    double loopPosition_ = 0.0;
};
