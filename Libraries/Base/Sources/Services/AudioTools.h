#pragma once

// Sample-rate helpers for 16-bit interleaved stereo (the network audio input).
namespace AudioTools
{
// Resamples by picking samples; the frame count argument is not used.
void ConvertSampleRate(const short* source, int sourceBytes, int sourceFrames, int destinationBytes,
                       short* destination);
int GetNbSamplesAfterResampling(int count, int fromRate, int toRate);
} // namespace AudioTools
