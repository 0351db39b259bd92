/*
 * Fills the table of browser functions that a Flash plug-in calls back into, with working versions
 * for memory, identifiers, object lifetime, calls on objects and capability queries. initTable
 * writes the addresses into the caller's table, and the plug-in calls through them from then on.
 * Identifiers come from one intern table shared by the whole process and guarded by a mutex.
 * Objects carry their own reference count and are reached through the function pointers of their
 * class. Entries with nothing to do answer success, zero, null or false.
 */
#include "Services/VisualSources/FlashPlayers/HostFunctions.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Services/VisualSources/FlashPlayers/CNPObjectWrapper.h"
#include "Services/VisualSources/FlashPlayers/FlashPlugin.h"

namespace MozillaHost
{
namespace
{
// Interned identifier texts: 10 slots at first, 10 more each time it is full; freed at exit.
class StringIds
{
public:
    ~StringIds()
    {
        for (unsigned i = 0; i < count_; ++i)
            std::free(strings_[i]);
        std::free(strings_);
    }

    // Searches the stored texts one by one and adds a copy when none is equal. Growing moves only
    // the array of pointers, not the copies, so an address given out earlier stays a valid
    // identifier. Gives null when memory runs out.
    NPIdentifier Intern(const char* text)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (unsigned i = 0; i < count_; ++i)
            if (std::strcmp(strings_[i], text) == 0)
                return strings_[i];
        if (count_ == capacity_)
        {
            // Also recovers from a failed first allocation: capacity is then 0 and strings_ null,
            // and realloc of null allocates the first 10 slots.
            const unsigned grown = capacity_ + 10;
            auto* more = static_cast<char**>(std::realloc(strings_, grown * sizeof(char*)));
            // On failure realloc leaves the old array in place, and strings_ still points at it
            // because the result went into a separate variable.
            if (!more)
                return nullptr;
            // The 10 here is the growth step above; the two have to change together.
            std::memset(more + capacity_, 0, 10 * sizeof(char*));
            strings_ = more;
            capacity_ = grown;
        }
        char* copy = strdup(text);
        if (!copy)
            return nullptr;
        strings_[count_++] = copy;
        return copy;
    }

    unsigned Count()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return count_;
    }
    unsigned Capacity()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return capacity_;
    }

private:
    std::mutex mutex_; // the Flash thread interns; tests read the figures
    char** strings_ = static_cast<char**>(std::calloc(10, sizeof(char*)));
    unsigned count_ = 0;
    unsigned capacity_ = strings_ ? 10 : 0;
};

StringIds& m_StringIds()
{
    // Built at the first call, which the language makes safe between threads, and destroyed at
    // exit; identifiers must not be used after that.
    static StringIds ids;
    return ids;
}

// What a plug-in may hand back as "no block" besides null.
bool isAllocated(const void* ptr)
{
    return ptr && ptr != reinterpret_cast<const void*>(~uintptr_t(0));
}

void writeBool(void* value, bool answer)
{
    *static_cast<NPBool*>(value) = answer ? 1 : 0;
}
} // namespace

NPError Host_NPN_GetURL(NPP, const char*, const char*)
{
    return NPERR_NO_ERROR;
}
NPError Host_NPN_PostURL(NPP, const char*, const char*, uint32_t, const char*, NPBool)
{
    return NPERR_NO_ERROR;
}
NPError Host_NPN_RequestRead(NPStream*, void*)
{
    return NPERR_NO_ERROR;
}
NPError Host_NPN_NewStream(NPP, const char*, const char*, NPStream**)
{
    return NPERR_NO_ERROR;
}
int32_t Host_NPN_Write(NPP, NPStream*, int32_t, void*)
{
    return 0;
}
NPError Host_NPN_DestroyStream(NPP, NPStream*, NPReason)
{
    return NPERR_NO_ERROR;
}
void Host_NPN_Status(NPP, const char*) {}

const char* Host_NPN_UserAgent(NPP)
{
    return "Mozilla/5.0 (Macintosh; U; Intel Mac OS X Mach-O; en-US; rv:1.8.1.14) Gecko/20080404 "
           "Firefox/2.0.0.14";
}

// Memory that crosses the plug-in border comes from malloc and goes back through free.
// Host_NPN_MemFree can therefore also release the strdup copies that Host_NPN_UTF8FromIdentifier
// hands out.
void* Host_NPN_MemAlloc(uint32_t size)
{
    return std::malloc(size);
}

void Host_NPN_MemFree(void* ptr)
{
    if (isAllocated(ptr))
        std::free(ptr);
}

uint32_t Host_NPN_MemFlush(uint32_t)
{
    return 0;
}
void Host_NPN_ReloadPlugins(NPBool) {}
void* Host_NPN_GetJavaEnv()
{
    return nullptr;
}
void* Host_NPN_GetJavaPeer(NPP)
{
    return nullptr;
}
NPError Host_NPN_PostURLNotify(NPP, const char*, const char*, uint32_t, const char*, NPBool, void*)
{
    return NPERR_NO_ERROR;
}

// Answers what the host can do. Each variable has its own type of answer (NPBool, int32_t, double
// or an object pointer), and the write has to match it, since value is an untyped pointer to the
// plug-in's own storage.
NPError Host_NPN_GetValue(NPP instance, NPNVariable variable, void* value)
{
    if (!value)
        return NPERR_INVALID_PARAM;
    switch (static_cast<int>(variable))
    {
    case NPNVnetscapeWindow:
        return NPERR_NO_ERROR;
    case NPNVjavascriptEnabledBool:
    case NPNVasdEnabledBool:
    case NPNVisOfflineBool:
    case NPNVprivateModeBool:
        writeBool(value, false);
        return NPERR_NO_ERROR;
    case NPNVWindowNPObject:
    {
        NPObject* window = CNPObjectWrapper::NP_Allocate(instance, &CNPObjectWrapper::m_npclass);
        window->_class = &CNPObjectWrapper::m_npclass;
        // This one reference belongs to the plug-in, which gives it up through
        // Host_NPN_ReleaseObject.
        window->referenceCount = 1;
        *static_cast<NPObject**>(value) = window;
        return NPERR_NO_ERROR;
    }
    case NPNVSupportsWindowless:
        writeBool(value, true);
        return NPERR_NO_ERROR;
    // Has the plug-in draw into the bitmap context that the player sets as its window.
    case NPNVpluginDrawingModel:
        *static_cast<int32_t*>(value) = NPDrawingModelOffscreenBitmap;
        return NPERR_NO_ERROR;
    // One bitmap pixel per movie unit, with no enlargement for dense screens.
    case NPNVcontentsScaleFactor:
        *static_cast<double*>(value) = 1.0;
        return NPERR_NO_ERROR;
    case NPNVsupportsQuickDrawBool:
        writeBool(value, false);
        return NPERR_NO_ERROR;
    // The offscreen bitmap stands where the CoreGraphics model stands, the host events where the
    // Carbon ones do.
    case NPNVsupportsCoreGraphicsBool:
        writeBool(value, true);
        return NPERR_NO_ERROR;
    case NPNVsupportsOpenGLBool:
    case NPNVsupportsCoreAnimationBool:
    case NPNVsupportsInvalidatingCoreAnimationBool:
        writeBool(value, false);
        return NPERR_NO_ERROR;
    case NPNVsupportsCarbonBool:
        writeBool(value, true);
        return NPERR_NO_ERROR;
    case NPNVsupportsCocoaBool:
    case NPNVsupportsUpdatedCocoaTextInputBool:
    case NPNVsupportsCompositingCoreAnimationPluginsBool:
        writeBool(value, false);
        return NPERR_NO_ERROR;
    // A variable not listed above is an error, and value is left untouched.
    default:
        return NPERR_GENERIC_ERROR;
    }
}

NPError Host_NPN_SetValue(NPP, NPPVariable, void*)
{
    return NPERR_NO_ERROR;
}
void Host_NPN_InvalidateRect(NPP, NPRect*) {}
void Host_NPN_InvalidateRegion(NPP, void*) {}
void Host_NPN_ForceRedraw(NPP) {}

NPIdentifier Host_NPN_GetStringIdentifier(const NPUTF8* name)
{
    return name ? m_StringIds().Intern(name) : nullptr;
}

void Host_NPN_GetStringIdentifiers(const NPUTF8**, int32_t, NPIdentifier*) {}

NPIdentifier Host_NPN_GetIntIdentifier(int32_t)
{
    return nullptr;
}

bool Host_NPN_IdentifierIsString(NPIdentifier)
{
    return false;
}

// The cast works because an identifier is the address of its text. The caller owns the copy and
// frees it with Host_NPN_MemFree.
NPUTF8* Host_NPN_UTF8FromIdentifier(NPIdentifier identifier)
{
    return identifier ? strdup(static_cast<const char*>(identifier)) : nullptr;
}

int32_t Host_NPN_IntFromIdentifierHost(NPIdentifier)
{
    return 0;
}

// A class with its own allocate can return a larger object that starts with an NPObject; otherwise
// a bare NPObject is made. Class and count are set here in both cases, and the caller owns the
// first reference.
NPObject* Host_NPN_CreateObject(NPP npp, NPClass* aClass)
{
    if (!aClass)
        return nullptr;
    NPObject* object = aClass->allocate ? aClass->allocate(npp, aClass)
                                        : static_cast<NPObject*>(std::malloc(sizeof(NPObject)));
    if (!object)
        return nullptr;
    object->_class = aClass;
    object->referenceCount = 1;
    return object;
}

// The count is a plain integer changed without a lock, so retaining and releasing have to stay on
// the Flash thread.
NPObject* Host_NPN_RetainObject(NPObject* obj)
{
    if (obj)
        ++obj->referenceCount;
    return obj;
}

void Host_NPN_ReleaseObject(NPObject* obj)
{
    // A count of 0 is left alone, because an unsigned count would wrap round to its largest value.
    if (!obj || obj->referenceCount == 0)
        return;
    if (--obj->referenceCount > 0)
        return;
    // The last reference is gone. A class with deallocate takes care of the memory itself; one
    // with only invalidate is told first, while the object is still whole, and the block is freed
    // after.
    NPClass* aClass = obj->_class;
    if (aClass && aClass->deallocate)
        aClass->deallocate(obj);
    else if (aClass && aClass->invalidate)
    {
        aClass->invalidate(obj);
        std::free(obj);
    }
}

bool Host_NPN_Invoke(NPP, NPObject* obj, NPIdentifier methodName, const NPVariant* args, uint32_t argCount,
                     NPVariant* result)
{
    // Without an invoke function the answer is false and result is not written, so callers set it
    // beforehand, as OSXFlashMoviePlayer::invoke does.
    if (!obj || !obj->_class || !obj->_class->invoke)
        return false;
    return obj->_class->invoke(obj, methodName, args, argCount, result);
}

bool Host_NPN_InvokeDefault(NPP, NPObject*, const NPVariant*, uint32_t, NPVariant*)
{
    return false;
}

bool Host_NPN_Evaluate(NPP, NPObject*, NPString*, NPVariant*)
{
    return false;
}

bool Host_NPN_GetProperty(NPP, NPObject* obj, NPIdentifier propertyName, NPVariant* result)
{
    if (!obj || !obj->_class || !obj->_class->getProperty)
        return false;
    return obj->_class->getProperty(obj, propertyName, result);
}

bool Host_NPN_SetProperty(NPP, NPObject*, NPIdentifier, const NPVariant*)
{
    return false;
}

bool Host_NPN_RemoveProperty(NPP, NPObject*, NPIdentifier)
{
    return false;
}

bool Host_NPN_HasProperty(NPP, NPObject* obj, NPIdentifier propertyName)
{
    if (!obj || !obj->_class || !obj->_class->hasProperty)
        return false;
    return obj->_class->hasProperty(obj, propertyName);
}

bool Host_NPN_HasMethod(NPP, NPObject* obj, NPIdentifier methodName)
{
    if (!obj || !obj->_class || !obj->_class->hasMethod)
        return false;
    return obj->_class->hasMethod(obj, methodName);
}

// Drops what the variant holds: a reference for an object, the characters for a string, nothing
// for numbers and booleans.
void Host_NPN_ReleaseVariantValue(NPVariant* variant)
{
    if (!variant)
        return;
    if (variant->type == NPVariantType_Object)
        Host_NPN_ReleaseObject(variant->value.objectValue);
    else if (variant->type == NPVariantType_String)
        Host_NPN_MemFree(const_cast<NPUTF8*>(variant->value.stringValue.UTF8Characters));
    // With the type back at null, releasing the same variant twice does not free its content
    // twice.
    variant->type = NPVariantType_Null;
}

void Host_NPN_SetException(NPObject*, const NPUTF8*) {}

unsigned StringIdentifierCount()
{
    return m_StringIds().Count();
}

unsigned StringIdentifierCapacity()
{
    return m_StringIds().Capacity();
}

void initTable(NPNetscapeFuncs* table)
{
    // An entry not assigned below stays null, which a plug-in can test for.
    std::memset(table, 0, sizeof(*table));
    // Tells the plug-in how far the table reaches, and so which entries it may read.
    table->size = sizeof(*table);
    table->version = 26;
    table->geturl = &Host_NPN_GetURL;
    table->posturl = &Host_NPN_PostURL;
    table->requestread = &Host_NPN_RequestRead;
    table->newstream = &Host_NPN_NewStream;
    table->write = &Host_NPN_Write;
    table->destroystream = &Host_NPN_DestroyStream;
    table->status = &Host_NPN_Status;
    table->uagent = &Host_NPN_UserAgent;
    table->memalloc = &Host_NPN_MemAlloc;
    table->memfree = &Host_NPN_MemFree;
    table->memflush = &Host_NPN_MemFlush;
    table->reloadplugins = &Host_NPN_ReloadPlugins;
    table->getJavaEnv = &Host_NPN_GetJavaEnv;
    table->getJavaPeer = &Host_NPN_GetJavaPeer;
    table->geturlnotify = &Host_NPN_GetURLNotify;
    table->posturlnotify = &Host_NPN_PostURLNotify;
    table->getvalue = &Host_NPN_GetValue;
    table->setvalue = &Host_NPN_SetValue;
    table->invalidaterect = &Host_NPN_InvalidateRect;
    table->invalidateregion = &Host_NPN_InvalidateRegion;
    table->forceredraw = &Host_NPN_ForceRedraw;
    table->getstringidentifier = &Host_NPN_GetStringIdentifier;
    table->getstringidentifiers = &Host_NPN_GetStringIdentifiers;
    table->getintidentifier = &Host_NPN_GetIntIdentifier;
    table->identifierisstring = &Host_NPN_IdentifierIsString;
    table->utf8fromidentifier = &Host_NPN_UTF8FromIdentifier;
    table->intfromidentifier = &Host_NPN_IntFromIdentifierHost;
    table->createobject = &Host_NPN_CreateObject;
    table->retainobject = &Host_NPN_RetainObject;
    table->releaseobject = &Host_NPN_ReleaseObject;
    table->invoke = &Host_NPN_Invoke;
    table->invokeDefault = &Host_NPN_InvokeDefault;
    table->evaluate = &Host_NPN_Evaluate;
    table->getproperty = &Host_NPN_GetProperty;
    table->setproperty = &Host_NPN_SetProperty;
    table->removeproperty = &Host_NPN_RemoveProperty;
    table->hasproperty = &Host_NPN_HasProperty;
    table->hasmethod = &Host_NPN_HasMethod;
    table->releasevariantvalue = &Host_NPN_ReleaseVariantValue;
    table->setexception = &Host_NPN_SetException;
}
} // namespace MozillaHost
