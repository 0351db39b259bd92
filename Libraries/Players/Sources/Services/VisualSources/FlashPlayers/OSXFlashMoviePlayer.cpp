/*
 * Plays a Flash movie by hosting a browser plug-in that draws into bitmaps in memory. Calls from
 * outside, such as onStart, grabFrame and SetVariableValue, are posted as messages to the Flash
 * thread, where the t_ methods work on the plug-in instance. t_Init creates the instance, gets its
 * scriptable object and streams the file in; t_GrabFrame seeks and draws; t_Close takes it down.
 * The instance is opened once to measure the movie, closed, and opened anew at a start. Script
 * calls share the members arguments and callResult, so each must be finished and its result
 * released before the next is prepared.
 */
#include "Services/VisualSources/FlashPlayers/OSXFlashMoviePlayer.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <memory>

#include "Framework/Breakpad.h"
#include "Framework/SetupData.h"
#include "Framework/Trace.h"
#include "Framework/ZelBitmap.h"
#include "Services/VisualSources/FlashPlayers/FlashPlugin.h"
#include "Services/VisualSources/FlashPlayers/HostFunctions.h"
#include "Services/VisualSources/FlashPlayers/LumaAlpha.h"
#include "Services/VisualSources/FlashPlayers/OSXFlashThreadMessenger.h"
#include "Services/VisualSources/FlashPlayers/OSXFlashThreader.h"
#include "Services/VisualSources/FlashPlayers/OSXMovieThreaderMessage.h"
#include "Services/VisualSources/VisualSizer.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "System/StringService.h"
#include "System/SysFileSystem.h"
#include "System/ZelFile.h"

namespace MozillaHost
{
// Shared by all players. findPlayerName compares it with this very text to see whether a version
// was already found, so the two have to stay equal.
std::wstring OSXFlashMoviePlayer::playerNameWithVersion_ = L"Netscape Flash Player";

namespace
{
const char kMimeType[] = "application/x-shockwave-flash";

// Ticks of 1/60 s, as plug-in events count time.
uint32_t tickCount()
{
    using namespace std::chrono;
    // Multiplies before dividing to keep parts of a second: 50 ms give 3000 / 1000 = 3 ticks.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() *
                                 60 / 1000);
}

std::string toUTF8(const std::wstring& text)
{
    std::string out;
    // An empty result for a text that is not empty counts as a failed conversion and goes to the
    // fallback.
    if (StringService::Native_to_MultiByte(text, out) && (!out.empty() || text.empty()))
        return out;
    return Trace::ToUTF8(text.c_str());
}

std::string xmlEscape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
    {
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Goes through the text once and does not look again at what it wrote, so an escaped ampersand
// followed by lt; stays the four characters &lt; and does not turn into a less-than sign. An
// ampersand that starts none of the five entities is kept.
std::string xmlUnescape(const std::string& text)
{
    static const struct
    {
        const char* entity;
        char c;
    } entities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}};
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        bool replaced = false;
        if (text[i] == '&')
            for (const auto& e : entities)
                if (text.compare(i, std::strlen(e.entity), e.entity) == 0)
                {
                    out += e.c;
                    // One less than the entity's length, because the loop adds the last step.
                    i += std::strlen(e.entity) - 1;
                    replaced = true;
                    break;
                }
        if (!replaced)
            out += text[i];
    }
    return out;
}

// Stores only the address of the characters. The text has to live, unchanged, until the call that
// uses the variant returns, which is why callers keep it in a local variable.
void setString(NPVariant& variant, const std::string& text)
{
    variant.type = NPVariantType_String;
    variant.value.stringValue.UTF8Characters = text.c_str();
    variant.value.stringValue.UTF8Length = static_cast<uint32_t>(text.size());
}

// Copies the characters, so that the variant can be released while value stays valid.
bool stringResult(const NPVariant& result, std::string& value)
{
    if (result.type != NPVariantType_String)
        return false;
    value.assign(result.value.stringValue.UTF8Characters ? result.value.stringValue.UTF8Characters : "",
                 result.value.stringValue.UTF8Length);
    return true;
}
} // namespace

FlashFrame::~FlashFrame()
{
    // The bitmap was set up over context.pixels, so it goes before that memory is freed.
    delete bitmap_;
    bitmap_ = nullptr;
    std::free(context.pixels);
}

OSXFlashMoviePlayer::OSXFlashMoviePlayer(const wchar_t* path) : FlashMoviePlayer(path), plugin(&gFlashPlugin)
{
    // The plug-in interface carries ndata as an untyped pointer. The cast fixes which base class
    // address is stored, and whoever reads it back has to use the same type.
    instance.ndata = static_cast<FlashInstanceOwner*>(this);
}

OSXFlashMoviePlayer::~OSXFlashMoviePlayer()
{
    // An instance still open (a source deleted while started) is closed where it lives.
    if (instanceCreated)
    {
        OSXMovieThreaderMessage close(*this, OMTM_Close);
        post(close);
    }
    networkManager.close();
}

// Callers build the message on their stack and read its result right after this returns, so they
// count on PostMessage coming back only when the message has been handled.
void OSXFlashMoviePlayer::post(OSXMovieThreaderMessage& message)
{
    OSXFlashThreader::Thread()->PostMessage(message);
}

const wchar_t* OSXFlashMoviePlayer::GetPlayerName()
{
    return playerNameWithVersion_.c_str();
}

bool OSXFlashMoviePlayer::onInit()
{
    // Both sizes at 0 mean that the movie was not measured yet. It is opened only to learn size,
    // frame count and duration and closed again; t_Close leaves those figures alone, so a later
    // call can skip this.
    if (width == 0 && height == 0)
    {
        OSXMovieThreaderMessage init(*this, OMTM_Init);
        post(init);
        OSXMovieThreaderMessage close(*this, OMTM_Close);
        post(close);
        // Set by t_Init on the Flash thread and not touched by t_Close, so the cause can still be
        // read here.
        if (initFailure == IF_Header)
            return Refuse(L"it is no SWF movie this player reads");
        if (initFailure == IF_NoPlugin)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__,
                           L"Flash movie %ls refused: no Flash plug-in is installed (looked for "
                           L"res:plugins/libflashplayer.so and /usr/lib/mozilla/plugins/libflashplayer.so)",
                           fileName_.c_str());
            return Refuse(L"no Flash plug-in is installed");
        }
    }
    return MoviePlayer::onInit();
}

void OSXFlashMoviePlayer::onClose()
{
    MoviePlayer::onClose();
}

bool OSXFlashMoviePlayer::onStart()
{
    // The instance that onInit used is closed by now, so t_Start opens a new one. The base class
    // starts only after that has worked, and onStop goes in the opposite order.
    OSXMovieThreaderMessage start(*this, OMTM_Start);
    post(start);
    if (!start.GetBoolResult())
        return false;
    return MoviePlayer::onStart();
}

void OSXFlashMoviePlayer::onStop()
{
    MoviePlayer::onStop();
    OSXMovieThreaderMessage stop(*this, OMTM_Stop);
    post(stop);
}

void OSXFlashMoviePlayer::grabFrame(VisualSourceFrame* frame, double time)
{
    // The message is given only the time; the frame travels in this member and has to be set
    // before the post.
    currentFrame = static_cast<FlashFrame*>(frame);
    OSXMovieThreaderMessage grab(*this, OMTM_GrabFrame);
    grab.SetTimeArgument(time);
    post(grab);
}

bool OSXFlashMoviePlayer::HasVariable(const wchar_t* name)
{
    OSXMovieThreaderMessage message(*this, OMTM_HasVariable);
    message.SetTextArgument(name);
    post(message);
    return message.GetBoolResult();
}

bool OSXFlashMoviePlayer::GetVariableValue(const wchar_t* name, std::wstring& value)
{
    OSXMovieThreaderMessage message(*this, OMTM_GetVariable);
    message.SetTextArgument(name);
    post(message);
    const wchar_t* result = message.GetTextResult();
    // A missing variable empties value and answers false; one that exists but is empty also
    // empties value and answers true.
    value = result ? result : L"";
    return result != nullptr;
}

bool OSXFlashMoviePlayer::SetVariableValue(const wchar_t* name, const wchar_t* value)
{
    OSXMovieThreaderMessage message(*this, OMTM_SetVariable);
    message.SetTextArguments(name, value);
    post(message);
    return message.GetBoolResult();
}

bool OSXFlashMoviePlayer::SetFlashVars(const wchar_t* vars)
{
    OSXMovieThreaderMessage message(*this, OMTM_SetFlashVars);
    message.SetTextArgument(vars);
    post(message);
    return message.GetBoolResult();
}

// Keeps its own copies of name and value. A name already in the list keeps its first value and
// counts as success; -1 means that the arrays could not grow.
int OSXFlashMoviePlayer::addPluginParam(const char* name, const char* value)
{
    for (uint32_t i = 0; i < argCount; ++i)
        if (std::strcmp(argNames[i], name) == 0)
            return 0;
    if (static_cast<int32_t>(argCount) >= argCapacity)
    {
        const int32_t grown = argCapacity + 10;
        auto* names = static_cast<char**>(std::realloc(argNames, sizeof(char*) * grown));
        // Each pointer is stored as soon as its realloc succeeds, since the old block is gone by
        // then. argCapacity rises only when both arrays have grown, so after a half-finished
        // growth the next call simply tries again.
        if (names)
            argNames = names;
        auto* values = names ? static_cast<char**>(std::realloc(argValues, sizeof(char*) * grown)) : nullptr;
        if (values)
            argValues = values;
        if (!names || !values)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                           L"Error in flash player: failed adding plugin parameter");
            return -1;
        }
        argCapacity = grown;
    }
    argNames[argCount] = strdup(name);
    argValues[argCount] = strdup(value);
    ++argCount;
    return 0;
}

void OSXFlashMoviePlayer::releaseParams()
{
    for (uint32_t i = 0; i < argCount; ++i)
    {
        std::free(argNames[i]);
        std::free(argValues[i]);
    }
    std::free(argNames);
    std::free(argValues);
    argNames = argValues = nullptr;
    argCount = 0;
    argCapacity = 0;
}

// Calls a method of the movie's scriptable object with the first count entries of arguments.
// callResult is set to null first, so the caller can release it even after a failed call. Without
// a scriptable object the answer is false.
bool OSXFlashMoviePlayer::invoke(const char* method, uint32_t count)
{
    callResult.type = NPVariantType_Null;
    return Host_NPN_Invoke(&instance, scriptableObject, Host_NPN_GetStringIdentifier(method), arguments,
                           count, &callResult);
}

bool OSXFlashMoviePlayer::t_Init()
{
    // An instance left open (a source initialised again while started) goes first.
    if (instanceCreated)
        t_Close();
    // Holds for each early return below that does not set a cause of its own.
    initFailure = IF_Other;
    instance.pdata = nullptr;
    instanceCreated = false;
    scriptableObject = nullptr;
    releaseParams();
    movieURL.clear();
    event = NPOffscreenEvent();
    drawingContext = NP_BitmapContext();
    window = NPWindow();
    plugin = &gFlashPlugin;

    // The size to fall back on; a sizer, when there is one, can change it. Snapshots have their
    // own sizer, so the same movie may be opened at another size for them.
    width = 1920;
    height = 1080;
    depth = 32;
    totalFrames = 0;
    VisualSourceService* service = VisualSourceService::Instance();
    if (VisualSizer* sizer = snapshotMode ? service->GetSnapshotSizer() : service->GetSizer(VST_Flash))
        sizer->Size(width, height);

    // The header first: a file that is no movie is refused whether a plug-in is there or not.
    if (ReadSWFHeader(fileName_.c_str(), &header) != 0)
    {
        initFailure = IF_Header;
        return false;
    }
    if (!plugin->initPlugInIfNeeded())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"Error in flash player: could not initialize plugin");
        initFailure = IF_NoPlugin;
        return false;
    }
    const std::string path = toUTF8(fileName_);
    movieURL = "file://" + PercentEncodePath(path);
    movieFolder = std::filesystem::path(path).parent_path().string();
    wchar_t version[16];
    std::swprintf(version, 16, L"%d", header.version);
    info = std::wstring(L"Flash ") + version;
    instance.pdata = nullptr;
    instance.ndata = static_cast<FlashInstanceOwner*>(this);

    // One setting drives two things that have to agree: what the host's network manager allows and
    // what the plug-in is told in allowNetworking.
    bool allowNetwork = false;
    SetupData::Instance()->ReadBool(L"FLASHALLOWNETWORK", allowNetwork);
    networkManager.SetNetworkAllowed(allowNetwork);
    const char* params[][2] = {{"allowScriptAccess", "always"},
                               {"allowNetworking", allowNetwork ? "all" : "internal"},
                               {"LOOP", "true"},
                               {"MENU", "false"},
                               {"width", "100%"},
                               {"height", "100%"},
                               {"wmode", "direct"},
                               {"scale", "default"}};
    for (const auto& param : params)
        if (addPluginParam(param[0], param[1]) != 0)
            return false;

    const NPPluginFuncs& funcs = plugin->GetPluginFuncs();
    if (funcs.newp(kMimeType, &instance, NP_FULL, static_cast<int16_t>(argCount), argNames, argValues,
                   nullptr) != NPERR_NO_ERROR)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"Error in flash player: could not create object instance");
        return false;
    }
    // Set only after newp has succeeded, because t_Close calls destroy on the strength of this
    // flag.
    instanceCreated = true;
    OSXFlashThreader::Thread()->AddIdleClient(this);
    if (funcs.getvalue)
    {
        const NPError error = funcs.getvalue(&instance, NPPVpluginScriptableNPObject, &scriptableObject);
        if (error != NPERR_NO_ERROR)
        {
            scriptableObject = nullptr;
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Error getting scriptable object %d",
                           static_cast<int>(error));
        }
    }
    if (!scriptableObject)
    {
        Trace::UserLog(
            __FILE_NAME__, __LINE__, L"%ls",
            L"Failed loading flash file, flash plugin version 8 or above is needed, please install a "
            L"newer version.");
        return false;
    }
    findPlayerName();
    // loadMovieStream calls these five without testing them, so they are checked before it runs.
    if (!funcs.newstream || !funcs.writeready || !funcs.write || !funcs.urlnotify || !funcs.destroystream)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Error in flash player: some functions are missing");
        return false;
    }
    if (!loadMovieStream())
        return false;

    totalFrames = 1;
    if (invoke("TotalFrames", 0) && callResult.type == NPVariantType_Int32)
        totalFrames = callResult.value.intValue;
    else
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"Error in flash player: could not get number of frames");
    Host_NPN_ReleaseVariantValue(&callResult);
    // At least one frame, so that the last frame number, totalFrames - 1, is never negative in
    // t_GrabFrame.
    if (totalFrames <= 0)
        totalFrames = 1;
    // A rate below one frame a second (the header's integer part is 0) plays at one a second.
    frameRate = header.frameRate > 0 ? header.frameRate : 1;
    // 250 frames at 25 a second last 10 seconds.
    SetDuration(static_cast<double>(totalFrames) / frameRate);

    const bool result = FlashMoviePlayer::OnInit();
    if (subtitle.isSubtitleMovie)
        lumaAlpha = true;
    initFailure = result ? IF_None : IF_Other;
    return result;
}

bool OSXFlashMoviePlayer::loadMovieStream()
{
    SysFileSystem* fs = T_Installable<SysFileSystem>::Instance();
    std::unique_ptr<ZelFile> file(fs ? fs->CreateZelFile(fileName_.c_str(), L"rb") : nullptr);
    if (!file)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error in flash player: could not open the file \"%ls\"",
                       fileName_.c_str());
        return false;
    }
    file->Seek(0, SEEK_END);
    const long size = file->Tell();
    // The plug-in's write takes its length as int32_t, so a larger file could not be passed in one
    // call. A negative size is a failed Tell.
    if (size < 0 || size > 0x7FFFFFFF)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Error in flash player: could not allocate memory");
        return false;
    }
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<size_t>(size) + 1]);
    if (!buffer)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Error in flash player: could not allocate memory");
        return false;
    }
    file->Seek(0, SEEK_SET);
    const size_t read = file->Read(buffer.get(), 1, static_cast<size_t>(size));
    file.reset();

    const NPPluginFuncs& funcs = plugin->GetPluginFuncs();
    NPStream stream{};
    stream.ndata = static_cast<FlashInstanceOwner*>(this);
    stream.url = movieURL.c_str();
    // The count of bytes really read is announced and later written, not the size measured before.
    stream.end = static_cast<uint32_t>(read);
    uint16_t type = NP_NORMAL;
    const NPError error = funcs.newstream(&instance, kMimeType, &stream, false, &type);
    if (error != NPERR_NO_ERROR)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error in flash player: newstream failed with %ld",
                       static_cast<long>(error));
        return false;
    }
    // The whole file goes over in one write at offset 0; then its end is reported and the stream
    // closed. Stream and buffer are local, so the plug-in has to be finished with them when this
    // method returns.
    funcs.writeready(&instance, &stream);
    funcs.write(&instance, &stream, 0, static_cast<int32_t>(read), buffer.get());
    funcs.urlnotify(&instance, movieURL.c_str(), NPRES_DONE, nullptr);
    funcs.destroystream(&instance, &stream, NPRES_DONE);
    return true;
}

void OSXFlashMoviePlayer::findPlayerName()
{
    // A name found by an earlier player is kept, so the plug-in is asked only until one is found.
    if (playerNameWithVersion_ != L"Netscape Flash Player")
        return;
    wchar_t name[64];
    if (invoke("FlashVersion", 0) && callResult.type == NPVariantType_Int32)
    {
        const int v = callResult.value.intValue;
        // The major number is in the upper 16 bits and the minor in the lower: 720898 is 11 ×
        // 65536 + 2 and reads as 11.2.
        std::swprintf(name, 64, L"Netscape Flash Player %d.%d", v >> 16, v & 0xFFFF);
        playerNameWithVersion_ = name;
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Netscape Flash Player version found: %ls", name);
    }
    else
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Could not get Flash version using netscape API");
        // The second choice comes from the movie's header and not from the plug-in. If that is 0
        // too, the name stays as it was and the next t_Init tries again.
        if (header.version != 0)
        {
            std::swprintf(name, 64, L"Netscape Flash Player %d", header.version);
            playerNameWithVersion_ = name;
        }
    }
    Host_NPN_ReleaseVariantValue(&callResult);
}

void OSXFlashMoviePlayer::t_Close()
{
    // Open streams end before their instance goes, and nothing reaches it afterwards.
    networkManager.releaseAll();
    OSXFlashThreader::Thread()->RemoveIdleClient(this);
    // Given back while the instance it came from still exists; a null object is ignored.
    Host_NPN_ReleaseObject(scriptableObject);
    scriptableObject = nullptr;
    // After a t_Init that failed before newp there is no instance to destroy, but the rest of the
    // clean-up still applies.
    if (instanceCreated)
        plugin->GetPluginFuncs().destroy(&instance, &savedData);
    instanceCreated = false;
    instance.pdata = nullptr;
    // destroy may have left a block here. Its buffer is freed first, because the pointer to it is
    // inside the block.
    if (savedData)
    {
        Host_NPN_MemFree(savedData->buf);
        Host_NPN_MemFree(savedData);
        savedData = nullptr;
    }
    releaseParams();
    movieURL.clear();
    started = false;
}

bool OSXFlashMoviePlayer::t_Start()
{
    if (!t_Init())
    {
        // t_Init can fail with the instance already created, so what it opened is closed here.
        t_Close();
        return false;
    }
    if (hasDuration)
    {
        // With hasDuration set, the movie runs at the monitor's rate over the divider: 60 with a
        // divider of 2 gives 30. A result of 0 keeps the rate from t_Init.
        const int rate = static_cast<int>(VisualSourceService::Instance()->GetMonitorFrameRate()) /
                         FlashMoviePlayer::GetFrameRateDivider();
        if (rate > 0)
            frameRate = rate;
    }
    started = true;
    return true;
}

void OSXFlashMoviePlayer::t_Stop()
{
    if (scriptableObject)
    {
        // Has to come before t_Close, which lets go of the scriptable object that this call needs.
        invoke("StopPlay", 0);
        Host_NPN_ReleaseVariantValue(&callResult);
    }
    t_Close();
}

void OSXFlashMoviePlayer::t_GrabFrame(double t)
{
    FlashFrame* frame = currentFrame;
    if (!frame || !instanceCreated)
        return;
    // Sent before the seek and the drawing, so that the picture made below can already follow the
    // values for this time.
    variables.Update(t);
    std::unique_lock<std::mutex> lock(frameMutex);
    int target = 0;
    if (!hasDuration)
    {
        // At 25 frames a second, 2.5 s gives frame 62; a movie of 50 frames stops at 49. With
        // hasDuration set, the target stays 0.
        target = static_cast<int>(frameRate * t);
        if (target < 0)
            target = 0;
        if (target >= totalFrames)
            target = totalFrames - 1;
    }
    try
    {
        callResult.type = NPVariantType_Null;
        arguments[0].type = NPVariantType_Int32;
        arguments[0].value.intValue = target;
        if (!invoke("GotoFrame", 1))
            return; // nothing drawn: the frame keeps its picture, the source is not updated
        Host_NPN_ReleaseVariantValue(&callResult);
        const double d = GetFrameDuration();
        // Rounds the time to whole frame durations, an exact half going down. With d = 0.04, t =
        // 0.06 gives 1.5 + 0.499, floored to 1, so 0.04; t = 0.07 gives 2.249, floored to 2, so
        // 0.08.
        framePosition = d > 0 ? static_cast<int>(std::floor(t / d + 0.499)) * d : 0.0;
        // The copy has the frame's own pixel address, so the plug-in draws straight into the
        // frame. It is a member because window and event still point at it after this method
        // returns.
        drawingContext = frame->context;
        window.window = &drawingContext;
        window.x = 0;
        window.y = 0;
        window.width = static_cast<uint32_t>(width);
        window.height = static_cast<uint32_t>(height);
        // NPRect is ordered top, left, bottom, right, so height comes before width: 0, 0, 1080,
        // 1920 for a 1920 by 1080 movie.
        window.clipRect = NPRect{0, 0, static_cast<uint16_t>(height), static_cast<uint16_t>(width)};
        window.type = NPWindowTypeDrawable;
        const NPPluginFuncs& funcs = plugin->GetPluginFuncs();
        funcs.setwindow(&instance, &window);
        // The null event comes first and gives the plug-in time to run; the update event after it
        // asks for the drawing.
        event = NPOffscreenEvent{
            NPOffscreenNullEvent, reinterpret_cast<uintptr_t>(&drawingContext), tickCount(), 0, 0, 0};
        funcs.event(&instance, &event);
        event = NPOffscreenEvent{
            NPOffscreenUpdateEvent, reinterpret_cast<uintptr_t>(&drawingContext), tickCount(), 0, 0, 0};
        funcs.event(&instance, &event);
    }
    catch (...)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Exception trapped in FlashMovie SetPosition");
        Breakpad::Dump();
    }
    // Done after the drawing, which writes the pixels, and still under the lock, so that whoever
    // takes frameMutex next finds the alpha already replaced.
    if (lumaAlpha && frame->context.pixels)
        ApplyLumaAlpha(frame->context.pixels, frame->context.width, frame->context.height,
                       frame->context.rowBytes);
    lock.unlock();
    setUpdated(true);
    // What arrived for the movie's streams goes in between frames.
    networkManager.deliver();
}

void OSXFlashMoviePlayer::t_OnIdle()
{
    // Lets stream data reach the movie also while no frame is being grabbed.
    networkManager.deliver();
}

// Tries the movie's own zelGetVariable through an XML request, then the plug-in's GetVariable. An
// answer of another form than a string element also leads to the second way. value is written only
// on success.
bool OSXFlashMoviePlayer::getVariable(const char* name, std::string& value)
{
    if (!scriptableObject)
        return false;
    if (Host_NPN_HasMethod(&instance, scriptableObject, Host_NPN_GetStringIdentifier("zelGetVariable")))
    {
        const std::string request = "<invoke name=\"zelGetVariable\" returntype=\"xml\"><arguments><string>" +
                                    xmlEscape(name) + "</string></arguments></invoke>";
        setString(arguments[0], request);
        std::string answer;
        if (invoke("CallFunction", 1) && stringResult(callResult, answer))
        {
            Host_NPN_ReleaseVariantValue(&callResult);
            // The opening tag has 8 characters, so the text starts at 8 and is end - 8 long: with
            // end at 15, 7 characters are taken and then unescaped.
            const size_t end = answer.find("</string");
            if (answer.compare(0, 8, "<string>") == 0 && end != std::string::npos)
            {
                value = xmlUnescape(answer.substr(8, end - 8));
                return true;
            }
        }
        else
            Host_NPN_ReleaseVariantValue(&callResult);
    }
    if (Host_NPN_HasMethod(&instance, scriptableObject, Host_NPN_GetStringIdentifier("GetVariable")))
    {
        const std::string text(name);
        setString(arguments[0], text);
        std::string answer;
        const bool ok = invoke("GetVariable", 1) && stringResult(callResult, answer);
        Host_NPN_ReleaseVariantValue(&callResult);
        if (ok)
        {
            value = answer;
            return true;
        }
    }
    return false;
}

bool OSXFlashMoviePlayer::t_HasVariable(const wchar_t* name)
{
    std::string value;
    // Presence is found by reading the value, so a variable that is there but empty counts as
    // present.
    return getVariable(toUTF8(name ? name : L"").c_str(), value);
}

bool OSXFlashMoviePlayer::t_GetVariableValue(const wchar_t* name, std::wstring& value)
{
    std::string text;
    if (!getVariable(toUTF8(name ? name : L"").c_str(), text))
        return false;
    value = StringService::Convert(text);
    return true;
}

bool OSXFlashMoviePlayer::t_SetVariableValue(const wchar_t* name, const wchar_t* value)
{
    if (!scriptableObject)
        return false;
    const std::string nameText = toUTF8(name ? name : L"");
    const std::string valueText = toUTF8(value ? value : L"");
    // Where the movie offers zelSetVariable, this is the only way tried. The result tells that the
    // call went through, not what the movie answered.
    if (Host_NPN_HasMethod(&instance, scriptableObject, Host_NPN_GetStringIdentifier("zelSetVariable")))
    {
        const std::string request = "<invoke name=\"zelSetVariable\" returntype=\"xml\"><arguments><string>" +
                                    xmlEscape(nameText) + "</string><string>" + xmlEscape(valueText) +
                                    "</string></arguments></invoke>";
        setString(arguments[0], request);
        const bool ok = invoke("CallFunction", 1);
        Host_NPN_ReleaseVariantValue(&callResult);
        return ok;
    }
    setString(arguments[0], nameText);
    setString(arguments[1], valueText);
    const bool ok = invoke("SetVariable", 2);
    Host_NPN_ReleaseVariantValue(&callResult);
    return ok;
}

bool OSXFlashMoviePlayer::t_SetFlashVars(const wchar_t*)
{
    return false;
}

VisualSourceFrame* OSXFlashMoviePlayer::AllocateFrame()
{
    auto frame = std::make_unique<FlashFrame>();
    // At least 1 by 1, so that a player without a size still gets a buffer.
    const int w = width > 0 ? width : 1;
    const int h = height > 0 ? height : 1;
    frame->context.width = w;
    frame->context.height = h;
    frame->context.rowBytes = w * 4;
    // Zeroed, so a frame that was never drawn is black and fully transparent. A row 1920 wide
    // takes 7680 bytes, with no padding.
    frame->context.pixels = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(w) * h, 4));
    if (!frame->context.pixels)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"Error in flash player: could not allocate bitmap context");
        return nullptr;
    }
    ZelBitmap* bitmap = ZelBitmap::CreateBitmap();
    if (!bitmap)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Error in flash player: could not allocate bitmap");
        return nullptr;
    }
    // The bitmap gets the address of the pixels the plug-in draws into, so a drawn frame needs no
    // copying. On the failures above, the unique_ptr deletes the frame and its destructor frees
    // what was allocated.
    bitmap->SetContent(w, h, frame->context.pixels, ZBT_ARGB, frame->context.rowBytes, false);
    frame->bitmap_ = bitmap;
    return frame.release();
}

void OSXFlashMoviePlayer::ReleaseFrame(VisualSourceFrame* frame)
{
    if (!frame)
        return;
    ForgetFrame(frame);
    // t_GrabFrame returns at once on a null frame, so a later grab cannot draw into the deleted
    // one.
    if (currentFrame == frame)
        currentFrame = nullptr;
    delete frame;
}

ZelBitmap* OSXFlashMoviePlayer::GetSnapshot(float position)
{
    if (HasCachedSnapshot(position))
        return GetCachedSnapshotBitmap();
    // A playing source is not closed under its player: its snapshot is taken at the size it plays at.
    if (GetStartCount() > 0)
        return MoviePlayer::GetSnapshot(position);
    Close();
    // Zero sizes make onInit measure the movie again, now with the snapshot sizer because
    // snapshotMode is set. The same steps run after the snapshot with the mode off, which brings
    // back the playing size.
    width = height = 0;
    snapshotMode = true;
    Init();
    ZelBitmap* snapshot = MoviePlayer::GetSnapshot(position);
    Close();
    snapshotMode = false;
    width = height = 0;
    Init();
    return snapshot;
}
} // namespace MozillaHost

void Mac_OSXFlashMoviePlayer_DoIdle() {}
