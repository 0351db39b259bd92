// A small movie plug-in for the host's tests: it implements the plug-in side of the interface and
// the scripting methods a hosted movie answers, reading what to do from the movie file it is given.
//
// The movie file is a real SWF header followed by lines of settings after a "#MRVTEST" line:
//   var NAME=VALUE      a movie variable
//   totalframes=fail    TotalFrames fails
//   gotoframe=fail      GotoFrame fails
//   zel                 answers zelGetVariable / zelSetVariable through CallFunction
//   writeready=N        accepts at most N bytes per write of the streams it asks for
// With FLASH_TEST_PLUGIN_NOSCRIPT set in the environment it offers no scripting object (the host
// asks for it before it has the movie). It draws each frame as one colour: blue = frame & 255, green = frame
// >> 8, red = 64, alpha = 255. Variables kept by the plug-in itself for the tests (read with GetVariable):
//   frame, updates, window ("WxH"), args ("name=value;..."), movieurl, movielength, stops,
//   setcount:NAME, lastset (the last zelSetVariable request), loaded:URL (the bytes received), reason:URL
//   (the URLNotify reason), destroyed:URL (the NPP_DestroyStream reason), writes:URL (the offsets of the
//   writes, "0,100,...").
// Setting the variable "load" to an address asks the host for that stream.

#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "Services/VisualSources/FlashPlayers/PluginInterface.h"

namespace
{
// The host's function table, set by NP_Initialize and cleared by NP_Shutdown. Strings, script
// objects and stream requests all go through it, so no instance may be used outside that span.
NPNetscapeFuncs* host = nullptr;

// The state of one plug-in instance: created in pluginNew, reached through the instance's pdata
// and deleted in pluginDestroy.
struct Movie
{
    std::map<std::string, std::string> vars;
    // Looked up before vars, so a report such as "window" hides a movie variable of the same name.
    std::map<std::string, std::string> own; // what the plug-in reports about itself
    std::string data;                       // the movie file
    // Set by the first stream that opens; that stream is taken as the movie, later ones as
    // requested data.
    bool gotMovie = false;
    bool totalFramesFails = false;
    bool gotoFrameFails = false;
    bool zel = false;
    // Limits requested streams only. The movie itself is never held back by it.
    int32_t writeReady = 0x0FFFFFFF;
    int frame = 0;
    int totalFrames = 1;
    int updates = 0;
    int stops = 0;
    NP_BitmapContext* bitmap = nullptr;
    // Created on the host's first request for it. The plug-in keeps one reference of its own until
    // pluginDestroy.
    NPObject* scriptable = nullptr;
};

// What one open stream has received so far; it lives in the stream's pdata from pluginNewStream to
// pluginDestroyStream.
struct StreamState
{
    std::string url;
    std::string data;
    std::string offsets;
    bool movie = false;
};

// The header must stay the first member: the code casts between NPObject and ScriptObject pointers
// and relies on both having the same address.
struct ScriptObject
{
    NPObject header;
    Movie* movie;
};

std::string text(NPIdentifier id)
{
    // Relies on a host whose identifiers are pointers to zero-terminated names; an identifier of
    // any other form would break this cast.
    return id ? std::string(static_cast<const char*>(id)) : std::string();
}

std::string argText(const NPVariant& v)
{
    if (v.type != NPVariantType_String)
        return std::string();
    // The length is passed on because an NPVariant string need not end in a zero byte.
    return std::string(v.value.stringValue.UTF8Characters, v.value.stringValue.UTF8Length);
}

void returnString(NPVariant* result, const std::string& value)
{
    // The receiver of a result frees its string with the host's allocator, so the copy must come
    // from memalloc and not from new. The extra byte holds the closing zero and is not part of the
    // reported length.
    char* copy = static_cast<char*>(host->memalloc(static_cast<uint32_t>(value.size() + 1)));
    std::memcpy(copy, value.c_str(), value.size() + 1);
    result->type = NPVariantType_String;
    result->value.stringValue.UTF8Characters = copy;
    result->value.stringValue.UTF8Length = static_cast<uint32_t>(value.size());
}

void returnInt(NPVariant* result, int32_t value)
{
    result->type = NPVariantType_Int32;
    result->value.intValue = value;
}

// The frame count of an uncompressed SWF header (bit-packed RECT, then rate and count).
int headerFrameCount(const std::string& data)
{
    // Byte 8 is read below, so at least 9 bytes are needed. Anything too short or not starting
    // with "FWS" counts as one frame.
    if (data.size() < 9 || data.compare(0, 3, "FWS") != 0)
        return 1;
    // The top five bits give the width in bits of each of the four RECT fields.
    const unsigned n = static_cast<unsigned char>(data[8]) >> 3;
    // Rounded up to whole bytes: for n = 15 it is (5 + 60 + 7) / 8 = 9, which puts the frame count
    // at 8 + 9 + 2 = 19, behind the two bytes of the frame rate.
    const size_t rectBytes = (5 + 4 * n + 7) / 8;
    const size_t at = 8 + rectBytes + 2;
    if (data.size() < at + 2)
        return 1;
    // Low byte first. The casts keep bytes above 127 from turning negative.
    return static_cast<unsigned char>(data[at]) | (static_cast<unsigned char>(data[at + 1]) << 8);
}

void readSettings(Movie& movie)
{
    movie.totalFrames = headerFrameCount(movie.data);
    // The line feed is part of the marker, so the marker line must end in a bare line feed. The
    // marker is 9 characters long, which is the step used below.
    const size_t marker = movie.data.find("#MRVTEST\n");
    if (marker == std::string::npos)
        return;
    std::istringstream lines(movie.data.substr(marker + 9));
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.compare(0, 4, "var ") == 0)
        {
            const size_t eq = line.find('=');
            // Splits at the first equals sign, so a value may contain more of them: "var a=b=c"
            // stores "b=c" under a.
            if (eq != std::string::npos)
                movie.vars[line.substr(4, eq - 4)] = line.substr(eq + 1);
        }
        else if (line == "totalframes=fail")
            movie.totalFramesFails = true;
        else if (line == "gotoframe=fail")
            movie.gotoFrameFails = true;
        else if (line == "zel")
            movie.zel = true;
        else if (line.compare(0, 11, "writeready=") == 0)
            movie.writeReady = std::atoi(line.c_str() + 11);
    }
}

// Looks in the live counters first, then in the plug-in's own reports, then in the movie's
// variables. A name found in none of them returns false, which the callers turn into a null result
// or a failed call.
bool getVariable(Movie& movie, const std::string& name, std::string& value)
{
    if (name == "frame")
        value = std::to_string(movie.frame);
    else if (name == "updates")
        value = std::to_string(movie.updates);
    else if (name == "stops")
        value = std::to_string(movie.stops);
    else if (name == "movielength")
        value = std::to_string(movie.data.size());
    else if (movie.own.count(name))
        value = movie.own[name];
    else if (movie.vars.count(name))
        value = movie.vars[name];
    else
        return false;
    return true;
}

void setVariable(NPP instance, Movie& movie, const std::string& name, const std::string& value)
{
    // Counted before the test for "load", so stream requests are counted too. A name set for the
    // first time has an empty entry, which atoi reads as 0.
    movie.own["setcount:" + name] = std::to_string(std::atoi(movie.own["setcount:" + name].c_str()) + 1);
    if (name == "load")
    {
        // A null target asks the host to deliver the data to this instance as a stream, which
        // arrives through pluginNewStream. The address is not kept as a variable.
        host->geturlnotify(instance, value.c_str(), nullptr, nullptr);
        return;
    }
    movie.vars[name] = value;
}

std::string xmlEncode(const std::string& text)
{
    std::string out;
    // Works one character at a time on the input, so the ampersands it writes are not encoded
    // again.
    for (char c : text)
    {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

std::string xmlDecode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        static const char* const entities[][2] = {
            {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}};
        bool done = false;
        for (const auto& e : entities)
            if (text.compare(i, std::strlen(e[0]), e[0]) == 0)
            {
                out += e[1];
                // One less than the entity's length, because the loop adds the last step. Decoded
                // characters are not scanned again, so an encoded ampersand followed by "lt;"
                // stays as text.
                i += std::strlen(e[0]) - 1;
                done = true;
                break;
            }
        if (!done)
            out += text[i];
    }
    return out;
}

// The text between the n-th "<string>" and the "</string>" after it, its entities decoded.
std::string xmlString(const std::string& request, int n)
{
    // n starts at 0: in a set request 0 is the variable's name and 1 its value. A missing element
    // gives an empty string.
    size_t at = 0;
    for (int i = 0; i <= n; ++i)
    {
        at = request.find("<string>", at);
        if (at == std::string::npos)
            return std::string();
        at += 8;
    }
    const size_t end = request.find("</string>", at);
    return end == std::string::npos ? std::string() : xmlDecode(request.substr(at, end - at));
}

bool hasMethod(NPObject* object, NPIdentifier name)
{
    Movie& movie = *reinterpret_cast<ScriptObject*>(object)->movie;
    const std::string method = text(name);
    // The two zel names are offered only by a movie whose settings hold the "zel" line, so a test
    // can choose which way the host has to go.
    if (method == "zelGetVariable" || method == "zelSetVariable")
        return movie.zel;
    return method == "GotoFrame" || method == "TotalFrames" || method == "StopPlay" ||
           method == "FlashVersion" || method == "GetVariable" || method == "SetVariable" ||
           method == "CallFunction";
}

// Declared early because invoke needs the instance, while the map behind it follows further down.
NPP instanceOf(Movie& movie);

// Returning false tells the host that the call failed. That covers unknown methods, missing
// arguments and the failures asked for in the movie's settings.
bool invoke(NPObject* object, NPIdentifier name, const NPVariant* args, uint32_t count, NPVariant* result)
{
    Movie& movie = *reinterpret_cast<ScriptObject*>(object)->movie;
    const std::string method = text(name);
    if (method == "GotoFrame")
    {
        // Only a 32-bit integer is taken; a frame number passed as a double fails the call.
        if (movie.gotoFrameFails || count < 1 || args[0].type != NPVariantType_Int32)
            return false;
        movie.frame = args[0].value.intValue;
        return true;
    }
    if (method == "TotalFrames")
    {
        if (movie.totalFramesFails)
            return false;
        returnInt(result, movie.totalFrames);
        return true;
    }
    if (method == "StopPlay")
    {
        ++movie.stops;
        return true;
    }
    if (method == "FlashVersion")
    {
        // 10 in the upper 16 bits and 1 in the lower ones, which makes 655361.
        returnInt(result, (10 << 16) | 1);
        return true;
    }
    if (method == "GetVariable")
    {
        std::string value;
        if (count < 1 || !getVariable(movie, argText(args[0]), value))
        {
            // A variable that does not exist is a successful call with a null result, which keeps
            // it apart from an empty string.
            result->type = NPVariantType_Null;
            return true;
        }
        returnString(result, value);
        return true;
    }
    if (method == "SetVariable")
    {
        if (count < 2)
            return false;
        setVariable(instanceOf(movie), movie, argText(args[0]), argText(args[1]));
        return true;
    }
    if (method == "CallFunction")
    {
        if (!movie.zel || count < 1)
            return false;
        const std::string request = argText(args[0]);
        if (request.find("name=\"zelGetVariable\"") != std::string::npos)
        {
            std::string value;
            // Unlike GetVariable above, an unknown name fails the whole call here.
            if (!getVariable(movie, xmlString(request, 0), value))
                return false;
            returnString(result, "<string>" + xmlEncode(value) + "</string>");
            return true;
        }
        if (request.find("name=\"zelSetVariable\"") != std::string::npos)
        {
            // The request is kept as it came, still encoded, so a test can check the exact text
            // the host sent.
            movie.own["lastset"] = request;
            setVariable(instanceOf(movie), movie, xmlString(request, 0), xmlString(request, 1));
            returnString(result, "<undefined/>");
            return true;
        }
        return false;
    }
    return false;
}

NPObject* allocate(NPP, NPClass*)
{
    // The parentheses zero the object, so its movie is null until pluginGetValue fills it in.
    return &(new ScriptObject())->header;
}

void deallocate(NPObject* object)
{
    delete reinterpret_cast<ScriptObject*>(object);
}

// The entries go by position: version, allocate, deallocate, invalidate, hasMethod, invoke and the
// rest. The null entries are left out, so the object offers methods but no properties.
NPClass scriptClass = {3,       &allocate, &deallocate, nullptr, &hasMethod, &invoke, nullptr,
                       nullptr, nullptr,   nullptr,     nullptr, nullptr,    nullptr};

// Leads from a movie back to its instance. A script object knows only its movie, but asking the
// host for a stream needs the instance.
std::map<Movie*, NPP> instances;

NPP instanceOf(Movie& movie)
{
    return instances[&movie];
}

Movie* movieOf(NPP instance)
{
    // Also null once pluginDestroy has cleared pdata, so the callers' null checks cover both
    // cases.
    return instance ? static_cast<Movie*>(instance->pdata) : nullptr;
}

NPError pluginNew(const char*, NPP instance, uint16_t, int16_t argc, char* argn[], char* argv[], NPSavedData*)
{
    auto* movie = new Movie();
    std::string list;
    // Arguments are joined in the order given, for example "src=a.swf;loop=1;".
    for (int16_t i = 0; i < argc; ++i)
        list += std::string(argn[i]) + "=" + argv[i] + ";";
    movie->own["args"] = list;
    instance->pdata = movie;
    instances[movie] = instance;
    // The drawing model the host offers.
    int32_t model = 0;
    // Recorded only when the host answers, so a missing "drawingmodel" variable means the query
    // failed.
    if (host->getvalue(instance, NPNVpluginDrawingModel, &model) == NPERR_NO_ERROR)
        movie->own["drawingmodel"] = std::to_string(model);
    return NPERR_NO_ERROR;
}

NPError pluginDestroy(NPP instance, NPSavedData**)
{
    Movie* movie = movieOf(instance);
    // Drops the plug-in's own reference, and does so before the delete because the pointer is kept
    // in the movie.
    if (movie && movie->scriptable)
        host->releaseobject(movie->scriptable);
    instances.erase(movie);
    delete movie;
    instance->pdata = nullptr;
    return NPERR_NO_ERROR;
}

NPError pluginSetWindow(NPP instance, NPWindow* window)
{
    Movie* movie = movieOf(instance);
    if (!movie || !window)
        return NPERR_INVALID_PARAM;
    movie->bitmap = static_cast<NP_BitmapContext*>(window->window);
    movie->own["window"] = std::to_string(window->width) + "x" + std::to_string(window->height);
    return NPERR_NO_ERROR;
}

NPError pluginNewStream(NPP instance, const char*, NPStream* stream, NPBool, uint16_t*)
{
    Movie* movie = movieOf(instance);
    if (!movie)
        return NPERR_INVALID_INSTANCE_ERROR;
    auto* state = new StreamState();
    state->url = stream->url ? stream->url : "";
    // Depends on the host sending the movie before any other stream.
    state->movie = !movie->gotMovie;
    movie->gotMovie = true;
    if (state->movie)
        movie->own["movieurl"] = state->url;
    stream->pdata = state;
    return NPERR_NO_ERROR;
}

int32_t pluginWriteReady(NPP instance, NPStream* stream)
{
    Movie* movie = movieOf(instance);
    auto* state = static_cast<StreamState*>(stream->pdata);
    if (!movie || !state)
        return 0;
    // The movie stream is not limited: its settings, the limit among them, are read only after it
    // has ended.
    return state->movie ? 0x0FFFFFFF : movie->writeReady;
}

int32_t pluginWrite(NPP instance, NPStream* stream, int32_t offset, int32_t len, void* buffer)
{
    Movie* movie = movieOf(instance);
    auto* state = static_cast<StreamState*>(stream->pdata);
    if (!movie || !state || len < 0)
        return -1;
    // Takes no more than the limit and returns what it took, so the host has to send the rest
    // again. With a limit of 100, a block of 250 bytes goes in as 100, 100 and 50, and the
    // recorded offsets are "0,100,200".
    const int32_t take = state->movie ? len : (len < movie->writeReady ? len : movie->writeReady);
    state->data.append(static_cast<const char*>(buffer), static_cast<size_t>(take));
    state->offsets += (state->offsets.empty() ? "" : ",") + std::to_string(offset);
    return take;
}

NPError pluginDestroyStream(NPP instance, NPStream* stream, NPReason reason)
{
    Movie* movie = movieOf(instance);
    auto* state = static_cast<StreamState*>(stream->pdata);
    if (!movie || !state)
        return NPERR_GENERIC_ERROR;
    if (state->movie)
    {
        // The file becomes available to the movie only when its stream closes; until then there is
        // one frame and there are no settings.
        movie->data = state->data;
        readSettings(*movie);
    }
    else
    {
        movie->own["loaded:" + state->url] = state->data;
        movie->own["writes:" + state->url] = state->offsets;
        movie->own["destroyed:" + state->url] = std::to_string(reason);
    }
    delete state;
    // Any later call on this stream then finds no state: pluginWriteReady answers 0 and
    // pluginWrite -1.
    stream->pdata = nullptr;
    return NPERR_NO_ERROR;
}

void pluginStreamAsFile(NPP, NPStream*, const char*) {}

int16_t pluginHandleEvent(NPP instance, void* event)
{
    Movie* movie = movieOf(instance);
    auto* record = static_cast<NPOffscreenEvent*>(event);
    // Events other than an offscreen update are reported as not handled and change nothing.
    if (!movie || !record || record->what != NPOffscreenUpdateEvent)
        return 0;
    auto* bitmap = reinterpret_cast<NP_BitmapContext*>(record->message);
    if (!bitmap || !bitmap->pixels)
        return 0;
    // Counts only updates that brought a bitmap with pixels.
    ++movie->updates;
    // Bytes in the order blue, green, red, alpha. Frame 300 gives blue 44 and green 1, so a test
    // can tell the frame from a single pixel.
    const unsigned char pixel[4] = {static_cast<unsigned char>(movie->frame & 255),
                                    static_cast<unsigned char>((movie->frame >> 8) & 255), 64, 255};
    for (int32_t y = 0; y < bitmap->height; ++y)
    {
        // Rows are rowBytes apart, which may be more than 4 * width; bytes beyond the width are
        // left alone. The casts keep the product from overflowing 32 bits.
        unsigned char* row = bitmap->pixels + static_cast<size_t>(y) * static_cast<size_t>(bitmap->rowBytes);
        for (int32_t x = 0; x < bitmap->width; ++x)
            std::memcpy(row + 4 * x, pixel, 4);
    }
    return 1;
}

void pluginURLNotify(NPP instance, const char* url, NPReason reason, void*)
{
    if (Movie* movie = movieOf(instance))
        movie->own["reason:" + std::string(url ? url : "")] = std::to_string(reason);
}

NPError pluginGetValue(NPP instance, NPPVariable variable, void* value)
{
    Movie* movie = movieOf(instance);
    if (!movie || variable != NPPVpluginScriptableNPObject)
        return NPERR_GENERIC_ERROR;
    // Read on each request, so the variable can be set or removed between two instances.
    if (std::getenv("FLASH_TEST_PLUGIN_NOSCRIPT"))
        return NPERR_GENERIC_ERROR;
    if (!movie->scriptable)
    {
        movie->scriptable = host->createobject(instance, &scriptClass);
        // Must happen before the object is handed out, since hasMethod and invoke follow this
        // pointer without a check.
        reinterpret_cast<ScriptObject*>(movie->scriptable)->movie = movie;
    }
    *static_cast<NPObject**>(value) = host->retainobject(movie->scriptable);
    return NPERR_NO_ERROR;
}

NPError pluginSetValue(NPP, NPNVariable, void*)
{
    return NPERR_NO_ERROR;
}

// Shared by NP_GetEntryPoints and NP_Initialize, so the host gets the same table whichever of them
// it passes one to.
void fill(NPPluginFuncs* funcs)
{
    funcs->version = 26;
    funcs->newp = &pluginNew;
    funcs->destroy = &pluginDestroy;
    funcs->setwindow = &pluginSetWindow;
    funcs->newstream = &pluginNewStream;
    funcs->destroystream = &pluginDestroyStream;
    funcs->asfile = &pluginStreamAsFile;
    funcs->writeready = &pluginWriteReady;
    funcs->write = &pluginWrite;
    funcs->event = &pluginHandleEvent;
    funcs->urlnotify = &pluginURLNotify;
    funcs->getvalue = &pluginGetValue;
    funcs->setvalue = &pluginSetValue;
}
} // namespace

// C linkage and default visibility let the host find these functions in the library by their plain
// names.
extern "C"
{
    __attribute__((visibility("default"))) NPError NP_GetEntryPoints(NPPluginFuncs* funcs)
    {
        if (!funcs)
            return NPERR_INVALID_FUNCTABLE_ERROR;
        fill(funcs);
        return NPERR_NO_ERROR;
    }

    __attribute__((visibility("default"))) NPError NP_Initialize(NPNetscapeFuncs* hostFuncs,
                                                                 NPPluginFuncs* funcs)
    {
        if (!hostFuncs)
            return NPERR_INVALID_FUNCTABLE_ERROR;
        host = hostFuncs;
        // The table is optional here, for hosts that fetch it through NP_GetEntryPoints instead.
        if (funcs)
            fill(funcs);
        return NPERR_NO_ERROR;
    }

    __attribute__((visibility("default"))) NPError NP_Shutdown()
    {
        // Instances have to be destroyed before this, because pluginDestroy still calls the host
        // to release the script object.
        host = nullptr;
        return NPERR_NO_ERROR;
    }

    __attribute__((visibility("default"))) const char* NP_GetMIMEDescription()
    {
        // The fields are the MIME type, the file extension and a description, separated by colons.
        return "application/x-shockwave-flash:swf:Test movie plug-in";
    }
}
