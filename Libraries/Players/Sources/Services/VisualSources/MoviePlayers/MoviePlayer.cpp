/*
 * Carries the bookkeeping shared by time-based sources: a trigger or a frame request ends in grab,
 * which passes real changes on to the derived player's grabFrame and remembers time and frame for
 * the next comparison. GetSnapshot drives the same path from outside, starting the source,
 * requesting one frame, waiting for it and copying the picture into a bitmap owned here. That
 * bitmap stays cached with its position until another replaces it, GetCachedSnapshot hands it out
 * or the player is destroyed.
 */
#include "Services/VisualSources/MoviePlayers/MoviePlayer.h"

#include <algorithm>
#include <cstdio>

#include "Framework/Trace.h"
#include "Framework/ZelBitmap.h"
#include "Services/VisualSources/VisualSizer.h"
#include "Services/VisualSources/VisualSourceFrame.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "Services/VisualSources/SnapshotImage.h"
#include "System/BlitterService.h"
#include "Tools/AlphaBackgroundProvider.h"

namespace
{
// Any picture type into a 32-bit bitmap of any size; through the installed blitter when there is
// one, else through its plain stretches.
void BlitInto(ZelBitmap& source, ZelBitmap& target)
{
    if (BlitterService* blitter = BlitterService::Instance())
    {
        blitter->Blit(source, target);
        return;
    }
    switch (source.GetType())
    {
    case ZBT_ARGB:
        BlitterService::blitStretchARGBtoARGB(source, target);
        break;
    case ZBT_UYVY:
        BlitterService::blitStretchUYVYtoARGB(source, target);
        break;
    case ZBT_YUY2:
        BlitterService::blitStretchYUY2toARGB(source, target);
        break;
    // Other picture types leave the target as it was.
    default:
        break;
    }
}

} // namespace

MoviePlayer::MoviePlayer(const wchar_t* fileName) : fileName_(fileName ? fileName : L"") {}

MoviePlayer::~MoviePlayer()
{
    delete cachedSnapshot_;
}

void MoviePlayer::SetCachedSnapshotBitmap(ZelBitmap* snapshot)
{
    // Setting the bitmap already held must do nothing, or the delete below would free the one
    // being kept.
    if (snapshot == cachedSnapshot_)
        return;
    delete cachedSnapshot_;
    cachedSnapshot_ = snapshot;
}

void MoviePlayer::onTrigger(double& time, const RenderTargetProperties*)
{
    grab(nullptr, time);
}

void MoviePlayer::onFrameRequest(VisualSourceFrame& frame, double position)
{
    grab(&frame, position);
    // Read after the grab, and also when the grab was skipped, so the frame carries the time of
    // the picture rather than the time asked for.
    frame.position_ = GetFramePosition();
}

void MoviePlayer::grab(VisualSourceFrame* frame, double position)
{
    // Flash movies render on every request; a movie keeps its picture while the position stays,
    // unless the picture is asked for in another frame than the one the last grab filled.
    if (position == position_ && frame == grabbedFrame_ && GetType() != VST_Flash)
        return;
    grabFrame(frame, position);
    // Stored only after grabFrame returns, so GetPosition still gives the previous grab's time
    // while grabFrame runs.
    position_ = position;
    // A trigger stores null here, so a frame request at the same time afterwards grabs again.
    grabbedFrame_ = frame;
}

bool MoviePlayer::onStart()
{
    playMode_ = 1;
    // No request from zero upwards equals -1, so the first one after a start grabs even at the
    // time where the last run ended.
    position_ = -1.0;
    setUpdated(false);
    return true;
}

std::wstring MoviePlayer::GetTestInfoDetails()
{
    wchar_t buffer[64];
    std::swprintf(buffer, 64, L"Duration [%f]", GetDuration());
    return buffer;
}

ZelBitmap* MoviePlayer::GetSnapshot(float position)
{
    if (cachedSnapshot_ && position == snapshotPosition_)
        return cachedSnapshot_;
    VisualSourceFrame* frame = AllocateFrame();
    if (!frame)
        return nullptr;

    Start(true);
    // The snapshot position is a fraction of the duration: 0.5 of a 120 second movie asks for
    // second 60.
    RequestFrame(*frame, position * duration_);
    WaitForFrame();
    snapshotPosition_ = position;

    ZelBitmap* picture = frame->bitmap_;
    if (picture && picture->GetDataPtr())
    {
        int width = picture->GetWidth();
        int height = picture->GetHeight();
        if (VisualSizer* sizer = VisualSourceService::Instance()->GetSnapshotSizer())
            sizer->Size(width, height);
        ZelBitmap* snapshot = ZelBitmap::CreateBitmap(width, height, ZBT_ARGB, true);
        if (snapshot)
        {
            // Only the blit reads the source picture, so the lock ends before the background is
            // added to the still local snapshot.
            Lock();
            BlitInto(*picture, *snapshot);
            Unlock();
            if (HasAlphaChannel())
                AlphaBackgroundProvider::Instance()->AddBackgroundToBitmapARGB(*snapshot);
        }
        // When no bitmap could be created, this drops the old snapshot and the method returns
        // null.
        SetCachedSnapshotBitmap(snapshot);
    }
    else
    {
        // A grab that left no pixels still gives a picture: black and fully transparent.
        ZelBitmap* empty = ZelBitmap::CreateBitmap(16, 16, ZBT_ARGB, true);
        if (empty)
            std::fill_n(empty->GetDataPtr(), static_cast<size_t>(empty->GetRowBytes()) * 16, 0);
        SetCachedSnapshotBitmap(empty);
    }
    Stop();
    EndRequestFrame(*frame);
    ReleaseFrame(frame);
    // Compares the address only, so it may follow the release.
    ForgetFrame(frame);
    return cachedSnapshot_;
}

bool MoviePlayer::GetCachedSnapshot(wxImage& image)
{
    // Uses the position of the last snapshot, 0.5 before the first; a failed copy keeps the bitmap
    // cached.
    if (!CopySnapshotInto(GetSnapshot(snapshotPosition_), image))
        return false;
    SetCachedSnapshotBitmap(nullptr);
    return true;
}

// Each unit is cut from what the larger ones leave: 3725.5 gives 1 hour, 2 minutes, 5 seconds and
// 50 hundredths. The caps at 59 keep rounding from showing a 60.
void MoviePlayer::GetHumanReadableTimeValues(double seconds, unsigned char& hours, unsigned char& minutes,
                                             unsigned char& secs, unsigned char& hundredths)
{
    const int h = static_cast<int>(seconds / 3600.0);
    hours = static_cast<unsigned char>(h);
    const double afterHours = seconds - h * 3600.0;
    const int m = std::min(59, static_cast<int>(afterHours / 60.0));
    minutes = static_cast<unsigned char>(m);
    const int s = std::min(59, static_cast<int>(seconds - m * 60.0 - h * 3600.0));
    secs = static_cast<unsigned char>(s);
    hundredths = static_cast<unsigned char>(static_cast<int>((seconds - h * 3600.0 - m * 60.0 - s) * 100.0));
}
