/*
 * Stores the looping mode and loop points of a stream; only a changed mode flushes it, and
 * restarts it if already started.
 */
#include "Services/VisualSources/MoviePlayers/UnseekableMoviePlayer.h"

void UnseekableMoviePlayer::SetLoopingMode(LoopingMode mode)
{
    if (mode != loopingMode_)
    {
        FlushStream();
        if (started_)
        {
            onStop();
            onStart();
        }
    }
    loopingMode_ = mode;
}

void UnseekableMoviePlayer::SetLoop(double start, double length, double position)
{
    loopStart_ = start;
    loopLength_ = length;
    loopPosition_ = position;
}
