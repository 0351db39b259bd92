#pragma once

#include <cstdint>

class VisualHandler;

// Fills the registry's handler list once at start-up, in its fixed order.
class SourceHandlerFactory
{
public:
    // Makes the movie handler of one framework; the flags are those given to Boot.
    using MovieLoaderMaker = VisualHandler* (*)(bool first, bool second);

    static void InstallHandlers(bool first, bool second);
    static void DestroyHandlers() {}

    // The movie players register their handlers' makers here ("FFMG" for FFmpeg, "AV  " for the
    // platform's movie framework); a kind without a maker is left out of the list.
    static void SetMovieLoaderMaker(int32_t fourCC, MovieLoaderMaker maker);
    static MovieLoaderMaker GetMovieLoaderMaker(int32_t fourCC);
};
