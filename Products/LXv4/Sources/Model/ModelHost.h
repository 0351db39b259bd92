#pragma once

#include <string>
#include <vector>

class Effect;
class Transition;
class VisualSource;
class WatchedVariable;
class Layer;
class TiXmlElement;
namespace LXv4
{
class Cell;
}

// What the model asks of the program around it: the application mode and its property groups,
// idle processing while the UI waits for the model lock, the effect, transition and visual
// libraries, the layer dispatcher, the keyboard-bank preferences and controller feedback.
// The model sits below all of these, so the application installs one host that answers for them;
// without one the model behaves as a live-mode program with empty libraries.
class ModelHost
{
public:
    virtual ~ModelHost() = default;

    // LXApplication::GetMode: 0 live ("LX"), 1 mixer ("MIXER").
    virtual int GetMode() { return 0; }
    // LXApplication::IsPropertyGroupActive: every group is active in live mode.
    virtual bool IsPropertyGroupActive(int group);
    // LXApplication::GetMappingEditionMode: the learn mode (0 off, 1 MIDI, 2 keyboard, 3 OSC), in
    // which the control tree neither follows its sources nor announces changes.
    virtual int GetMappingEditionMode() { return 0; }
    // LXApplication::DoIdle: the main-thread idle steps of the players.
    virtual void DoIdle() {}

    // Effect and transition libraries (FindByName, GetName, parameter count and defaults).
    virtual Effect* FindEffect(const std::wstring&) { return nullptr; }
    virtual Transition* FindTransition(const std::wstring&) { return nullptr; }
    virtual std::wstring GetEffectName(const Effect*) { return std::wstring(); }
    virtual std::wstring GetTransitionName(const Transition*) { return std::wstring(); }
    virtual int GetEffectParameterCount(const Effect*) { return 0; }
    virtual float GetEffectParameterDefault(const Effect*, int) { return 0.5f; }
    virtual int GetTransitionParameterCount(const Transition*) { return 0; }
    virtual float GetTransitionParameterDefault(const Transition*, int) { return 0.5f; }
    // Every transition of the library, in registration order.
    virtual std::vector<Transition*> GetTransitions() { return {}; }

    // Visual library: the source for a stored path (VisualLibrary::GetVisual with notify set and
    // previewer-only clear), and the path a source was opened from.
    virtual VisualSource* GetVisual(const std::wstring&) { return nullptr; }
    virtual std::wstring GetVisualPath(const VisualSource*) { return std::wstring(); }

    // The project's "LIBRARY" element (the visual library's Save and Restore). A host without a
    // visual library returns false / leaves handled clear, and the element is kept verbatim.
    virtual bool SaveLibrary(TiXmlElement&) { return false; }
    virtual bool RestoreLibrary(TiXmlElement&, bool& handled)
    {
        handled = false;
        return true;
    }

    // A layer started again from the mixer state: the main window and the feedback hear of it.
    virtual void OnLayerRestored(Layer&) {}

    // LayerDispatcher::KillLayer; without a dispatcher the layer is killed in place.
    virtual void KillLayer(Layer& layer);

    // Preferences::GetKeyboardBanksOmni / GetKeyboardBanksChannel.
    virtual bool GetKeyboardBanksOmni() { return true; }
    virtual int GetKeyboardBanksChannel() { return 1; }

    // FeedbackManager notifications of mappings that connect or disconnect.
    virtual void OnPropertyMappingUpdate(WatchedVariable*, const std::wstring&, bool) {}
    virtual void OnNodeMappingUpdate(const std::wstring&, const std::wstring&, bool) {}
    virtual void OnCellTriggerMappingUpdate(LXv4::Cell*, const std::wstring&, bool) {}

    // A yes/no warning box over the main window; without a window the answer is no.
    virtual bool AskYesNo(const wchar_t* /*text*/, const wchar_t* /*caption*/) { return false; }

    // The installed host (a default one when none was installed). Installed on the GUI thread at
    // start-up, before the engine thread runs.
    static ModelHost& Get();
    // Takes ownership; null restores the default host.
    static void Install(ModelHost* host);
};
