#pragma once

#include <string>

// What generator modules and cameras read of the audio input and the tempo, each when needed.
// Engine thread.
namespace GeneratorInputs
{
// The audio analyzer's "bass" (0 to 1); 0 without it.
float AnalyzerBass();
// A controller channel's value ("audio:0:bass"); false when no such channel exists.
bool ChannelValue(const std::wstring& address, float& value);
bool IsBeatTime();
// Beats per minute; a tempo of 0 or less (none reported) reads as the default 120.
float Tempo();
} // namespace GeneratorInputs
