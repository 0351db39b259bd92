#pragma once

class EffectLibrary;

// The effects built into the program, registered in their fixed order (which is the order the
// effect browser lists them in) before any effect described in a file. UI thread, before the
// engine starts.
namespace BuiltInEffects
{
void Register(EffectLibrary& library);
}
