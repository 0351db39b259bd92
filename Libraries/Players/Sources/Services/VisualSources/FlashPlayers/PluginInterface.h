/*
 * Fixes the binary contract between a host process and a movie plug-in loaded into it. The host
 * fills NPNetscapeFuncs and passes it to the module's initialise entry point, the plug-in fills
 * NPPluginFuncs, and from then on both sides call through those pointers, with an NPP telling
 * which instance is meant. Module initialisation comes before the first newp, an instance gets its
 * window and events between newp and destroy, and the module shutdown follows the last destroy.
 * Field order, integer widths and enum values are all part of the contract, so changing one breaks
 * plug-ins built against the published interface.
 */
#pragma once

// Our declarations of the public Netscape plug-in interface (NPAPI): the C types and the two
// function tables that a movie plug-in and its host exchange. Written for this host from the
// published interface; the drawing and event records at the end are this host's offscreen form.
// Both the host and the test plug-in are built from this one header.

#include <cstdint>

// The function pointer types declared in this block get C language linkage, which is what plug-in
// functions are built with. Linkage does not protect the struct layouts; these depend on the order
// and width of the fields.
extern "C"
{

    // Sixteen bits wide on both sides of the boundary; widening it would change the signature of
    // almost all the calls that return a status.
    typedef int16_t NPError;
    typedef int16_t NPReason;
    typedef char NPUTF8;
    // Opaque to the plug-in. Asking twice for the same name gives the same identifier, so names
    // are compared by comparing these pointers, without looking at the text.
    typedef void* NPIdentifier;
    // One unsigned byte, used by the older calls, while the scripting calls below return C++ bool.
    // The two are different types, so a function written with one does not match a pointer type
    // written with the other.
    typedef unsigned char NPBool;

    // Zero is the one success value, so callers test against NPERR_NO_ERROR and not for a positive
    // result. The fixed base type keeps the constants the same width as the returned NPError.
    enum : NPError
    {
        NPERR_NO_ERROR = 0,
        NPERR_GENERIC_ERROR = 1,
        NPERR_INVALID_INSTANCE_ERROR = 2,
        NPERR_INVALID_FUNCTABLE_ERROR = 3,
        NPERR_MODULE_LOAD_FAILED_ERROR = 4,
        NPERR_OUT_OF_MEMORY_ERROR = 5,
        NPERR_INVALID_PLUGIN_ERROR = 6,
        NPERR_INVALID_PLUGIN_DIR_ERROR = 7,
        NPERR_INCOMPATIBLE_VERSION_ERROR = 8,
        NPERR_INVALID_PARAM = 9,
        NPERR_INVALID_URL = 10,
        NPERR_FILE_NOT_FOUND = 11,
        NPERR_NO_DATA = 12,
        NPERR_STREAM_NOT_SEEKABLE = 13
    };

    // Tells destroystream and urlnotify how a transfer ended; data received before a reason other
    // than NPRES_DONE may be incomplete.
    enum : NPReason
    {
        NPRES_DONE = 0,
        NPRES_NETWORK_ERR = 1,
        NPRES_USER_BREAK = 2
    };

    // Stream types.
    enum : uint16_t
    {
        // The plug-in chooses one of these in newstream, through stype. NP_NORMAL delivers the
        // data by writeready and write, NP_ASFILE does so and also names a finished file through
        // asfile, and NP_ASFILEONLY gives just the file. NP_SEEK lets the plug-in ask for byte
        // ranges with requestread.
        NP_NORMAL = 1,
        NP_SEEK = 2,
        NP_ASFILE = 3,
        NP_ASFILEONLY = 4
    };

    // Instance modes.
    enum : uint16_t
    {
        // Passed as the mode of newp: a movie placed inside a page, or one that fills the whole
        // view.
        NP_EMBED = 1,
        NP_FULL = 2
    };

    // The address of this struct is the identity of an instance, so it must stay put from newp
    // until destroy has returned. Each side writes its own pointer and leaves the other's alone.
    struct NPP_t
    {
        void* pdata; // the plug-in's
        void* ndata; // the host's
    };
    typedef NPP_t* NPP;

    // Shared by both sides while a transfer runs, with pdata and ndata split as in NPP_t. An end
    // of 0 means that the length is not known in advance, not that the stream is empty. notifyData
    // is the pointer given with the request, handed back unchanged so that the requester can match
    // the answer.
    struct NPStream
    {
        void* pdata;
        void* ndata;
        const char* url;
        uint32_t end;
        uint32_t lastmodified;
        void* notifyData;
        const char* headers;
    };

    // State that one instance leaves for a later one: destroy may return it through its save
    // argument and newp may receive it. The memory crosses the boundary, so it has to come from
    // the host's memalloc.
    struct NPSavedData
    {
        int32_t len;
        void* buf;
    };

    // The order is top, left, bottom, right, which matters when it is filled by position: a full
    // 1920x1080 area is {0, 0, 1080, 1920}. The fields are unsigned, so coordinates must be
    // clipped first; -1 would be stored as 65535.
    struct NPRect
    {
        uint16_t top;
        uint16_t left;
        uint16_t bottom;
        uint16_t right;
    };

    enum NPWindowType
    {
        NPWindowTypeWindow = 1,
        NPWindowTypeDrawable = 2
    };

    // ws_info has to keep its place even where it is null. With 8-byte pointers type lies at
    // offset 40, and without ws_info it would move to 32, where a plug-in would not look for it.
    struct NPWindow
    {
        void* window;
        int32_t x;
        int32_t y;
        uint32_t width;
        uint32_t height;
        NPRect clipRect;
        void* ws_info;
        NPWindowType type;
    };

    // Declared but not defined, so code using this header can pass the pointer on and cannot read
    // what is behind it.
    struct NPPrint;

    // Values the host is asked about (NPN_GetValue).
    enum NPNVariable
    {
        // The numbers have wide gaps, from 18 to 1000 and on to 74656, so a lookup needs a switch
        // or a map and not an array index. The variable also decides what ret_value points at: the
        // caller must supply storage of the matching type, as the void pointer hides a mismatch
        // from the compiler.
        NPNVxDisplay = 1,
        NPNVxtAppContext = 2,
        NPNVnetscapeWindow = 3,
        NPNVjavascriptEnabledBool = 4,
        NPNVasdEnabledBool = 5,
        NPNVisOfflineBool = 6,
        NPNVserviceManager = 10,
        NPNVDOMElement = 11,
        NPNVDOMWindow = 12,
        NPNVToolkit = 13,
        NPNVSupportsXEmbedBool = 14,
        NPNVWindowNPObject = 15,
        NPNVPluginElementNPObject = 16,
        NPNVSupportsWindowless = 17,
        NPNVprivateModeBool = 18,
        NPNVpluginDrawingModel = 1000,
        NPNVcontentsScaleFactor = 1001,
        NPNVsupportsQuickDrawBool = 2000,
        NPNVsupportsCoreGraphicsBool = 2001,
        NPNVsupportsOpenGLBool = 2002,
        NPNVsupportsCoreAnimationBool = 2003,
        NPNVsupportsInvalidatingCoreAnimationBool = 2004,
        NPNVsupportsCarbonBool = 3000,
        NPNVsupportsCocoaBool = 3001,
        NPNVsupportsUpdatedCocoaTextInputBool = 3002,
        NPNVsupportsCompositingCoreAnimationPluginsBool = 74656
    };

    // Values the plug-in is asked about (NPP_GetValue).
    enum NPPVariable
    {
        // As with the host's variables, each value fixes the type that the plug-in writes through
        // ret_value. A scriptable object obtained this way is already retained for the caller, who
        // releases it later.
        NPPVpluginNameString = 1,
        NPPVpluginDescriptionString = 2,
        NPPVpluginWindowBool = 3,
        NPPVpluginTransparentBool = 4,
        NPPVpluginScriptableNPObject = 15
    };

    // Scripting.
    struct NPObject;
    struct NPClass;

    // The length counts bytes, not characters, and no terminating zero is promised. A two-letter
    // text whose second letter is an "é" has length 3, and a copy must take exactly that many
    // bytes.
    struct NPString
    {
        const NPUTF8* UTF8Characters;
        uint32_t UTF8Length;
    };

    enum NPVariantType
    {
        NPVariantType_Void = 0,
        NPVariantType_Null = 1,
        NPVariantType_Bool = 2,
        NPVariantType_Int32 = 3,
        NPVariantType_Double = 4,
        NPVariantType_String = 5,
        NPVariantType_Object = 6
    };

    // type says which union member is valid, so set both together and test type before reading;
    // Void and Null use no member. A string or object held here is a resource, given back with
    // releasevariantvalue.
    struct NPVariant
    {
        NPVariantType type;
        union
        {
            bool boolValue;
            int32_t intValue;
            double doubleValue;
            NPString stringValue;
            NPObject* objectValue;
        } value;
    };

    // May be null in a class, in which case the host allocates a plain NPObject itself. A class
    // whose objects carry more fields than NPObject therefore needs its own function.
    typedef NPObject* (*NPAllocateFunctionPtr)(NPP npp, NPClass* aClass);
    typedef void (*NPDeallocateFunctionPtr)(NPObject* npobj);
    // Called when the owning instance goes away while references may remain. The object must stay
    // valid as memory until deallocate, but must no longer reach into the instance.
    typedef void (*NPInvalidateFunctionPtr)(NPObject* npobj);
    typedef bool (*NPHasMethodFunctionPtr)(NPObject* npobj, NPIdentifier name);
    // The arguments belong to the caller and are only borrowed for the call; what is put into
    // result passes to the caller, who releases it. When false is returned, result is not to be
    // used.
    typedef bool (*NPInvokeFunctionPtr)(NPObject* npobj, NPIdentifier name, const NPVariant* args,
                                        uint32_t argCount, NPVariant* result);
    typedef bool (*NPInvokeDefaultFunctionPtr)(NPObject* npobj, const NPVariant* args, uint32_t argCount,
                                               NPVariant* result);
    typedef bool (*NPHasPropertyFunctionPtr)(NPObject* npobj, NPIdentifier name);
    typedef bool (*NPGetPropertyFunctionPtr)(NPObject* npobj, NPIdentifier name, NPVariant* result);
    typedef bool (*NPSetPropertyFunctionPtr)(NPObject* npobj, NPIdentifier name, const NPVariant* value);
    typedef bool (*NPRemovePropertyFunctionPtr)(NPObject* npobj, NPIdentifier name);
    // The identifier array is allocated by the callee with the host's memalloc and freed by the
    // caller with memfree, so both ends use one heap.
    typedef bool (*NPEnumerationFunctionPtr)(NPObject* npobj, NPIdentifier** value, uint32_t* count);
    typedef bool (*NPConstructFunctionPtr)(NPObject* npobj, const NPVariant* args, uint32_t argCount,
                                           NPVariant* result);

    // The behaviour shared by the objects of one kind, found through NPObject::_class.
    // structVersion tells how much of the tail may be read: enumerate needs version 2 and
    // construct needs version 3. Check the version before touching those two.
    struct NPClass
    {
        uint32_t structVersion;
        NPAllocateFunctionPtr allocate;
        NPDeallocateFunctionPtr deallocate;
        NPInvalidateFunctionPtr invalidate;
        NPHasMethodFunctionPtr hasMethod;
        NPInvokeFunctionPtr invoke;
        NPInvokeDefaultFunctionPtr invokeDefault;
        NPHasPropertyFunctionPtr hasProperty;
        NPGetPropertyFunctionPtr getProperty;
        NPSetPropertyFunctionPtr setProperty;
        NPRemovePropertyFunctionPtr removeProperty;
        NPEnumerationFunctionPtr enumerate;
        NPConstructFunctionPtr construct;
    };

    // Acts as a base in C style: an implementation puts its own fields after these two, so a
    // pointer to the larger object is also an NPObject pointer. createobject returns it with a
    // count of 1, and the count is then changed through retainobject and releaseobject.
    struct NPObject
    {
        NPClass* _class;
        uint32_t referenceCount;
    };

    // The plug-in's functions.
    typedef NPError (*NPP_NewProcPtr)(const char* pluginType, NPP instance, uint16_t mode, int16_t argc,
                                      char* argn[], char* argv[], NPSavedData* saved);
    // After this returns, the instance must not be used again by either side.
    typedef NPError (*NPP_DestroyProcPtr)(NPP instance, NPSavedData** save);
    typedef NPError (*NPP_SetWindowProcPtr)(NPP instance, NPWindow* window);
    typedef NPError (*NPP_NewStreamProcPtr)(NPP instance, const char* type, NPStream* stream, NPBool seekable,
                                            uint16_t* stype);
    typedef NPError (*NPP_DestroyStreamProcPtr)(NPP instance, NPStream* stream, NPReason reason);
    typedef void (*NPP_StreamAsFileProcPtr)(NPP instance, NPStream* stream, const char* fname);
    // Called before write to learn how many bytes the plug-in can take now; 0 means that the host
    // should try again later.
    typedef int32_t (*NPP_WriteReadyProcPtr)(NPP instance, NPStream* stream);
    // Returns how many bytes were consumed, which may be fewer than len, so the rest has to be
    // offered again from the new offset. A negative result ends the stream. The signed 32-bit
    // offset stops at 2147483647.
    typedef int32_t (*NPP_WriteProcPtr)(NPP instance, NPStream* stream, int32_t offset, int32_t len,
                                        void* buffer);
    typedef void (*NPP_PrintProcPtr)(NPP instance, NPPrint* platformPrint);
    // A non-zero result means that the event was handled. Here event points at an
    // NPOffscreenEvent.
    typedef int16_t (*NPP_HandleEventProcPtr)(NPP instance, void* event);
    typedef void (*NPP_URLNotifyProcPtr)(NPP instance, const char* url, NPReason reason, void* notifyData);
    typedef NPError (*NPP_GetValueProcPtr)(NPP instance, NPPVariable variable, void* ret_value);
    // The roles cross over here: the plug-in is told the value of one of the host's variables, so
    // the type is NPNVariable, while NPN_SetValue takes an NPPVariable.
    typedef NPError (*NPP_SetValueProcPtr)(NPP instance, NPNVariable variable, void* value);

    // Entries are found by offset, so new ones may be added only at the end and size tells how
    // many bytes are filled. With 8-byte pointers, newp sits at 8 after the two short fields and
    // their padding, and getvalue sits at 104.
    struct NPPluginFuncs
    {
        uint16_t size;
        uint16_t version;
        NPP_NewProcPtr newp;
        NPP_DestroyProcPtr destroy;
        NPP_SetWindowProcPtr setwindow;
        NPP_NewStreamProcPtr newstream;
        NPP_DestroyStreamProcPtr destroystream;
        NPP_StreamAsFileProcPtr asfile;
        NPP_WriteReadyProcPtr writeready;
        NPP_WriteProcPtr write;
        NPP_PrintProcPtr print;
        NPP_HandleEventProcPtr event;
        NPP_URLNotifyProcPtr urlnotify;
        // Keeps its slot although it is a plain pointer; removing it would move getvalue from
        // offset 104 to 96.
        void* javaClass;
        NPP_GetValueProcPtr getvalue;
        NPP_SetValueProcPtr setvalue;
        // Later entries of the interface, never called by this host.
        void* gotfocus;
        void* lostfocus;
        void* urlredirectnotify;
        void* clearsitedata;
        void* getsiteswithdata;
        void* didComposite;
    };

    // The host's functions.
    typedef NPError (*NPN_GetURLProcPtr)(NPP instance, const char* url, const char* window);
    typedef NPError (*NPN_PostURLProcPtr)(NPP instance, const char* url, const char* window, uint32_t len,
                                          const char* buf, NPBool file);
    typedef NPError (*NPN_RequestReadProcPtr)(NPStream* stream, void* rangeList);
    typedef NPError (*NPN_NewStreamProcPtr)(NPP instance, const char* type, const char* window,
                                            NPStream** stream);
    typedef int32_t (*NPN_WriteProcPtr)(NPP instance, NPStream* stream, int32_t len, void* buffer);
    typedef NPError (*NPN_DestroyStreamProcPtr)(NPP instance, NPStream* stream, NPReason reason);
    typedef void (*NPN_StatusProcPtr)(NPP instance, const char* message);
    typedef const char* (*NPN_UserAgentProcPtr)(NPP instance);
    // Memory that one side allocates and the other frees must come from here and go back through
    // memfree, since a plug-in may be linked with a different allocator.
    typedef void* (*NPN_MemAllocProcPtr)(uint32_t size);
    typedef void (*NPN_MemFreeProcPtr)(void* ptr);
    typedef uint32_t (*NPN_MemFlushProcPtr)(uint32_t size);
    typedef void (*NPN_ReloadPluginsProcPtr)(NPBool reloadPages);
    typedef void* (*NPN_GetJavaEnvProcPtr)(void);
    typedef void* (*NPN_GetJavaPeerProcPtr)(NPP instance);
    // Unlike geturl, the end of this request is reported through urlnotify with the same
    // notifyData, also when it fails.
    typedef NPError (*NPN_GetURLNotifyProcPtr)(NPP instance, const char* url, const char* window,
                                               void* notifyData);
    typedef NPError (*NPN_PostURLNotifyProcPtr)(NPP instance, const char* url, const char* window,
                                                uint32_t len, const char* buf, NPBool file, void* notifyData);
    typedef NPError (*NPN_GetValueProcPtr)(NPP instance, NPNVariable variable, void* ret_value);
    typedef NPError (*NPN_SetValueProcPtr)(NPP instance, NPPVariable variable, void* value);
    typedef void (*NPN_InvalidateRectProcPtr)(NPP instance, NPRect* rect);
    typedef void (*NPN_InvalidateRegionProcPtr)(NPP instance, void* region);
    typedef void (*NPN_ForceRedrawProcPtr)(NPP instance);
    typedef NPIdentifier (*NPN_GetStringIdentifierProcPtr)(const NPUTF8* name);
    typedef void (*NPN_GetStringIdentifiersProcPtr)(const NPUTF8** names, int32_t nameCount,
                                                    NPIdentifier* identifiers);
    typedef NPIdentifier (*NPN_GetIntIdentifierProcPtr)(int32_t intid);
    typedef bool (*NPN_IdentifierIsStringProcPtr)(NPIdentifier identifier);
    // Returns a fresh copy that the caller frees with memfree. It is meant for string identifiers;
    // ask identifierisstring first.
    typedef NPUTF8* (*NPN_UTF8FromIdentifierProcPtr)(NPIdentifier identifier);
    typedef int32_t (*NPN_IntFromIdentifierProcPtr)(NPIdentifier identifier);
    typedef NPObject* (*NPN_CreateObjectProcPtr)(NPP npp, NPClass* aClass);
    // Adds one reference and returns the same object, so that it can be used in an assignment. One
    // releaseobject is owed for each call.
    typedef NPObject* (*NPN_RetainObjectProcPtr)(NPObject* obj);
    typedef void (*NPN_ReleaseObjectProcPtr)(NPObject* obj);
    typedef bool (*NPN_InvokeProcPtr)(NPP npp, NPObject* obj, NPIdentifier methodName, const NPVariant* args,
                                      uint32_t argCount, NPVariant* result);
    typedef bool (*NPN_InvokeDefaultProcPtr)(NPP npp, NPObject* obj, const NPVariant* args, uint32_t argCount,
                                             NPVariant* result);
    typedef bool (*NPN_EvaluateProcPtr)(NPP npp, NPObject* obj, NPString* script, NPVariant* result);
    typedef bool (*NPN_GetPropertyProcPtr)(NPP npp, NPObject* obj, NPIdentifier propertyName,
                                           NPVariant* result);
    typedef bool (*NPN_SetPropertyProcPtr)(NPP npp, NPObject* obj, NPIdentifier propertyName,
                                           const NPVariant* value);
    typedef bool (*NPN_RemovePropertyProcPtr)(NPP npp, NPObject* obj, NPIdentifier propertyName);
    typedef bool (*NPN_HasPropertyProcPtr)(NPP npp, NPObject* obj, NPIdentifier propertyName);
    typedef bool (*NPN_HasMethodProcPtr)(NPP npp, NPObject* obj, NPIdentifier propertyName);
    // Frees the string or drops the object reference inside the variant, not the NPVariant itself,
    // which is often a local variable.
    typedef void (*NPN_ReleaseVariantValueProcPtr)(NPVariant* variant);
    typedef void (*NPN_SetExceptionProcPtr)(NPObject* obj, const NPUTF8* message);

    // Follows the same offset rule as the plug-in's table. With 8-byte pointers the 40 named
    // entries run from offset 8 to setexception at 320, and the spare slots bring the size to 456.
    // Zero the struct before filling it, so that an entry without an implementation is null and
    // not a stray address.
    struct NPNetscapeFuncs
    {
        uint16_t size;
        uint16_t version;
        NPN_GetURLProcPtr geturl;
        NPN_PostURLProcPtr posturl;
        NPN_RequestReadProcPtr requestread;
        NPN_NewStreamProcPtr newstream;
        NPN_WriteProcPtr write;
        NPN_DestroyStreamProcPtr destroystream;
        NPN_StatusProcPtr status;
        NPN_UserAgentProcPtr uagent;
        NPN_MemAllocProcPtr memalloc;
        NPN_MemFreeProcPtr memfree;
        NPN_MemFlushProcPtr memflush;
        NPN_ReloadPluginsProcPtr reloadplugins;
        NPN_GetJavaEnvProcPtr getJavaEnv;
        NPN_GetJavaPeerProcPtr getJavaPeer;
        NPN_GetURLNotifyProcPtr geturlnotify;
        NPN_PostURLNotifyProcPtr posturlnotify;
        NPN_GetValueProcPtr getvalue;
        NPN_SetValueProcPtr setvalue;
        NPN_InvalidateRectProcPtr invalidaterect;
        NPN_InvalidateRegionProcPtr invalidateregion;
        NPN_ForceRedrawProcPtr forceredraw;
        NPN_GetStringIdentifierProcPtr getstringidentifier;
        NPN_GetStringIdentifiersProcPtr getstringidentifiers;
        NPN_GetIntIdentifierProcPtr getintidentifier;
        NPN_IdentifierIsStringProcPtr identifierisstring;
        NPN_UTF8FromIdentifierProcPtr utf8fromidentifier;
        NPN_IntFromIdentifierProcPtr intfromidentifier;
        NPN_CreateObjectProcPtr createobject;
        NPN_RetainObjectProcPtr retainobject;
        NPN_ReleaseObjectProcPtr releaseobject;
        NPN_InvokeProcPtr invoke;
        NPN_InvokeDefaultProcPtr invokeDefault;
        NPN_EvaluateProcPtr evaluate;
        NPN_GetPropertyProcPtr getproperty;
        NPN_SetPropertyProcPtr setproperty;
        NPN_RemovePropertyProcPtr removeproperty;
        NPN_HasPropertyProcPtr hasproperty;
        NPN_HasMethodProcPtr hasmethod;
        NPN_ReleaseVariantValueProcPtr releasevariantvalue;
        NPN_SetExceptionProcPtr setexception;
        // Later entries of the interface; this host leaves them null.
        void* later[16];
    };

    // Module entry points, as a Linux plug-in exports them.
    typedef NPError (*NP_GetEntryPointsFunc)(NPPluginFuncs* pluginFuncs);
    // Both tables are passed in one call: the plug-in copies what it needs from the first and
    // fills in the second, which the host may use only after NPERR_NO_ERROR.
    typedef NPError (*NP_InitializeFunc)(NPNetscapeFuncs* hostFuncs, NPPluginFuncs* pluginFuncs);
    // Comes after the last instance is destroyed and before the module is unloaded, since the
    // table entries point into the module's code.
    typedef NPError (*NP_ShutdownFunc)(void);

    // This host's offscreen drawing: the only drawing model it offers (answered for
    // NPNVpluginDrawingModel). The window handed to NPP_SetWindow is of type NPWindowTypeDrawable and
    // its `window` points at an NP_BitmapContext: 32-bit pixels with the bytes blue, green, red, alpha
    // in memory, alpha premultiplied, the first row at the top of the picture.
    enum : int32_t
    {
        NPDrawingModelOffscreenBitmap = 1
    };

    // A view of memory that someone else owns; pixels must hold rowBytes * height bytes. Step
    // between rows by rowBytes, which may be more than width * 4: with rowBytes 7680, pixel x = 10
    // of row 2 starts at 2 * 7680 + 10 * 4 = 15400.
    struct NP_BitmapContext
    {
        unsigned char* pixels;
        int32_t width;
        int32_t height;
        int32_t rowBytes;
    };

    // The events handed to NPP_HandleEvent: a null event (time passes) and an update event (draw the
    // current frame into the bitmap that `message` points at).
    enum : uint16_t
    {
        NPOffscreenNullEvent = 0,
        NPOffscreenUpdateEvent = 6
    };

    // message is as wide as a pointer because the update event carries an address in it; a 32-bit
    // field would cut that address on a 64-bit system. The vertical coordinate comes before the
    // horizontal one. Half a second is 30 ticks in when.
    struct NPOffscreenEvent
    {
        uint16_t what;
        uintptr_t message;
        uint32_t when; // ticks of 1/60 s
        int16_t whereV;
        int16_t whereH;
        uint16_t modifiers;
    };
}

namespace MozillaHost
{
// Another name for the same global struct, so pointers to either can be mixed without a cast.
typedef NPP_t _NPP;
}
