#pragma once

#include <array>
#include <functional>
#include <vector>

// What compositions are fed from the audio analysis, shared by the composition sources and the
// composition effects.
namespace CompositionInputs
{
// 16 numbers from a spectrum of n bytes: number i is byte (i * n) / 16 divided by 256; all 0 for
// an empty spectrum.
std::array<double, 16> SpectrumBands(const std::vector<unsigned char>& spectrum);

// Where the spectrum comes from: the audio analyser, installed by the application (the analyser
// lives above this library). Without one there is no spectrum. Set at start-up.
using SpectrumSource = std::function<bool(std::vector<unsigned char>&)>;
void SetSpectrumSource(SpectrumSource source);
bool GetInputSpectrum(std::vector<unsigned char>& spectrum);
// The value of the control channel "audio:0:volume", 0 when it does not resolve.
double GetInputPeak();
} // namespace CompositionInputs
