/*
 * Reduces the audio analysis to what compositions take: sixteen spectrum numbers and one peak
 * level. The spectrum comes from an installed callback kept under a mutex.
 */
#include "Services/VisualSources/QuartzComposer/CompositionInputs.h"

#include "Services/ControllerService.h"

#include <mutex>

namespace CompositionInputs
{
namespace
{
std::mutex sourceMutex;
SpectrumSource spectrumSource;
} // namespace

std::array<double, 16> SpectrumBands(const std::vector<unsigned char>& spectrum)
{
    std::array<double, 16> bands{};
    const size_t n = spectrum.size();
    if (n == 0)
        return bands;
    // With n = 512, number 1 reads byte 32; with n = 8, each byte serves two neighbouring numbers.
    for (size_t i = 0; i < 16; ++i)
        bands[i] = spectrum[(i * n) / 16] / 256.0;
    return bands;
}

void SetSpectrumSource(SpectrumSource source)
{
    std::lock_guard<std::mutex> lock(sourceMutex);
    spectrumSource = std::move(source);
}

bool GetInputSpectrum(std::vector<unsigned char>& spectrum)
{
    SpectrumSource source;
    {
        std::lock_guard<std::mutex> lock(sourceMutex);
        // Copied so that the callback runs unlocked and may itself call SetSpectrumSource.
        source = spectrumSource;
    }
    return source && source(spectrum) && !spectrum.empty();
}

double GetInputPeak()
{
    ControllerService* service = ControllerService::Instance();
    float value = 0.0f;
    return service && service->ReadChannelValue(L"audio:0:volume", value) ? value : 0.0;
}
} // namespace CompositionInputs
