/*
 * Makes a new player for each call; the caller receives the pointer.
 */
#include "Services/VisualSources/FlashPlayers/OSXFlashMovieLoader.h"

#include "Framework/Path.h"
#include "Services/VisualSources/FlashPlayers/OSXFlashMoviePlayer.h"

VisualSource* OSXFlashMovieLoader::CreateSource(const Path& path) const
{
    return new MozillaHost::OSXFlashMoviePlayer(path.GetCanonicalForm());
}
