#pragma once

class TQMainWindow;
namespace TQ
{
class EngineAdapter;
class TQOutputManager;
} // namespace TQ

// The identifier overlays shown on every display for three seconds ("i" beside the display
// picture); ticked by the application's 35 ms timer.
class TQMonitorIdentifierController
{
public:
    TQMonitorIdentifierController(TQMainWindow* window, TQ::TQOutputManager* manager,
                                  TQ::EngineAdapter* engine)
        : window_(window), manager_(manager), engine_(engine)
    {
    }
    void ShowMonitorIdentifiers() {}
    void Trigger() {}

private:
    TQMainWindow* window_ = nullptr;
    TQ::TQOutputManager* manager_ = nullptr;
    TQ::EngineAdapter* engine_ = nullptr;
};
