/*
 * Plays a movie by giving each requested frame either a bitmap over the reader's pixels or one of
 * two GL textures, whichever ProvidesTextures allows at that moment. onInit opens the reader
 * through t_Init before it registers for the renderer hand-over; start, grab, stop and close also
 * go through t_ virtuals, which the sound player extends. A picture taken from the reader is a
 * hold recorded in the frame, and returnHolds gives it back through avFile_. rendererMutex_ guards
 * the renderer, the context and the textures, so a renderer closing on another thread waits for a
 * texture grab to end.
 */
#include "Services/VisualSources/MoviePlayers/OSXAVMoviePlayer.h"

#include <cmath>
#include <new>
#include <string>

#include "Framework/FourCC.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Framework/ZelBitmap.h"
#include "GPUService/Texture2DOGL.h"
#include "GPUService/WorkerTextures.h"
#include "Services/AudioService.h"
#include "Services/VisualSources/MoviePlayers/OSXAVMoviePlayerWithAudio.h"
#include "Services/VisualSources/QuartzComposer/QuartzComposerService.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "System/StringService.h"
#include "SystemAdapters/OSX/SourceHandlerFactory.h"

// Only the bitmap belongs to the frame; engineTexture points at a texture the player owns and is
// left alone.
OSXAVFrame::~OSXAVFrame()
{
    delete bitmap_;
    bitmap_ = nullptr;
}

OSXAVMoviePlayer::OSXAVMoviePlayer(const wchar_t* path)
    : MoviePlayer(path), service_(VisualSourceService::Instance())
{
}

namespace
{
// The reader's texture uploads, through the context the renderer handed over.
class SharedContextUpload : public AV_TextureContext
{
public:
    explicit SharedContextUpload(GPU::WorkerTextures& context) : context_(context) {}
    bool Upload(uint32_t texture, const unsigned char* pixels, int width, int height, int rowBytes,
                Zel_AV_Format format) override
    {
        uploaded = format == AV_FORMAT_BGRA && context_.Upload(texture, pixels, width, height, rowBytes);
        return uploaded;
    }
    // Read after AV_MoveToTime to tell a filled texture from a refused format or a failed upload.
    bool uploaded = false;

private:
    GPU::WorkerTextures& context_;
};
} // namespace

OSXAVMoviePlayer::~OSXAVMoviePlayer()
{
    // A source deleted without closing is not left in the library's list.
    if (QuartzComposerService::Exists())
        QuartzComposerService::Instance()->RemovePlayer(*this);
    {
        std::lock_guard<std::mutex> lock(rendererMutex_);
        deleteTextures();
    }
    // Still set when the source is deleted without a stop; the service would otherwise go on
    // notifying a destroyed object.
    if (observing_)
        service_->RemoveObserver(*this);
    // A source whose initialisation failed is deleted without Close.
    DeleteAVFile(avFile_);
}

bool OSXAVMoviePlayer::onInit()
{
    MoviePlayer::onInit();
    if (!t_Init())
        return false;
    // The library hands over the renderer and a context sharing its objects, now when the
    // renderer is up, else when it starts: frames are textures from then on.
    QuartzComposerService::Instance()->AddPlayer(this);
    return true;
}

bool OSXAVMoviePlayer::t_Init()
{
    // An open reader is kept, so a repeated call changes nothing. t_Close and the failure path
    // below reset avFile_, which lets a later call open the file again.
    if (avFile_)
        return true;
    std::string path;
    if (!StringService::Native_to_MultiByte(fileName_, path) || path.size() >= 2048)
    {
        Refuse(L"the path cannot be converted to UTF-8");
        return false;
    }
    // The sound player fills audioSetUp_ before it calls this; the plain player passes it as
    // constructed.
    avFile_ = OpenAVFile(path.c_str(), AV_FORMAT_BGRA, audioSetUp_);
    if (!avFile_)
    {
        Refuse(L"the movie reader cannot open the file");
        return false;
    }
    AV_GetMediaSize(avFile_, width_, height_);
    if (width_ <= 0 || height_ <= 0)
    {
        // Nothing to show: the FFmpeg handler (an audio file, a picture-less movie) takes it.
        Refuse(L"the movie has no video track");
        DeleteAVFile(avFile_);
        avFile_ = nullptr;
        return false;
    }
    SetDuration(AV_GetMediaDuation(avFile_));
    const double rate = AF_GetFrameRate(avFile_);
    // A rate of 25 gives 0.04 seconds; 0 stands for an unknown rate and avoids the division by
    // zero.
    frameDurationSeconds_ = rate > 0.0 ? 1.0 / rate : 0.0;
    alphaChannel_ = AV_SupportAlpha(avFile_);
    char format[256] = {};
    AV_GetFormatString(avFile_, format, sizeof(format));
    SetInfo(StringService::Convert(std::string(format)));
    return true;
}

void OSXAVMoviePlayer::onClose()
{
    // Taken off the library's list while the reader is still open; t_Close deletes it next.
    if (QuartzComposerService::Exists())
        QuartzComposerService::Instance()->RemovePlayer(*this);
    t_Close();
    MoviePlayer::onClose();
}

void OSXAVMoviePlayer::t_Close()
{
    DeleteAVFile(avFile_);
    avFile_ = nullptr;
}

bool OSXAVMoviePlayer::onStart()
{
    MoviePlayer::onStart();
    return t_Start();
}

bool OSXAVMoviePlayer::t_Start()
{
    presentedTime_ = 0.0;
    if (!observing_)
    {
        // The clock may have no room for another observer. The movie still starts, only without
        // the calls to onFramePresented.
        try
        {
            service_->AddObserver(*this);
            observing_ = true;
        }
        catch (const std::bad_alloc&)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__,
                           L"AV player: too many players observe the frame clock, file %ls",
                           fileName_.c_str());
        }
    }
    return true;
}

void OSXAVMoviePlayer::onStop()
{
    t_Stop();
    MoviePlayer::onStop();
}

void OSXAVMoviePlayer::t_Stop()
{
    if (observing_)
    {
        service_->RemoveObserver(*this);
        observing_ = false;
    }
    // The purge empties the slots the frames borrow from: they hold nothing any more.
    if (lastFilled_)
        lastFilled_->bitmapHeld = false;
    // ReleaseFrame and t_Stop both clear this pointer, since the frame it names can be deleted at
    // any time after the stop.
    lastFilled_ = nullptr;
    AV_Purge(avFile_);
    // Made again at the next texture grab.
    std::lock_guard<std::mutex> lock(rendererMutex_);
    deleteTextures();
}

ZelBitmap* OSXAVMoviePlayer::GetSnapshot(float position)
{
    // While the flag is false ProvidesTextures returns false, so a frame allocated during the base
    // call gets a bitmap and a grab fills that bitmap. The previous setting is put back
    // afterwards.
    const bool textures = provideTextures_.exchange(false);
    ZelBitmap* snapshot = MoviePlayer::GetSnapshot(position);
    provideTextures_ = textures;
    return snapshot;
}

bool OSXAVMoviePlayer::ProvidesTextures() const
{
    // The mutex is not recursive, so this must not be called with rendererMutex_ held; t_GrabFrame
    // asks before the texture grab takes the lock.
    std::lock_guard<std::mutex> lock(rendererMutex_);
    return provideTextures_ && renderer_ && sharedContext_;
}

void OSXAVMoviePlayer::OnRendererInit(GPU::Renderer& renderer)
{
    std::lock_guard<std::mutex> lock(rendererMutex_);
    renderer_ = &renderer;
}

void OSXAVMoviePlayer::OnRendererInit(GPU::WorkerTextures& sharedContext)
{
    std::lock_guard<std::mutex> lock(rendererMutex_);
    sharedContext_ = &sharedContext;
}

void OSXAVMoviePlayer::OnRendererClose()
{
    std::lock_guard<std::mutex> lock(rendererMutex_);
    // Has to come before the pointers are cleared: deleteTextures needs sharedContext_ to delete
    // the GL names.
    deleteTextures();
    renderer_ = nullptr;
    sharedContext_ = nullptr;
}

void OSXAVMoviePlayer::deleteTextures()
{
    for (EngineTexture& texture : textures_)
    {
        texture.engineTexture.reset();
        if (texture.glName && sharedContext_)
            sharedContext_->DeleteTexture(texture.glName);
        texture.glName = 0;
    }
    // No picture can be repeated from a deleted texture, so -1 makes the next grab wait for a new
    // one. texturesDelivered_ is kept, and the alternation simply goes on.
    lastTexture_ = -1;
}

bool OSXAVMoviePlayer::genTexture(EngineTexture& texture)
{
    // The renderer and the context arrive in separate calls; textures are made only when the
    // context belongs to the renderer now known.
    if (!sharedContext_ || &sharedContext_->GetRenderer() != renderer_)
        return false;
    texture.engineTexture.reset(sharedContext_->MakeTexture(GPU::Vector2DI(width_, height_), texture.glName));
    return texture.engineTexture != nullptr;
}

void OSXAVMoviePlayer::ObserverUpdate(Observable&, ObservableData*)
{
    onFramePresented();
}

VisualSourceFrame* OSXAVMoviePlayer::AllocateFrame()
{
    auto* frame = new (std::nothrow) OSXAVFrame();
    if (!frame)
        return nullptr;
    // Such a frame never gets a bitmap later: if textures become unavailable, t_GrabFrame finds
    // bitmap_ null and leaves the frame as it is.
    if (ProvidesTextures())
        return frame;
    frame->bitmap_ = ZelBitmap::CreateBitmap(width_, height_, ZBT_ARGB, false);
    if (!frame->bitmap_)
    {
        delete frame;
        return nullptr;
    }
    return frame;
}

// Each flag is cleared with its release, so calling this again, as EndRequestFrame followed by
// ReleaseFrame does, returns nothing twice.
void OSXAVMoviePlayer::returnHolds(OSXAVFrame& frame)
{
    if (frame.bitmapHeld)
    {
        AV_ReleaseBitmap(avFile_, frame.bitmapRecord);
        frame.bitmapHeld = false;
    }
    if (frame.textureHeld)
    {
        AV_ReleaseTexture(avFile_, frame.textureRecord);
        frame.textureHeld = false;
    }
}

void OSXAVMoviePlayer::EndRequestFrame(VisualSourceFrame& frame)
{
    if (auto* av = dynamic_cast<OSXAVFrame*>(&frame))
        returnHolds(*av);
}

void OSXAVMoviePlayer::ReleaseFrame(VisualSourceFrame* frame)
{
    auto* av = dynamic_cast<OSXAVFrame*>(frame);
    if (!av)
        return;
    ForgetFrame(frame);
    returnHolds(*av);
    // t_Stop writes through lastFilled_, so it must not keep naming a frame that is about to be
    // deleted.
    if (lastFilled_ == av)
        lastFilled_ = nullptr;
    delete av;
}

void OSXAVMoviePlayer::grabFrame(VisualSourceFrame* frame, double time)
{
    t_GrabFrame(frame, time);
}

void OSXAVMoviePlayer::t_GrabFrame(VisualSourceFrame* frame, double time)
{
    auto* av = dynamic_cast<OSXAVFrame*>(frame);
    if (!av || !avFile_)
        return;
    if (ProvidesTextures())
        t_GrabFrame_Texture(*av, time);
    else if (av->bitmap_)
        t_GrabFrame_BitMap(*av, time);
}

void OSXAVMoviePlayer::t_GrabFrame_Texture(OSXAVFrame& frame, double time)
{
    // Held through the whole upload, so that OnRendererClose cannot take the context or the
    // textures away in the middle of it.
    std::lock_guard<std::mutex> lock(rendererMutex_);
    // A frame filled before the textures were dropped (a stop, the renderer's close) names none
    // of the textures there are now: the engine must not draw it.
    if (frame.engineTexture != textures_[0].engineTexture.get() &&
        frame.engineTexture != textures_[1].engineTexture.get())
    {
        frame.engineTexture = nullptr;
        frame.texture_ = 0;
    }
    if (!sharedContext_ || !renderer_)
        return;
    // Made at the first grab that needs them, and always as a pair: if the second fails, the first
    // is deleted too and a later grab tries both again.
    if (!textures_[0].engineTexture && (!genTexture(textures_[0]) || !genTexture(textures_[1])))
    {
        deleteTextures();
        return;
    }
    returnHolds(frame);
    // With 0 delivered this is index 1, with 1 delivered index 0. The count grows only on a
    // delivery, so a failed upload is tried again in the same texture and the one last delivered
    // stays untouched.
    const int next = texturesDelivered_ % 2 == 1 ? 0 : 1;
    SharedContextUpload upload(*sharedContext_);
    ZEL_AVF_Texture record;
    record.context_ = &upload;
    record.texture_ = textures_[next].glName;
    // The next whole millisecond: a picture starting within it is shown.
    const int64_t ms = static_cast<int64_t>(time * 1000.0 + 1.0);
    // A time of 0.04 s asks for 41 ms here, where the bitmap grab asks for 40. A negative slot in
    // the record means that the reader had no new picture to hand out.
    const bool moved = AV_MoveToTime(avFile_, Zel_AV_time{ms, 1000}, record);
    int shown = -1;
    if (moved && record.slot_ >= 0 && upload.uploaded)
    {
        ++texturesDelivered_;
        lastTexture_ = shown = next;
        frame.textureHeld = true;
        frame.textureRecord = record;
        // The upload object lives on this call's stack, so the record kept in the frame must not
        // go on pointing at it.
        frame.textureRecord.context_ = nullptr;
        presentedTime_ = record.time_.Seconds();
    }
    else if (moved && record.slot_ < 0 && lastTexture_ >= 0)
        shown = lastTexture_; // the picture last delivered still covers the time
    if (shown < 0)
        return;
    // The name alone is not enough: a frame last filled two pictures ago already names this
    // texture, yet its content is new. When the last picture is repeated, shown differs from next,
    // and only a change of name counts.
    const bool changed = frame.texture_ != textures_[shown].glName || shown == next;
    frame.texture_ = textures_[shown].glName;
    frame.engineTexture = textures_[shown].engineTexture.get();
    if (changed)
        setUpdated(true);
}

void OSXAVMoviePlayer::t_GrabFrame_BitMap(OSXAVFrame& frame, double time)
{
    ZEL_AVF_Bitmap record;
    const int64_t ms = static_cast<int64_t>(time * 1000.0);
    bool moved = AV_MoveToTime(avFile_, Zel_AV_time{ms, 1000}, record);
    // The frame the reader handed out last still covers the time: a frame that does not hold it
    // (another frame of the engine's, or one whose hold came back) takes it again.
    if (moved && record.slot_ < 0 && !frame.bitmapHeld)
        moved = AV_RetainLastFrame(avFile_, record);
    // Without a picture the frame keeps its old content and its hold, and no update is signalled.
    if (!moved || record.slot_ < 0 || !record.pixels_)
        return;
    // The frame's previous picture goes back to the reader once the new one is held.
    returnHolds(frame);
    // The frame's picture is its bitmap now, not a texture of an earlier grab.
    frame.texture_ = 0;
    frame.engineTexture = nullptr;
    frame.bitmapHeld = true;
    frame.bitmapRecord = record;
    presentedTime_ = record.time_.Seconds();
    // The bitmap refers to the reader's memory rather than a copy, which is why the hold recorded
    // above has to last as long as the pixels are read.
    frame.bitmap_->SetContent(record.width_, record.height_, record.pixels_, ZBT_ARGB, record.row_bytes_,
                              false);
    // Lets t_Stop clear this frame's hold when the purge empties the reader's slots.
    lastFilled_ = &frame;
    setUpdated(true);
}

// ---------------------------------------------------------------------------------------------
// The handler

VisualSource* OSXAVMovieLoader::CreateSource(const Path& path) const
{
    AudioService* audio = AudioService::Instance();
    // Decided once per source: enabling output later does not give sound to a player already
    // created without it.
    if (audio && audio->IsOutputEnabled())
        return new OSXAVMoviePlayerWithAudio(path.GetPath());
    return new OSXAVMoviePlayer(path.GetPath());
}

bool OSXAVMovieLoader::HandleType(ZelFileType type) const
{
    return type == FILETYPE_QUICKTIME || type == FILETYPE_MPEG;
}

int32_t OSXAVMovieLoader::GetFourCC() const
{
    return MakeFourCC("AV  ");
}

VisualHandler* OSXAVMovieLoader::Make(bool, bool)
{
    return new OSXAVMovieLoader();
}

void OSXAVMovieLoader::Register()
{
    // Only the maker is handed over here; a handler is created when Make is called.
    SourceHandlerFactory::SetMovieLoaderMaker(MakeFourCC("AV  "), &OSXAVMovieLoader::Make);
}
