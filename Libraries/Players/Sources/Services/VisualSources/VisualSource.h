#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Path.h"
#include "Services/VisualSources/BitmapUpload.h"
#include "Services/VisualSources/VisualSourceType.h"

class VisualSourceFrame;
class VisualSourceThreader;
class ZelBitmap;
class MoviePlayer;
class wxImage;
struct RenderTargetProperties;
namespace GPU
{
class Renderer;
class BitmapTexture2D;
class Texture2D;
} // namespace GPU

// Anything a layer can show: a still, a movie, a live input, a Flash movie, a generator.
// A handler creates it; it is initialised once, started and stopped with a count, triggered at
// times in seconds and read as a bitmap or a texture between Lock and Unlock.
//
// Threads: Init, Close, Start and Stop come from one controlling thread at a time (the managed
// service serialises them under its lock); Trigger and the texture reads from the engine thread.
// A thread-safe source runs onStart, onStop, onTrigger, onFrameRequest and onTriggerAudio on its
// own worker thread, which exists exactly while it is started.
class VisualSource
{
public:
    VisualSource();
    virtual ~VisualSource();
    VisualSource(const VisualSource&) = delete;
    VisualSource& operator=(const VisualSource&) = delete;

    bool Init();
    void Close();
    // With synchronous set, returns once the start has run (on the worker for a thread-safe
    // source) and reports its result.
    bool Start(bool synchronous);
    void Stop();
    void Touch();
    void Trigger(double& time, const RenderTargetProperties* properties);
    void TriggerAudio(double& time);
    // Asks for the picture at `position` (seconds) in `frame`, one that this source allocated.
    // Returns at once for a thread-safe source (its worker fills the frame; WaitForFrame waits).
    void RequestFrame(VisualSourceFrame& frame, double position);
    void Lock() { onLock(); }
    void Unlock() { onUnlock(); }
    void setUpdated(bool updated) { updated_ = updated; }
    bool IsWaitingForFrame() const;
    void WaitForFrame();
    double GetLastResolutionTime() const;
    std::wstring GetTestInfo(const Path& base);

    int GetStartCount() const { return startCount_; }
    bool IsInitialised() const { return initialised_ != 0; }
    double GetTouchTime() const { return touchTime_; }
    double GetStartTime() const { return startTime_; }
    double GetLastTriggerTime() const { return lastTriggerTime_; }
    const Path& GetPath() const { return path_; }
    void SetPath(const Path& path) { path_ = path; }
    const unsigned char* GetContentDigest() const { return digest_; }
    void SetContentDigest(const unsigned char digest[16]);
    bool HasWorker() const { return worker_ != nullptr; }
    // Why the last Init refused to open the source; empty when it did not refuse.
    const std::wstring& GetRefusal() const { return refusal_; }

    virtual void SetPause(bool) {}
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual bool HasAlphaChannel() { return false; }
    // Whether every picture is opaque, an alpha channel or not (a source whose alpha bytes all
    // hold 255 says so): a layer showing such pictures covers what lies below it.
    virtual bool HasOpaquePictures() { return !HasAlphaChannel(); }
    virtual bool CanUnload() = 0;
    virtual bool HasAudio() { return false; }
    virtual VisualSourceFrame* AllocateFrame() { return nullptr; }
    virtual void ReleaseFrame(VisualSourceFrame*) {}
    virtual ZelBitmap* GetBitmap() = 0;
    virtual GPU::Texture2D* GetTexture(GPU::Renderer& renderer);
    virtual void DestroyTexture();
    virtual VisualSourceType GetType() = 0;
    virtual bool IsThreadSafe() { return false; }
    virtual ZelBitmap* GetSnapshot(float position) = 0;
    virtual bool CanDeInterlace();
    virtual void SetDeInterlace(bool deInterlace) { deInterlace_ = deInterlace; }
    virtual bool GetDeInterlace() { return deInterlace_; }
    virtual const wchar_t* GetInfo() { return L"NO INFORMATION"; }
    virtual const wchar_t* GetPlayerName() { return L"NOT A FILE"; }
    virtual std::wstring GetTestInfoDetails() { return std::wstring(); }
    virtual int GetParameterCount() { return 0; }
    virtual void SetParameter(unsigned, float) {}
    virtual bool SetText(const wchar_t*) { return false; }
    virtual bool HasEditableText() { return false; }
    virtual bool Updated() { return updated(); }
    virtual void SetVolume(float) {}
    virtual void SetPan(float) {}
    virtual double GetAudioDrift() { return 0.0; }
    virtual void RememberAudioDriftForStatistics(double) {}
    virtual void DisplayStatistics(bool) {}
    virtual int GetStatistics(char*, int) { return 0; }
    virtual bool GetCachedSnapshot(wxImage& image);
    virtual bool WriteThumbnailFile() const { return false; }
    virtual bool UseAppleTextureUpload() const { return true; }
    virtual void ForceUsingBitmapAndNotTexture() {}
    virtual bool ProvidesTextures() const { return false; }
    virtual bool forceRGBA() { return forceRGBA_; }
    virtual void ActivateImageSizer(bool) {}
    // The source as a time-based player (movies and Flash movies), else null.
    virtual MoviePlayer* GetMoviePlayer() { return nullptr; }

protected:
    friend class VisualSourceThreader;

    virtual void onTrigger(double& time, const RenderTargetProperties* properties) = 0;
    virtual void onTriggerAudio(double&) {}
    virtual void onFrameRequest(VisualSourceFrame&, double) {}
    virtual bool onInit() = 0;
    virtual void onClose() = 0;
    virtual bool onStart() = 0;
    virtual void onStop() = 0;
    virtual void onLock() {}
    virtual void onUnlock() {}
    // On the worker, between messages while its mailbox is empty (never before the start has run
    // or after the stop): a short piece of work ahead of the next request, such as decoding the
    // next picture. True to be called again while no message comes, false to sleep until one does.
    // A message posted meanwhile waits only for the piece in hand.
    virtual bool onIdle() { return false; }
    // Around every synchronous post to the worker, on the caller's thread: a source releases here
    // what the caller holds and the worker needs (a GL context made current on the caller).
    virtual void onBeforeSynchronousCrossThreadCall() {}
    virtual void onAfterSynchronousCrossThreadCall() {}
    virtual bool updated() { return updated_; }
    // For onInit: records why the source cannot be opened and returns false.
    bool Refuse(const std::wstring& reason);

private:
    void DropTexture();
    // The texture handed out is replaced: it is kept until the engine's next frame.
    void retireTexture();

    int32_t startCount_ = 0;
    unsigned char digest_[16] = {};
    double lastTriggerTime_ = 0.0;
    Path path_;
    int32_t initialised_ = 0;
    double touchTime_ = 0.0;
    double startTime_ = 0.0;
    bool deInterlace_ = false;
    // Written by Trigger on the caller's thread and by the player on its worker.
    std::atomic<bool> updated_{false};
    bool forceRGBA_ = true;
    std::wstring refusal_;
    ZelBitmap* lastBitmap_ = nullptr; // not owned; engine thread
    BitmapUpload texture_;            // engine thread
    // Replaced textures and the frame they were replaced in; engine thread.
    std::vector<std::unique_ptr<BitmapUpload>> retired_;
    std::uint64_t retiredFrame_ = 0;
    VisualSourceThreader* worker_ = nullptr; // owned; exists while a thread-safe source is started
};
