#pragma once

#include "Services/VisualSources/FlashPlayers/PluginInterface.h"

namespace MozillaHost
{
// The browser "window" object a plug-in may ask for (NPNVWindowNPObject). Every property leads
// back to the object itself, and "toString" of top.location answers "0": enough for a movie that
// checks where it is embedded.
class CNPObjectWrapper
{
public:
    static NPObject* NP_Allocate(NPP instance, NPClass* aClass);
    static void NP_Deallocate(NPObject* object);
    static void NP_Invalidate(NPObject* object);
    static bool NP_HasMethod(NPObject* object, NPIdentifier name);
    static bool NP_Invoke(NPObject* object, NPIdentifier name, const NPVariant* args, uint32_t argCount,
                          NPVariant* result);
    static bool NP_InvokeDefault(NPObject* object, const NPVariant* args, uint32_t argCount,
                                 NPVariant* result);
    static bool NP_HasProperty(NPObject* object, NPIdentifier name);
    static bool NP_GetProperty(NPObject* object, NPIdentifier name, NPVariant* result);
    static bool NP_SetProperty(NPObject* object, NPIdentifier name, const NPVariant* value);
    static bool NP_RemoveProperty(NPObject* object, NPIdentifier name);

    static NPClass m_npclass;
    // The last two property names asked for, shared by every window object (Flash thread only).
    static char current_property_1_[64];
    static char current_property_2_[64];

    NPObject header;
    NPP instance;
};
} // namespace MozillaHost
