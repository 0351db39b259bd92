/*
 * Forwards channel lookups and control ticks to the analyzer, which it holds by reference and
 * which must therefore outlive this source.
 */
#include "Controllers/AudioControllerSource.h"

#include "Controllers/AudioAnalyzer.h"

AudioControllerSource::AudioControllerSource(AudioAnalyzer& analyzer)
    : ControllerSource(L"audio", L"AudioControllerSource"), analyzer_(analyzer)
{
}

Channel* AudioControllerSource::GetChannel(const std::wstring& selector)
{
    return analyzer_.GetChannel(selector);
}

void AudioControllerSource::Trigger(double)
{
    analyzer_.Trigger();
}
