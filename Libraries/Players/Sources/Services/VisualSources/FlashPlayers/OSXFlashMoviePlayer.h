#pragma once

#include <mutex>
#include <string>

#include "Services/VisualSources/FlashPlayers/FlashFileHeader.h"
#include "Services/VisualSources/FlashPlayers/FlashMoviePlayer.h"
#include "Services/VisualSources/FlashPlayers/FlashPlayerNetworkManager.h"
#include "Services/VisualSources/FlashPlayers/FlashThreadClient.h"
#include "Services/VisualSources/FlashPlayers/PluginInterface.h"
#include "Services/VisualSources/VisualSourceFrame.h"

class OSXFlashThreadMessenger;

namespace MozillaHost
{
class FlashPlugin;
class OSXMovieThreaderMessage;

// A frame the plug-in draws into: an offscreen bitmap of 32-bit pixels (bytes blue, green, red,
// alpha, premultiplied), first row at the top, which the frame's bitmap borrows.
class FlashFrame : public VisualSourceFrame
{
public:
    ~FlashFrame() override;
    NP_BitmapContext context{}; // pixels owned here
};

// A Flash movie played by the movie plug-in (a module of the plug-in interface, PluginInterface.h):
// one plug-in instance per started source, fed the movie file as one stream, driven frame by frame
// through the movie's scripting methods ("GotoFrame", "TotalFrames", "StopPlay", "FlashVersion",
// "GetVariable", "SetVariable", "CallFunction"), drawing into the frame's offscreen bitmap on an
// update event. Every call into the plug-in runs on the Flash thread (OSXFlashThreadMessenger); the
// source's own operations post a request there and wait. Init opens a trial instance that learns
// the size, frame count, rate and variables; a file that is no SWF movie, or one for which no
// plug-in is installed, is refused there with a log line. Network requests of the movie are served
// only when the "FLASHALLOWNETWORK" setting is true.
//
// Threads: Init and Close on the caller; start, stop and frames on the source's worker; the t_
// operations on the Flash thread. frameMutex is held by the Flash thread while it draws and by the
// render side between Lock and Unlock; the render side never posts while it holds it.
class OSXFlashMoviePlayer : public FlashMoviePlayer, public FlashThreadClient, public FlashInstanceOwner
{
public:
    explicit OSXFlashMoviePlayer(const wchar_t* path);
    ~OSXFlashMoviePlayer() override;

    int GetWidth() override { return width; }
    int GetHeight() override { return height; }
    bool HasAlphaChannel() override { return lumaAlpha; }
    VisualSourceFrame* AllocateFrame() override;
    void ReleaseFrame(VisualSourceFrame* frame) override;
    ZelBitmap* GetBitmap() override { return nullptr; }
    VisualSourceType GetType() override { return VST_Flash; }
    bool IsThreadSafe() override { return true; }
    ZelBitmap* GetSnapshot(float position) override;
    const wchar_t* GetInfo() override { return info.c_str(); }
    const wchar_t* GetPlayerName() override;
    double GetFrameDuration() override { return frameRate > 0 ? 1.0 / frameRate : 0.0; }
    double GetFramePosition() override { return framePosition; }

    bool HasVariable(const wchar_t* name) override;
    bool GetVariableValue(const wchar_t* name, std::wstring& value) override;
    bool SetVariableValue(const wchar_t* name, const wchar_t* value) override;
    bool SetFlashVars(const wchar_t* vars) override;

    void DoIdle() {}
    int setPortToFlash() { return 0; }

    int GetTotalFrames() const { return totalFrames; }
    int GetFrameRate() const { return frameRate; }
    const FlashFileHeader& GetHeader() const { return header; }

    // What the Flash thread runs.
    bool t_Init() override;
    void t_Close() override;
    bool t_Start() override;
    void t_Stop() override;
    void t_GrabFrame(double time) override;
    bool t_HasVariable(const wchar_t* name) override;
    bool t_GetVariableValue(const wchar_t* name, std::wstring& value) override;
    bool t_SetVariableValue(const wchar_t* name, const wchar_t* value) override;
    bool t_SetFlashVars(const wchar_t* vars) override;
    void t_OnIdle() override;

    // The streams' view of this movie.
    const char* GetMovieURL() const override { return movieURL.empty() ? nullptr : movieURL.c_str(); }
    const std::string& GetMovieFolder() const override { return movieFolder; }
    FlashPlayerNetworkManager& GetNetworkManager() override { return networkManager; }

    // The player name shared by every Flash source ("Netscape Flash Player", completed with the
    // plug-in's version by the first instance).
    static const std::wstring& GetPlayerNameWithVersion() { return playerNameWithVersion_; }
    static void ResetPlayerNameForTests() { playerNameWithVersion_ = L"Netscape Flash Player"; }

protected:
    bool onInit() override;
    void onClose() override;
    bool onStart() override;
    void onStop() override;
    void onLock() override { frameMutex.lock(); }
    void onUnlock() override { frameMutex.unlock(); }
    void grabFrame(VisualSourceFrame* frame, double time) override;

private:
    // Why the last t_Init failed, for the refusal of Init.
    enum InitFailure
    {
        IF_None,
        IF_Header,
        IF_NoPlugin,
        IF_Other
    };

    void post(OSXMovieThreaderMessage& message);
    int addPluginParam(const char* name, const char* value);
    void releaseParams();
    bool invoke(const char* method, uint32_t argCount);
    bool getVariable(const char* name, std::string& value);
    void findPlayerName();
    bool loadMovieStream();

    FlashPlugin* plugin;
    uint32_t argCount = 0;
    int32_t argCapacity = 0;
    char** argNames = nullptr;
    char** argValues = nullptr;
    NPP_t instance{};
    bool instanceCreated = false;
    NPObject* scriptableObject = nullptr;
    NPSavedData* savedData = nullptr;
    NPWindow window{};
    double framePosition = 0.0;
    std::string movieURL;    // "file://" and the movie's path, UTF-8, percent-encoded
    std::string movieFolder; // UTF-8
    FlashPlayerNetworkManager networkManager;
    NPOffscreenEvent event{};
    NP_BitmapContext drawingContext{};
    FlashFileHeader header;
    int width = 0;
    int height = 0;
    int depth = 0;
    int totalFrames = 0;
    bool lumaAlpha = false;
    NPVariant arguments[10] = {};
    NPVariant callResult{};
    std::wstring info;
    std::mutex frameMutex;
    bool started = false;
    int frameRate = 0;
    InitFailure initFailure = IF_None;
    FlashFrame* currentFrame = nullptr; // set by the worker before it posts a grab

    // Written on the Flash thread only, once per process.
    static std::wstring playerNameWithVersion_;
};
} // namespace MozillaHost

// The idle hook of the Flash players (main thread); nothing to do.
void Mac_OSXFlashMoviePlayer_DoIdle();
