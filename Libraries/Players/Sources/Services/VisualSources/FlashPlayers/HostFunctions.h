#pragma once

#include "Services/VisualSources/FlashPlayers/PluginInterface.h"

// The browser side of the plug-in interface: what a movie plug-in calls back into. Just enough to
// play local movies offscreen: no document, no windows; the stubs answer success or nothing.
// Called on the thread that entered the plug-in, the Flash thread.
namespace MozillaHost
{
NPError Host_NPN_GetURL(NPP instance, const char* url, const char* window);
NPError Host_NPN_PostURL(NPP instance, const char* url, const char* window, uint32_t len, const char* buf,
                         NPBool file);
NPError Host_NPN_RequestRead(NPStream* stream, void* rangeList);
NPError Host_NPN_NewStream(NPP instance, const char* type, const char* window, NPStream** stream);
int32_t Host_NPN_Write(NPP instance, NPStream* stream, int32_t len, void* buffer);
NPError Host_NPN_DestroyStream(NPP instance, NPStream* stream, NPReason reason);
void Host_NPN_Status(NPP instance, const char* message);
const char* Host_NPN_UserAgent(NPP instance);
void* Host_NPN_MemAlloc(uint32_t size);
void Host_NPN_MemFree(void* ptr);
uint32_t Host_NPN_MemFlush(uint32_t size);
void Host_NPN_ReloadPlugins(NPBool reloadPages);
void* Host_NPN_GetJavaEnv();
void* Host_NPN_GetJavaPeer(NPP instance);
// Streams (FlashPlayerNetworkManager.cpp).
NPError Host_NPN_GetURLNotify(NPP instance, const char* url, const char* target, void* notifyData);
NPError Host_NPN_PostURLNotify(NPP instance, const char* url, const char* window, uint32_t len,
                               const char* buf, NPBool file, void* notifyData);
NPError Host_NPN_GetValue(NPP instance, NPNVariable variable, void* value);
NPError Host_NPN_SetValue(NPP instance, NPPVariable variable, void* value);
void Host_NPN_InvalidateRect(NPP instance, NPRect* rect);
void Host_NPN_InvalidateRegion(NPP instance, void* region);
void Host_NPN_ForceRedraw(NPP instance);
// An identifier is the address of the interned copy of its text: equal texts give one identifier.
NPIdentifier Host_NPN_GetStringIdentifier(const NPUTF8* name);
void Host_NPN_GetStringIdentifiers(const NPUTF8** names, int32_t nameCount, NPIdentifier* identifiers);
NPIdentifier Host_NPN_GetIntIdentifier(int32_t intid);
bool Host_NPN_IdentifierIsString(NPIdentifier identifier);
NPUTF8* Host_NPN_UTF8FromIdentifier(NPIdentifier identifier);
int32_t Host_NPN_IntFromIdentifierHost(NPIdentifier identifier);
NPObject* Host_NPN_CreateObject(NPP npp, NPClass* aClass);
NPObject* Host_NPN_RetainObject(NPObject* obj);
void Host_NPN_ReleaseObject(NPObject* obj);
bool Host_NPN_Invoke(NPP npp, NPObject* obj, NPIdentifier methodName, const NPVariant* args,
                     uint32_t argCount, NPVariant* result);
bool Host_NPN_InvokeDefault(NPP npp, NPObject* obj, const NPVariant* args, uint32_t argCount,
                            NPVariant* result);
bool Host_NPN_Evaluate(NPP npp, NPObject* obj, NPString* script, NPVariant* result);
bool Host_NPN_GetProperty(NPP npp, NPObject* obj, NPIdentifier propertyName, NPVariant* result);
bool Host_NPN_SetProperty(NPP npp, NPObject* obj, NPIdentifier propertyName, const NPVariant* value);
bool Host_NPN_RemoveProperty(NPP npp, NPObject* obj, NPIdentifier propertyName);
bool Host_NPN_HasProperty(NPP npp, NPObject* obj, NPIdentifier propertyName);
bool Host_NPN_HasMethod(NPP npp, NPObject* obj, NPIdentifier methodName);
void Host_NPN_ReleaseVariantValue(NPVariant* variant);
void Host_NPN_SetException(NPObject* obj, const NPUTF8* message);

// How many texts the identifier table holds and has room for (for tests).
unsigned StringIdentifierCount();
unsigned StringIdentifierCapacity();
} // namespace MozillaHost
