/*
 * Plays a composition through a helper client and hands its pictures to the engine as a texture.
 * Starting loads the client; each trigger sends the audio inputs, renders at the given time and
 * points frame_ at the newest surface, which GetTexture then uploads. Stopping or closing deletes
 * the client once frame_ has let go of its memory. frameMutex_ covers the renderer pointer and the
 * frame passed between the threads. A still snapshot comes from a picture file or from the
 * composition itself, loaded just for that when no client is running.
 */
#include "Services/VisualSources/QuartzComposer/QuartzComposerPlayer.h"

#include "GPUService/BitmapTexture2D.h"
#include "GPUService/Renderer.h"
#include "GPUService/Texture.h"
#include "QuartzComposer/QuartzComposerClient.h"
#include "Services/VisualSources/QuartzComposer/CompositionInputs.h"
#include "Services/VisualSources/QuartzComposer/QuartzComposerService.h"
#include "Services/VisualSources/VisualSizer.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "System/StringService.h"
#include "Tools/AlphaBackgroundProvider.h"

#include <algorithm>
#include <cstring>

QuartzComposerPlayer::QuartzComposerPlayer(const Path& file) : file_(file)
{
    SetPath(file);
}

QuartzComposerPlayer::~QuartzComposerPlayer()
{
    // A source deleted without closing is not left in the library's list.
    if (QuartzComposerService::Exists())
        QuartzComposerService::Instance()->RemovePlayer(*this);
    // Does nothing after a stop or close, which leave the client handle null.
    deleteQuartzComposition();
    delete snapshotPictureSource_;
}

void QuartzComposerPlayer::OnRendererInit(GPU::Renderer& renderer)
{
    std::lock_guard<std::recursive_mutex> lock(frameMutex_);
    renderer_ = &renderer;
}

void QuartzComposerPlayer::OnRendererClose()
{
    std::lock_guard<std::recursive_mutex> lock(frameMutex_);
    renderer_ = nullptr;
}

// The size is the renderer's, not the composition's: 0 until OnRendererInit has run and again
// after OnRendererClose.
int QuartzComposerPlayer::GetWidth()
{
    std::lock_guard<std::recursive_mutex> lock(frameMutex_);
    return renderer_ ? renderer_->GetSize().x : 0;
}

int QuartzComposerPlayer::GetHeight()
{
    std::lock_guard<std::recursive_mutex> lock(frameMutex_);
    return renderer_ ? renderer_->GetSize().y : 0;
}

// The returned pointer belongs to info_, so the next call, which rebuilds the string, can
// invalidate it.
const wchar_t* QuartzComposerPlayer::GetInfo()
{
    info_ = L"Quartz Composer";
    if (spectrumInput_)
        info_ += L" +Spectrum";
    if (peakInput_)
        info_ += L" +Peak";
    return info_.c_str();
}

// The same text goes to each text input found at load time. True means that a client and a text
// were there, even if the composition has no text input.
bool QuartzComposerPlayer::SetText(const wchar_t* text)
{
    if (!compositionClient_ || !text)
        return false;
    const std::string narrow = StringService::Convert(std::wstring(text));
    if (trackInfoInput_)
    {
        QuartzProcessSetVariable(compositionClient_, "_protocolInput_TrackInfo", narrow.c_str());
        if (trackSignalInput_)
            QuartzProcessSetVariable(compositionClient_, "_protocolInput_TrackSignal", 1.0);
    }
    if (urlInput_)
        QuartzProcessSetVariable(compositionClient_, "URL", narrow.c_str());
    return true;
}

// Renders twice at time 0 and then records which protocol inputs exist; refreshVariables and
// SetText send only to inputs flagged here. False means that no client was created.
bool QuartzComposerPlayer::loadQuartzComposition(GPU::Renderer* renderer)
{
    // Without a renderer the composition renders at 320 x 240, for a snapshot.
    const int width = renderer ? renderer->GetSize().x : 320;
    const int height = renderer ? renderer->GetSize().y : 240;
    compositionClient_ = CreateNewProcessQuartzComposerPlayer(file_.GetPath(), width, height, 3);
    if (!compositionClient_)
        return false;
    QuartzProcessHasInput(compositionClient_);
    QuartzProcessGetNumberOfInputVariables(compositionClient_);
    RenderProcessQuartzComposerPlayer(compositionClient_, 0.0);
    RenderProcessQuartzComposerPlayer(compositionClient_, 0.0);
    lastRenderTime_ = 0.0;
    spectrumInput_ = QuartzProcessCheckInputVariable(compositionClient_, "_protocolInput_AudioSpectrum") != 0;
    peakInput_ = QuartzProcessCheckInputVariable(compositionClient_, "_protocolInput_AudioPeak") != 0;
    trackInfoInput_ = QuartzProcessCheckInputVariable(compositionClient_, "_protocolInput_TrackInfo") != 0;
    trackSignalInput_ =
        QuartzProcessCheckInputVariable(compositionClient_, "_protocolInput_TrackSignal") != 0;
    urlInput_ = QuartzProcessCheckInputVariable(compositionClient_, "URL") != 0;
    // Without a renderer frame_ stays as it was: GetSnapshot reads the client's surface itself.
    if (renderer)
        takeFrame();
    return true;
}

// The null check lets onStop, onClose and the destructor each call this in turn.
void QuartzComposerPlayer::deleteQuartzComposition()
{
    if (!compositionClient_)
        return;
    // Held until the client is gone, so the engine cannot be reading frame_ under the same mutex
    // while its rows disappear.
    std::lock_guard<std::recursive_mutex> lock(frameMutex_);
    // The picture points into the client's surfaces: it goes first.
    frame_.SetContent(0, 0, nullptr, ZBT_ARGB, 0, false);
    newFrame_ = false;
    DeleteProcessQuartzComposerPlayer(compositionClient_);
    compositionClient_ = nullptr;
}

// Needs a live client. When no spectrum is available nothing is sent, rather than sixteen zeros.
void QuartzComposerPlayer::refreshVariables()
{
    if (peakInput_)
        QuartzProcessSetVariable(compositionClient_, "_protocolInput_AudioPeak",
                                 CompositionInputs::GetInputPeak());
    if (spectrumInput_)
    {
        std::vector<unsigned char> spectrum;
        if (CompositionInputs::GetInputSpectrum(spectrum))
        {
            std::array<double, 16> bands = CompositionInputs::SpectrumBands(spectrum);
            QuartzProcessSetVariable(compositionClient_, "_protocolInput_AudioSpectrum", 16, bands.data());
        }
    }
}

// Copies no pixels: frame_ becomes a header over the client's rows. If the client has no snapshot,
// the previous picture stays and newFrame_ is not raised.
void QuartzComposerPlayer::takeFrame()
{
    QuartzProcessSnapshot* newest = QuartzProcessGetSnapshot(compositionClient_);
    if (!newest)
        return;
    std::lock_guard<std::recursive_mutex> lock(frameMutex_);
    frame_.SetContent(newest->q_width, newest->q_height, const_cast<unsigned char*>(newest->q_data), ZBT_ARGB,
                      newest->q_rowbytes, false);
    newFrame_ = true;
    QuartzProcessReleaseSnapshot(compositionClient_, newest);
}

// While paused nothing is rendered, so the last picture stays. The inputs are set before rendering
// so that this frame already reflects the current audio.
void QuartzComposerPlayer::onTrigger(double& time, const RenderTargetProperties*)
{
    if (paused_ || !compositionClient_)
        return;
    lastRenderTime_ = time;
    refreshVariables();
    RenderProcessQuartzComposerPlayer(compositionClient_, time);
    takeFrame();
}

GPU::Texture2D* QuartzComposerPlayer::GetTexture(GPU::Renderer& renderer)
{
    // Called under the source's lock (frameMutex_).
    if (!frame_.GetDataPtr())
        return upload_.GetTexture();
    // A texture is made when there is none or when upload_ does not hold frame_; otherwise the
    // existing one is refilled, and only if a new picture came.
    if (!upload_.GetTexture() || !upload_.Holds(frame_))
    {
        // Cleared here too, or the next call would upload the same picture again.
        newFrame_ = false;
        // Rows come bottom first, as the helper's OpenGL drew them.
        return upload_.Make(renderer, frame_, {true, false, static_cast<unsigned long>(GPU::TF_BottomUp)});
    }
    if (newFrame_)
    {
        newFrame_ = false;
        upload_.Upload();
    }
    return upload_.GetTexture();
}

void QuartzComposerPlayer::DestroyTexture()
{
    upload_.Release();
}

// Registering hands over the current renderer if there is one, so that onStart can load at its
// size.
bool QuartzComposerPlayer::onInit()
{
    QuartzComposerService::Instance()->AddPlayer(this);
    return true;
}

void QuartzComposerPlayer::onClose()
{
    // The service may already be gone when a player closes late, and Instance is not asked for
    // then.
    if (QuartzComposerService::Exists())
        QuartzComposerService::Instance()->RemovePlayer(*this);
    deleteQuartzComposition();
}

bool QuartzComposerPlayer::onStart()
{
    // A client that is already there is kept, so a second start does not reload the composition.
    if (!compositionClient_)
    {
        GPU::Renderer* renderer = nullptr;
        {
            // Only the pointer is copied under the lock; the slow load then does not keep the
            // engine waiting on frameMutex_.
            std::lock_guard<std::recursive_mutex> lock(frameMutex_);
            renderer = renderer_;
        }
        loadQuartzComposition(renderer);
    }
    // A composition that did not load leaves the source without a picture; the start stands.
    return true;
}

void QuartzComposerPlayer::onStop()
{
    deleteQuartzComposition();
}

// Scales the newest surface into snapshot_ by picking the nearest earlier pixel and turns it top
// first. A snapshot taken from a picture file is left alone.
void QuartzComposerPlayer::refreshSnapshot()
{
    if (snapshotFromFile_ || !compositionClient_ || !snapshot_)
        return;
    QuartzProcessSnapshot* newest = QuartzProcessGetSnapshot(compositionClient_);
    if (!newest)
        return;
    const int w = newest->q_width, h = newest->q_height;
    const int W = snapshot_->GetWidth(), H = snapshot_->GetHeight();
    // With h = 240 and H = 120, target row 0 reads source row 239 and target row 119 reads row 1.
    for (int i = 0; i < H; ++i)
    {
        // The helper's rows come bottom first.
        const int row = h - 1 - std::min(static_cast<int>(static_cast<long long>(i) * h / H), h - 1);
        const unsigned char* source = newest->q_data + static_cast<size_t>(row) * newest->q_rowbytes;
        unsigned char* target = snapshot_->GetDataPtr() + static_cast<size_t>(i) * snapshot_->GetRowBytes();
        // Columns scale the same way without the flip; each pixel is 4 bytes, and the product is
        // taken in 64 bits.
        for (int j = 0; j < W; ++j)
            std::memcpy(target + j * 4, source + static_cast<size_t>(static_cast<long long>(j) * w / W) * 4,
                        4);
    }
    QuartzProcessReleaseSnapshot(compositionClient_, newest);
}

// The snapshot is made once and then returned from snapshot_, which keeps ownership. The position
// is not used.
ZelBitmap* QuartzComposerPlayer::GetSnapshot(float)
{
    if (snapshot_ || snapshotFromFile_)
        return snapshot_ ? snapshot_.get() : nullptr;
    // A client loaded here is deleted again at the end; one that is already playing stays.
    const bool ownLoad = !compositionClient_;
    if (ownLoad)
    {
        if (!loadQuartzComposition(nullptr))
            return nullptr;
        // The load rendered before any audio input was set, so the inputs are sent and the
        // composition is rendered again.
        refreshVariables();
        RenderProcessQuartzComposerPlayer(compositionClient_, 0.0);
        RenderProcessQuartzComposerPlayer(compositionClient_, 0.0);
    }
    int width = snapshotSize_.x, height = snapshotSize_.y;
    if (VisualSizer* sizer = VisualSourceService::Instance()->GetSnapshotSizer())
        sizer->Size(width, height);
    // Without a sizer's answer the snapshot has the size compositions render at without a renderer.
    if (width < 1 || height < 1)
        width = 320, height = 240;
    snapshot_.reset(ZelBitmap::CreateBitmap(width, height, ZBT_ARGB, true));
    if (snapshot_ && compositionClient_)
    {
        refreshSnapshot();
        AlphaBackgroundProvider::Instance()->AddBackgroundToBitmapARGB(*snapshot_);
    }
    if (ownLoad)
        deleteQuartzComposition();
    return snapshot_.get();
}

// Starts the picture source just long enough to copy its bitmap. The source stays owned in
// snapshotPictureSource_ until the next call or the destructor. Failing before the copy leaves the
// earlier snapshot in place.
bool QuartzComposerPlayer::LoadSnapshotFromImageFile(const Path& picture)
{
    VisualSource* source = VisualSourceService::Instance()->GetSource(picture, nullptr, false);
    if (!source)
        return false;
    delete snapshotPictureSource_;
    snapshotPictureSource_ = source;
    if (!source->Start(true))
        return false;
    ZelBitmap* bitmap = source->GetBitmap();
    if (!bitmap)
    {
        source->Stop();
        return false;
    }
    // The picture source keeps its bitmap: the snapshot is a copy of it.
    auto copy = std::unique_ptr<ZelBitmap>(
        ZelBitmap::CreateBitmap(bitmap->GetWidth(), bitmap->GetHeight(), bitmap->GetType(), true));
    // Copied row by row because the two bitmaps may have different row lengths in bytes; the
    // shorter one limits each copy.
    if (copy && copy->GetDataPtr())
        for (int y = 0; y < bitmap->GetHeight(); ++y)
            std::memcpy(copy->GetDataPtr() + static_cast<size_t>(y) * copy->GetRowBytes(),
                        bitmap->GetDataPtr() + static_cast<size_t>(y) * bitmap->GetRowBytes(),
                        static_cast<size_t>(std::min(copy->GetRowBytes(), bitmap->GetRowBytes())));
    source->Stop();
    snapshot_ = std::move(copy);
    // From here on GetSnapshot no longer renders the composition, and refreshSnapshot does not
    // draw over the picture.
    snapshotFromFile_ = true;
    return snapshot_ != nullptr;
}
