#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "Framework/Observer.h"
#include "Services/VisualSources/MoviePlayers/AVMovieReader.h"
#include "Services/VisualSources/MoviePlayers/MoviePlayer.h"
#include "Services/VisualSources/VisualHandler.h"
#include "Services/VisualSources/VisualSourceFrame.h"

class VisualSourceService;
namespace GPU
{
class Renderer;
class Texture2D;
class Texture2DOGL;
class WorkerTextures;
} // namespace GPU

// A frame of the "AV  " players: its bitmap borrows the reader's pixels of the frame it holds
// (no copy) until the hold is returned; a texture frame has no bitmap and names one of the
// player's two textures (texture_ is its GL name, engineTexture the engine's texture of it).
class OSXAVFrame : public VisualSourceFrame
{
public:
    ~OSXAVFrame() override;
    GPU::Texture2D* GetEngineTexture() const override { return engineTexture; }

    GPU::Texture2D* engineTexture = nullptr; // not owned: the player's
    bool bitmapHeld = false;
    ZEL_AVF_Bitmap bitmapRecord;
    bool textureHeld = false;
    ZEL_AVF_Texture textureRecord;
};

// QuickTime and MPEG-family movies through the second movie reader (AVMovieReader.h): every codec
// FFmpeg decodes (ProRes, HEVC, MPEG-2, DNxHD, VP9, AV1, HAP, DXV, ...). Frames are handed out as
// BGRA bitmaps that borrow the reader's pixels, or, once the renderer and a context sharing its
// objects were handed over (OnRendererInit) and unless textures were switched off, as textures:
// the reader uploads each new picture into one of the player's two textures in turn (the first
// into B, the next into A, ...), so that the renderer draws the previous one while the next is
// filled.
//
// Threads: onInit and onClose on the caller's thread; start, stop and grabs on the source's
// worker (IsThreadSafe); the engine reads a frame between Lock and Unlock. The reader is used by
// one thread at a time: the worker, or a snapshot while the player is stopped.
class OSXAVMoviePlayer : public MoviePlayer, public Observer
{
public:
    explicit OSXAVMoviePlayer(const wchar_t* path);
    ~OSXAVMoviePlayer() override;

    int GetWidth() override { return width_; }
    int GetHeight() override { return height_; }
    bool HasAlphaChannel() override { return alphaChannel_; }
    VisualSourceFrame* AllocateFrame() override;
    void ReleaseFrame(VisualSourceFrame* frame) override;
    ZelBitmap* GetBitmap() override { return nullptr; }
    bool IsThreadSafe() override { return true; }
    const wchar_t* GetPlayerName() override { return L"AV Fondation Player"; }
    bool UseAppleTextureUpload() const override { return false; }
    void ForceUsingBitmapAndNotTexture() override { provideTextures_ = false; }
    // Snapshots are bitmaps, whatever the frames of playing are.
    ZelBitmap* GetSnapshot(float position) override;
    // Frames are textures only once a renderer is known; until then they are bitmaps, and the
    // engine must upload them.
    bool ProvidesTextures() const override;
    double GetFrameDuration() override { return frameDurationSeconds_; }
    double GetFramePosition() override { return presentedTime_; }
    void EndRequestFrame(VisualSourceFrame& frame) override;

    void ObserverUpdate(Observable& observable, ObservableData* data) override;

    // The reader, for the tests and the probe tool.
    ZEL_AV_Player* GetReader() const { return avFile_; }

    // The renderer's hand-over (from the thread that starts and stops the renderer): the renderer
    // the textures are made for, the context the worker fills them in; OnRendererClose forgets
    // both and drops the textures.
    void OnRendererInit(GPU::Renderer& renderer);
    void OnRendererInit(GPU::WorkerTextures& sharedContext);
    void OnRendererClose();
    // Texture frames delivered since construction.
    int GetTexturesDelivered() const { return texturesDelivered_; }

protected:
    bool onInit() override;
    void onClose() override;
    bool onStart() override;
    void onStop() override;
    void onLock() override { lockMutex_.lock(); }
    void onUnlock() override { lockMutex_.unlock(); }
    void grabFrame(VisualSourceFrame* frame, double time) override;

    virtual bool t_Init();
    virtual bool t_Start();
    virtual void t_Stop();
    virtual void t_Close();
    virtual void t_GrabFrame(VisualSourceFrame* frame, double time);
    virtual void onFramePresented() {}

    ZEL_AV_Player* avFile_ = nullptr;
    ZEL_AV_AudioSetUp audioSetUp_;

private:
    struct EngineTexture
    {
        unsigned int glName = 0;
        std::unique_ptr<GPU::Texture2DOGL> engineTexture;
    };

    void t_GrabFrame_BitMap(OSXAVFrame& frame, double time);
    void t_GrabFrame_Texture(OSXAVFrame& frame, double time);
    bool genTexture(EngineTexture& texture);
    // Deletes both textures (under rendererMutex_).
    void deleteTextures();
    void returnHolds(OSXAVFrame& frame);

    int width_ = 0;
    int height_ = 0;
    bool alphaChannel_ = false;
    double frameDurationSeconds_ = 0.0;
    double presentedTime_ = 0.0;
    std::atomic<bool> provideTextures_{true};
    bool observing_ = false;
    OSXAVFrame* lastFilled_ = nullptr; // the frame that holds the picture last handed out
    std::mutex lockMutex_;
    // Guards the hand-over's pointers and the textures; taken by the texture grab.
    mutable std::mutex rendererMutex_;
    GPU::Renderer* renderer_ = nullptr;
    GPU::WorkerTextures* sharedContext_ = nullptr;
    EngineTexture textures_[2]; // A, then B
    int lastTexture_ = -1;      // the texture of the picture last delivered
    int texturesDelivered_ = 0; // even: the next goes into B, odd: into A
    VisualSourceService* service_;
};

// The "AV  " handler: QuickTime (.mov, .mp4) and MPEG-family files, before or after the FFmpeg
// handler as the "QTFIRST" setting says.
class OSXAVMovieLoader : public VisualHandler
{
public:
    VisualSource* CreateSource(const Path& path) const override;
    bool HandleType(ZelFileType type) const override;
    int32_t GetFourCC() const override;
    const wchar_t* GetName() const override { return L"QT Movie Loader"; }

    // The maker the handler registry takes (SourceHandlerFactory::SetMovieLoaderMaker).
    static VisualHandler* Make(bool, bool);
    // Hands the maker to the registry; call before VisualSourceService::Boot.
    static void Register();
};
