#pragma once

#include "Effects/EffectRegistry.h"
#include "Framework/T_Singleton.h"
#include "Transitions/Transition.h"

class wxString;
struct GraphInitParams;

// The registry of every transition, with the rules of the effect registry. Index 0 is the
// transition of layers that have none.
class TransitionLibrary : public T_Singleton<TransitionLibrary>, public EffectRegistry<Transition>
{
public:
    TransitionLibrary();
    ~TransitionLibrary() override;

    T_SimpleListIterator<Transition>* GetTransitionIterator(bool backward) { return GetIterator(backward); }
    // "-no transition-" for a missing neighbour; "-" for both when there is neither.
    void GetAdjacentTransitionNames(Transition* transition, wxString& previousName, wxString& nextName);
    // Loads the blender's resources, then initialises the transitions in order; stops with false
    // at the first that fails (it stays registered, marked dirty; the rest are not initialised).
    bool OnGraphInit(GraphInitParams& params);
    void OnGraphClose();
    void Close() {}
};
