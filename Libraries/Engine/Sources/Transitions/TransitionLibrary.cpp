/*
 * Ties the registered transitions to the graph's life: the shared blend resources load before any
 * transition initialises and are unloaded before the transitions close.
 */
#include "Transitions/TransitionLibrary.h"

#include "Graph/Base/GraphInitParams.h"
#include "System/StringService.h"
#include "Transitions/TransitionProcessor.h"

TransitionLibrary::TransitionLibrary() = default;

TransitionLibrary::~TransitionLibrary() = default;

void TransitionLibrary::GetAdjacentTransitionNames(Transition* transition, wxString& previousName,
                                                   wxString& nextName)
{
    const wchar_t* previous = nullptr;
    const wchar_t* next = nullptr;
    AdjacentNames(transition, previous, next, L"-no transition-");
    StringService::Native_to_Toolkit(previous, previousName);
    StringService::Native_to_Toolkit(next, nextName);
}

bool TransitionLibrary::OnGraphInit(GraphInitParams& params)
{
    if (!params.renderer)
        return false;
    TransitionProcessor::LoadResources(*params.renderer);
    T_SimpleListIterator<Transition> it(effects_);
    // A failure undoes nothing: the blend resources and the transitions already initialised stay
    // so until OnGraphClose.
    for (it.Begin(); !it.IsDone(); it.Next())
        if (!it.CurrentItem()->OnInit(*params.renderer))
            return false;
    return true;
}

void TransitionLibrary::OnGraphClose()
{
    TransitionProcessor::UnloadResources();
    T_SimpleListIterator<Transition> it(effects_);
    // Reaches every registered transition, even those a failed OnGraphInit never initialised, so
    // Close must tolerate that.
    for (it.Begin(); !it.IsDone(); it.Next())
        it.CurrentItem()->Close();
}
