/*
 * Runs the life of a source around the hooks its subclasses supply: initialise, count starts, pass
 * on triggers and frame requests, stop, close. While a worker exists, calls that trigger or fetch
 * pictures become messages to it; otherwise the same hooks run directly on the caller's thread.
 * GetTexture turns the current bitmap into a texture, using the updated flag and the last bitmap
 * seen to choose between reuse, upload and a new texture. Replaced textures wait in a list until
 * the count of presented frames moves on.
 */
#include "Services/VisualSources/VisualSource.h"

#include <cstdio>
#include <cstring>

#include "Framework/SetupData.h"
#include "Framework/TimeService.h"
#include "Framework/ZelBitmap.h"
#include "GPUService/BitmapTexture2D.h"
#include "Services/VisualSources/Threading/VisualSourceThreader.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "System/BlitterService.h"
#include "System/MemoryTrimmer.h"
#include "System/SysImage.h"

namespace
{
double Now()
{
    return TimeService::Instance()->GetTime();
}
} // namespace

VisualSource::VisualSource() : touchTime_(Now())
{
    // Starts as true, so RGBA stays forced if ReadBool leaves the variable alone.
    bool forceRGBA = true;
    SetupData::Instance()->ReadBool(L"FORCERGBA", forceRGBA);
    forceRGBA_ = forceRGBA;
}

VisualSource::~VisualSource()
{
    delete worker_;
    worker_ = nullptr;
}

void VisualSource::SetContentDigest(const unsigned char digest[16])
{
    // The size is taken from the member array: the parameter is really a pointer, and its sizeof
    // would be the pointer's size.
    std::memcpy(digest_, digest, sizeof(digest_));
}

bool VisualSource::Init()
{
    if (initialised_)
        return true;
    startCount_ = 0;
    // Clears the reason of an earlier attempt, so that GetRefusal speaks only of this one.
    refusal_.clear();
    if (!onInit())
        return false;
    initialised_ = 1;
    return true;
}

// Returns false in every case, so onInit can record the reason and fail in one return statement.
bool VisualSource::Refuse(const std::wstring& reason)
{
    refusal_ = reason;
    return false;
}

void VisualSource::Close()
{
    if (initialised_)
    {
        lastTriggerTime_ = 0.0;
        onClose();
        MemoryTrimmer::Process().Request();
    }
    initialised_ = 0;
    // Forgetting the bitmap makes the next GetTexture retire the old texture, even if a new bitmap
    // happens to lie at the same address.
    lastBitmap_ = nullptr;
}

bool VisualSource::Start(bool synchronous)
{
    startTime_ = Now();
    // Only the first start reaches the hooks; a nested one just counts and reports true without
    // waiting for a start still under way on the worker.
    if (startCount_ != 0)
    {
        ++startCount_;
        return true;
    }
    if (!initialised_)
    {
        startCount_ = 0;
        // Runs on the calling thread, since the worker is created only further down.
        if (onInit())
            initialised_ = 1;
    }
    // Counted before the result is known, so a start that returns false still needs its matching
    // Stop.
    ++startCount_;
    if (IsThreadSafe() && !worker_)
        worker_ = new VisualSourceThreader(this);
    if (worker_)
    {
        if (!synchronous)
        {
            // True here means only that the message was posted; the result of onStart is not known
            // yet.
            worker_->PostMessage(VTM_Start, 0.0, false);
            return true;
        }
        onBeforeSynchronousCrossThreadCall();
        worker_->PostMessage(VTM_Start, 0.0, true);
        onAfterSynchronousCrossThreadCall();
        // The caller waited for the worker, so it gets the worker's own answer.
        return worker_->GetLastStartResult();
    }
    return onStart();
}

void VisualSource::Stop()
{
    // With two starts the first Stop takes the count from 2 to 1 and returns here; the second
    // reaches 0 and really stops.
    if (--startCount_ != 0)
        return;
    DropTexture();
    if (worker_)
    {
        onBeforeSynchronousCrossThreadCall();
        // Waits until the worker has handled the stop, so onStop has run there before the thread
        // object is deleted.
        worker_->PostMessage(VTM_Stop, 0.0, true);
        onAfterSynchronousCrossThreadCall();
        delete worker_;
        worker_ = nullptr;
    }
    else
    {
        onStop();
    }
    // What the source and its worker freed (pictures, the decoder's pools) stays in the worker's
    // heap otherwise.
    MemoryTrimmer::Process().Request();
    touchTime_ = Now();
}

void VisualSource::Touch()
{
    touchTime_ = Now();
}

void VisualSource::Trigger(double& time, const RenderTargetProperties* properties)
{
    // Cleared before the message is posted: clearing it afterwards could wipe out the flag the
    // worker sets for the new picture.
    updated_ = false;
    lastTriggerTime_ = time;
    if (worker_)
        worker_->PostMessage(VTM_Trigger, time, false);
    else
        onTrigger(time, properties);
}

void VisualSource::TriggerAudio(double& time)
{
    // The updated flag is left alone here, so an audio trigger does not hide a new picture from
    // GetTexture.
    if (worker_)
        worker_->PostMessage(VTM_TriggerAudio, time, false);
    else
        onTriggerAudio(time);
}

void VisualSource::RequestFrame(VisualSourceFrame& frame, double position)
{
    updated_ = false;
    // The worker fills the frame after this returns, so the caller must keep it alive until
    // WaitForFrame is done.
    if (worker_)
        worker_->PostFrameRequest(frame, position);
    else
        onFrameRequest(frame, position);
}

bool VisualSource::IsWaitingForFrame() const
{
    VisualThreaderMessage message;
    // The message variable has no initial value and is read only once IsProcessingMessage has
    // returned true.
    return worker_ && worker_->IsProcessingMessage(message) &&
           (message == VTM_Trigger || message == VTM_FrameRequest);
}

void VisualSource::WaitForFrame()
{
    if (worker_)
        worker_->WaitForMessageCompletion();
}

double VisualSource::GetLastResolutionTime() const
{
    return worker_ ? worker_->GetLastResolutionTime() : 0.0;
}

bool VisualSource::CanDeInterlace()
{
    const VisualSourceType type = GetType();
    // The picture must split into two fields of equal height: 576 lines qualify, 575 do not.
    return (type == VST_Movie || type == VST_Live) && GetHeight() % 2 == 0;
}

void VisualSource::DropTexture()
{
    texture_.Release();
    retired_.clear();
}

void VisualSource::retireTexture()
{
    if (!texture_.GetTexture())
        return;
    auto old = std::make_unique<BitmapUpload>();
    // Swapping with an empty upload leaves texture_ empty, which is what makes GetTexture build a
    // new one.
    old->Swap(texture_);
    retired_.push_back(std::move(old));
    // One frame number serves the whole list, because GetTexture clears entries of an earlier
    // frame before it retires another texture.
    retiredFrame_ = VisualSourceService::PresentedFrames();
}

void VisualSource::DestroyTexture()
{
    DropTexture();
}

GPU::Texture2D* VisualSource::GetTexture(GPU::Renderer& renderer)
{
    ZelBitmap* bitmap = GetBitmap();
    // Several controllers may share the source: one that asked earlier in this frame may still
    // draw the texture it got (a layer's preview does after the graphs), so a replaced texture
    // goes only once the frame is over.
    if (!retired_.empty() && VisualSourceService::PresentedFrames() != retiredFrame_)
        retired_.clear();
    // A bitmap that changed size or format (a live input switching modes) needs a new texture.
    if (bitmap != lastBitmap_ || (bitmap && texture_.GetTexture() && !texture_.Holds(*bitmap)))
        retireTexture();
    // Without a bitmap there is nothing to upload; if one was shown before, its texture has just
    // been retired.
    if (!bitmap)
        return texture_.GetTexture();
    if (updated())
    {
        lastBitmap_ = bitmap;
        if (texture_.GetTexture())
        {
            // Same bitmap, size and format with new pixels: the existing texture is refilled, so
            // pointers handed out earlier stay good.
            texture_.Upload();
            return texture_.GetTexture();
        }
    }
    else
    {
        if (texture_.GetTexture())
            return texture_.GetTexture();
        lastBitmap_ = bitmap;
    }
    // Reached only when texture_ is empty: at first use, after a drop or after a retirement.
    return texture_.Make(renderer, *bitmap, {HasAlphaChannel(), deInterlace_, 0});
}

bool VisualSource::GetCachedSnapshot(wxImage& image)
{
    ZelBitmap* snapshot = GetSnapshot(0.5f);
    if (!snapshot)
        return false;
    // The image takes the snapshot's own size, so the blit copies between equal dimensions.
    if (!SysImage::Get().Create(image, snapshot->GetWidth(), snapshot->GetHeight()))
        return false;
    BlitterService* blitter = BlitterService::Instance();
    if (!blitter)
        return false;
    blitter->Blit(*snapshot, image);
    return true;
}

// Builds one line such as "Name [a/b.png] Player [..] Info [..] Size [720x576] Checksum
// [0x0012ab34] ", with the full path when no relative one can be formed. The checksum covers the
// snapshot at 0.5, so a changed picture shows up when lines are compared.
std::wstring VisualSource::GetTestInfo(const Path& base)
{
    std::wstring line = L"Name [";
    const wchar_t* relative = path_.GetRelativePath(base, L'/');
    line += relative ? relative : path_.GetPath();
    line += L"] Player [";
    line += GetPlayerName();
    line += L"] Info [";
    line += GetInfo();
    line += L"] Size [";
    wchar_t buffer[64];
    std::swprintf(buffer, 64, L"%dx%d", GetWidth(), GetHeight());
    line += buffer;
    line += L"] ";
    const std::wstring details = GetTestInfoDetails();
    if (!details.empty())
    {
        line += details;
        line += L" ";
    }
    if (ZelBitmap* snapshot = GetSnapshot(0.5f))
    {
        std::swprintf(buffer, 64, L"Checksum [0x%08x] ", static_cast<unsigned>(snapshot->calcCheckSum()));
        line += buffer;
    }
    else
    {
        line += L" (no snapshot) ";
    }
    return line;
}
