#pragma once

#include "Services/ControllerSource.h"

class AudioAnalyzer;

// The controller source of class "audio": the analyzer's channels as "audio:0:volume" and so on.
// Its trigger, on every control tick (GUI thread), runs the analysis.
class AudioControllerSource : public ControllerSource
{
public:
    explicit AudioControllerSource(AudioAnalyzer& analyzer);
    bool IsRunning() override { return true; }
    Channel* GetChannel(const std::wstring& selector) override;
    void Trigger(double time) override;

private:
    AudioAnalyzer& analyzer_;
};
