/*
 * Keeps one maker function per movie framework and, at start-up, builds the source handlers and
 * hands them to the VisualSourceService. The makers must be registered before InstallHandlers
 * runs, since it reads them there and a maker set later does not change the list already built.
 * The order of the add calls is the order of preference.
 */
#include "SystemAdapters/OSX/SourceHandlerFactory.h"

#include "Framework/SetupData.h"
#include "Framework/FourCC.h"
#include "Services/VisualSources/FlashPlayers/TextMovieLoader.h"
#include "Services/VisualSources/FlashPlayers/OSXFlashMovieLoader.h"
#include "Services/VisualSources/ImageLoaders/BMPLoader.h"
#include "Services/VisualSources/ImageLoaders/GIFLoader.h"
#include "Services/VisualSources/ImageLoaders/JPEGLoader.h"
#include "Services/VisualSources/ImageLoaders/PNGLoader.h"
#include "Services/VisualSources/QuartzComposer/QuartzComposerLoader.h"
#include "Services/VisualSources/VisualSourceService.h"

namespace
{
SourceHandlerFactory::MovieLoaderMaker ffmpegMaker = nullptr;
SourceHandlerFactory::MovieLoaderMaker platformMovieMaker = nullptr;
} // namespace

// A null maker withdraws a kind, and an unknown code changes nothing. The two trailing spaces of
// "AV  " are part of the code: it equals 0x20205641, first letter in the lowest byte.
void SourceHandlerFactory::SetMovieLoaderMaker(int32_t fourCC, MovieLoaderMaker maker)
{
    if (fourCC == MakeFourCC("FFMG"))
        ffmpegMaker = maker;
    else if (fourCC == MakeFourCC("AV  "))
        platformMovieMaker = maker;
}

// Gives null both for an unknown code and for a kind without a maker.
SourceHandlerFactory::MovieLoaderMaker SourceHandlerFactory::GetMovieLoaderMaker(int32_t fourCC)
{
    if (fourCC == MakeFourCC("FFMG"))
        return ffmpegMaker;
    if (fourCC == MakeFourCC("AV  "))
        return platformMovieMaker;
    return nullptr;
}

void SourceHandlerFactory::InstallHandlers(bool first, bool second)
{
    VisualSourceService* service = VisualSourceService::Instance();
    bool platformMoviesFirst = false;
    SetupData::Instance()->ReadBool(L"QTFIRST", platformMoviesFirst);

    service->AddVisualSourceHandler(new JPEGLoader());
    service->AddVisualSourceHandler(new BMPLoader());
    service->AddVisualSourceHandler(new PNGLoader());
    // A missing maker leaves a null pointer, which AddVisualSourceHandler ignores, so the calls
    // below need no check.
    VisualHandler* ffmpeg = ffmpegMaker ? ffmpegMaker(first, second) : nullptr;
    VisualHandler* platformMovies = platformMovieMaker ? platformMovieMaker(first, second) : nullptr;
    // Only the order of the two changes; the second stays as the fallback for files the first does
    // not open.
    if (platformMoviesFirst)
    {
        service->AddVisualSourceHandler(platformMovies);
        service->AddVisualSourceHandler(ffmpeg);
    }
    else
    {
        service->AddVisualSourceHandler(ffmpeg);
        service->AddVisualSourceHandler(platformMovies);
    }
    // Behind the movie handlers: a GIF opens as a movie (animated GIFs play) and falls back to a
    // still only when the movie player refuses it.
    service->AddVisualSourceHandler(new GIFLoader());
    // The text movies, drawn by our own renderer, before any other Flash movie handler.
    service->AddVisualSourceHandler(new TextMovieLoader());
    service->AddVisualSourceHandler(new OSXFlashMovieLoader());
    service->AddVisualSourceHandler(new QuartzComposerLoader());
}
