/*
 * Parses a list of times and grabs a movie's frame at each, reporting what every grab cost and
 * saving the last picture as a PNG. One frame object, allocated from the player, serves all the
 * requests, so after the loop it holds the last grab. The decode, seek and jump figures exist only
 * for the FFmpeg player; another player gets a shorter line. The picture is read under the
 * player's lock, and only then is the request ended and the frame given back.
 */
#include "MovieGrabs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <FreeImage.h>

#include "Framework/ZelBitmap.h"
#include "Services/VisualSources/ImageLoaders/PNGWriter.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGMoviePlayer.h"
#include "Services/VisualSources/MoviePlayers/MoviePlayer.h"
#include "Services/VisualSources/VisualSourceFrame.h"
#include "System/BlitterService.h"

namespace
{
// Any frame as a top-down 32-bit PNG (4:2:2 frames converted first).
bool WriteFramePng(ZelBitmap& frame, const char* file)
{
    // Owns the converted copy until the function returns; picture points at either this copy or
    // the caller's frame, which is never changed.
    std::unique_ptr<ZelBitmap> converted;
    ZelBitmap* picture = &frame;
    if (frame.GetType() != ZBT_ARGB)
    {
        converted.reset(ZelBitmap::CreateBitmap(frame.GetWidth(), frame.GetHeight(), ZBT_ARGB, true));
        if (!converted)
            return false;
        if (frame.GetType() == ZBT_UYVY)
            BlitterService::blitSameSizeUYVYtoARGB(frame, *converted);
        else if (frame.GetType() == ZBT_YUY2)
            BlitterService::blitSameSizeYUY2toARGB(frame, *converted);
        else
            return false;
        // The 4:2:2 conversion leaves alpha at 0: the frame is opaque.
        for (int y = 0; y < converted->GetHeight(); ++y)
            for (int x = 0; x < converted->GetWidth(); ++x)
                converted->GetDataPtr()[static_cast<size_t>(y) * converted->GetRowBytes() + x * 4 + 3] = 255;
        picture = converted.get();
    }
    const int width = picture->GetWidth();
    const int height = picture->GetHeight();
    // Holds 24 bits a pixel, so the alpha byte is not carried over.
    FIBITMAP* out =
        FreeImage_Allocate(width, height, 24, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    if (!out)
        return false;
    for (int y = 0; y < height; ++y)
    {
        const unsigned char* in = picture->GetDataPtr() + static_cast<size_t>(y) * picture->GetRowBytes();
        BYTE* row = FreeImage_GetScanLine(out, height - 1 - y);
        for (int x = 0; x < width; ++x)
        {
            row[x * 3 + FI_RGBA_BLUE] = in[x * 4 + 0];
            row[x * 3 + FI_RGBA_GREEN] = in[x * 4 + 1];
            row[x * 3 + FI_RGBA_RED] = in[x * 4 + 2];
        }
    }
    const bool written = PNGWriter::Save(out, file);
    FreeImage_Unload(out);
    return written;
}
} // namespace

bool ParseGrabTimes(const char* text, std::vector<double>& times)
{
    times.clear();
    std::string list = text ? text : "";
    size_t at = 0;
    // The <= lets a trailing comma give one more, empty item: for "1," at becomes 2, equal to the
    // size, and the list is refused. A null or empty text fails the same way on its first pass.
    while (at <= list.size())
    {
        const size_t comma = list.find(',', at);
        const std::string item = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        char* end = nullptr;
        const double value = std::strtod(item.c_str(), &end);
        // The empty item needs its own test, as strtod leaves end on a zero there too. A remainder
        // such as the "s" of "1.5s" is refused; values read before it stay in times.
        if (item.empty() || !end || *end != 0)
            return false;
        times.push_back(value);
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    return !times.empty();
}

int GrabMovieFrames(VisualSource& source, const std::vector<double>& times, const char* png)
{
    MoviePlayer* movie = source.GetMoviePlayer();
    if (!movie)
    {
        std::fprintf(stderr, "not a movie: no frames to grab\n");
        return 2;
    }
    // From here on, each path must reach ReleaseFrame at the end, so a failed write sets status
    // instead of returning.
    VisualSourceFrame* frame = movie->AllocateFrame();
    if (!frame)
    {
        std::fprintf(stderr, "the movie hands out no frames (no video stream)\n");
        return 2;
    }
    FFMPEGMoviePlayer* ffmpeg = dynamic_cast<FFMPEGMoviePlayer*>(movie);
    // Each line tells what its own grab decoded: no pictures decoded ahead between the grabs.
    if (ffmpeg)
        ffmpeg->SetReadAheadPictures(0);
    // Grab from a fresh start: the test line's snapshot has moved the player already.
    if (movie->GetStartCount() == 1)
    {
        movie->Stop();
        movie->Start(true);
    }
    for (double time : times)
    {
        // Read before the request and subtracted after the wait: a count going from 12 to 15
        // prints "decoded [3]".
        const int decoded = ffmpeg ? ffmpeg->GetDecodedPictureCount() : 0;
        const int seeks = ffmpeg ? ffmpeg->GetSeekCount() : 0;
        const int jumps = ffmpeg ? ffmpeg->GetPerformanceJumpCount() : 0;
        movie->RequestFrame(*frame, time);
        movie->WaitForFrame();
        if (ffmpeg)
            std::printf("Grab [%f] decoded [%d] sought [%s] jumped [%s] frame [%f]\n", time,
                        ffmpeg->GetDecodedPictureCount() - decoded,
                        ffmpeg->GetSeekCount() > seeks ? "yes" : "no",
                        ffmpeg->GetPerformanceJumpCount() > jumps ? "yes" : "no", ffmpeg->GetFramePosition());
        else
            std::printf("Grab [%f] updated [%s] frame [%f]\n", time, movie->Updated() ? "yes" : "no",
                        movie->GetFramePosition());
    }
    int status = 0;
    if (png)
    {
        movie->Lock();
        if (!frame->bitmap_ || !frame->bitmap_->GetDataPtr() || !WriteFramePng(*frame->bitmap_, png))
        {
            std::fprintf(stderr, "cannot write the frame to %s\n", png);
            status = 3;
        }
        movie->Unlock();
    }
    // Comes after the PNG is written, because the frame's bitmap is read until then.
    movie->EndRequestFrame(*frame);
    movie->ReleaseFrame(frame);
    return status;
}
