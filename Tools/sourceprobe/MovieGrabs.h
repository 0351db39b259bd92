#pragma once

#include <vector>

class VisualSource;

// The movie part of the probe: "--at T1,T2,..." grabs a movie's frames at those times (seconds)
// through the frame-request path the render graph uses.

// Reads "0,0.5,1.2"; false for an empty list or a value that is not a number.
bool ParseGrabTimes(const char* text, std::vector<double>& times);

// Prints one line a grab ("Grab [t] decoded [n] sought [yes|no] jumped [yes|no] frame [s]") and,
// when png is given, writes the last grabbed frame there. Returns 0, 2 when the source is not a
// movie that hands out frames, or 3 when the picture cannot be written.
int GrabMovieFrames(VisualSource& source, const std::vector<double>& times, const char* png);
