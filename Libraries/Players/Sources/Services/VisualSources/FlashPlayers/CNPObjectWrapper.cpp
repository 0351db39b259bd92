/*
 * Answers a plug-in's scripting calls through a table of static NPAPI callbacks. Reading a
 * property yields the same object again and records the name, so a chain of reads leaves its last
 * two names in two static buffers. A later toString call picks its answer from those buffers,
 * which makes the order of calls matter. All instances share the buffers, and allocating another
 * object clears them.
 */
#include "Services/VisualSources/FlashPlayers/CNPObjectWrapper.h"

#include <algorithm>
#include <cstring>

#include "Services/VisualSources/FlashPlayers/HostFunctions.h"

namespace MozillaHost
{
// The entries are positional and must keep the order of NPClass. The two null slots mean that the
// class offers no enumerate or construct callback.
NPClass CNPObjectWrapper::m_npclass = {3,
                                       &CNPObjectWrapper::NP_Allocate,
                                       &CNPObjectWrapper::NP_Deallocate,
                                       &CNPObjectWrapper::NP_Invalidate,
                                       &CNPObjectWrapper::NP_HasMethod,
                                       &CNPObjectWrapper::NP_Invoke,
                                       &CNPObjectWrapper::NP_InvokeDefault,
                                       &CNPObjectWrapper::NP_HasProperty,
                                       &CNPObjectWrapper::NP_GetProperty,
                                       &CNPObjectWrapper::NP_SetProperty,
                                       &CNPObjectWrapper::NP_RemoveProperty,
                                       nullptr,
                                       nullptr};
char CNPObjectWrapper::current_property_1_[64] = {};
char CNPObjectWrapper::current_property_2_[64] = {};

namespace
{
// Keeps at most 63 characters and always terminates, so a 70-character name is cut to fit the
// 64-byte buffers. Null counts as an empty name.
void copyName(char* to, const char* from)
{
    const char* text = from ? from : "";
    const size_t length = std::min<size_t>(std::strlen(text), 63);
    std::memmove(to, text, length);
    to[length] = '\0';
}
} // namespace

NPObject* CNPObjectWrapper::NP_Allocate(NPP instance, NPClass*)
{
    auto* wrapper = new CNPObjectWrapper();
    wrapper->header._class = nullptr;
    wrapper->header.referenceCount = 0;
    wrapper->instance = instance;
    // This forgets a chain begun on another object too: top, an allocation, then location no
    // longer leads to "0".
    current_property_1_[0] = '\0';
    current_property_2_[0] = '\0';
    return &wrapper->header;
}

void CNPObjectWrapper::NP_Deallocate(NPObject* object)
{
    // The cast relies on header being the first member, so that the address NP_Allocate returned
    // is also the wrapper's own.
    delete reinterpret_cast<CNPObjectWrapper*>(object);
}

void CNPObjectWrapper::NP_Invalidate(NPObject*) {}

bool CNPObjectWrapper::NP_HasMethod(NPObject*, NPIdentifier)
{
    return false;
}

bool CNPObjectWrapper::NP_Invoke(NPObject*, NPIdentifier name, const NPVariant*, uint32_t, NPVariant* result)
{
    const char* text = static_cast<const char*>(name);
    if (!text || std::strcmp(text, "toString") != 0 || !result)
        return false;
    static const char zero[] = "0";
    const bool topLocation =
        std::strcmp(current_property_2_, "top") == 0 && std::strcmp(current_property_1_, "location") == 0;
    // The caller owns the string it releases: a copy from the host's allocator.
    const char* answer = topLocation ? zero : "";
    const uint32_t length = static_cast<uint32_t>(std::strlen(answer));
    // The extra byte holds the terminator, which UTF8Length leaves out: "0" takes two bytes and
    // reports length 1.
    char* copy = static_cast<char*>(Host_NPN_MemAlloc(length + 1));
    if (!copy)
        return false;
    std::memcpy(copy, answer, length + 1);
    result->type = NPVariantType_String;
    result->value.stringValue.UTF8Characters = copy;
    result->value.stringValue.UTF8Length = length;
    return true;
}

bool CNPObjectWrapper::NP_InvokeDefault(NPObject*, const NPVariant*, uint32_t, NPVariant*)
{
    return false;
}

bool CNPObjectWrapper::NP_HasProperty(NPObject*, NPIdentifier)
{
    return false;
}

bool CNPObjectWrapper::NP_GetProperty(NPObject* object, NPIdentifier name, NPVariant* result)
{
    // The older name must move before the newer one overwrites it. Reading top and then location
    // leaves "top" in the second buffer and "location" in the first, the pair NP_Invoke looks for.
    copyName(current_property_2_, current_property_1_);
    copyName(current_property_1_, static_cast<const char*>(name));
    if (result)
    {
        result->type = NPVariantType_Object;
        result->value.objectValue = Host_NPN_RetainObject(object);
    }
    return true;
}

bool CNPObjectWrapper::NP_SetProperty(NPObject*, NPIdentifier, const NPVariant*)
{
    return false;
}

bool CNPObjectWrapper::NP_RemoveProperty(NPObject*, NPIdentifier)
{
    return false;
}
} // namespace MozillaHost
