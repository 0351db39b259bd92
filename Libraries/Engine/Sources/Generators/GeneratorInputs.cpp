/*
 * Looks up audio, controller and tempo values afresh at each call, with a fallback where a
 * channel, the controller service or a tempo is absent.
 */
#include "Generators/GeneratorInputs.h"

#include "Controllers/AudioAnalyzer.h"
#include "Services/Channel.h"
#include "Services/ControllerService.h"
#include "Services/TempoService.h"

namespace GeneratorInputs
{
float AnalyzerBass()
{
    Channel* bass = AudioAnalyzer::Instance()->GetChannel(L"bass");
    return bass ? bass->GetValue() : 0.0f;
}

bool ChannelValue(const std::wstring& address, float& value)
{
    ControllerService* service = ControllerService::Instance();
    // Without a service the result is false and value stays as the caller set it.
    return service && service->ReadChannelValue(address, value);
}

bool IsBeatTime()
{
    return TempoService::Instance()->IsBeatTime();
}

float Tempo()
{
    const float tempo = TempoService::Instance()->GetTempo();
    return tempo > 0.0f ? tempo : 120.0f;
}
} // namespace GeneratorInputs
