#pragma once

// The one start-up of the engine's registries, shared by the program and by the engine tools so
// that both run with the same effects, transitions and sources:
// - the effects: the built-in ones in their registration order, then those described in "fx:"
//   files and in the user's folder of the same name, then the compositions that serve as effects
//   (the default ones unpacked into the user's "Quartz Composer/Effects" folder, that folder's,
//   then the built-in list's);
// - the transitions: the three fades (index 0, the linear fade, is the transition of layers that
//   have none), then those described in "tx:" files. The blend modes' shaders load with the
//   transitions when the engine starts (TransitionLibrary::OnGraphInit);
// - the visual sources: the movie loader and the source service's handlers;
// - the generators described in "gen:" files (after the effects, which their "Effect" passes name).
// Called once per run, on the UI thread, before the engine starts.
namespace EngineRegistries
{
// "fx:", "tx:" and "gen:", the description folders below "res:".
void InstallAliases();
void BootSources();
void BootEffects();
void BootCompositionEffects();
void BootTransitions();
void BootGenerators();
// All of the above but the composition effects, in that order (the program runs the steps apart,
// between its own).
void Boot();
// Lets go of the descriptions read at start-up.
void Release();
} // namespace EngineRegistries
