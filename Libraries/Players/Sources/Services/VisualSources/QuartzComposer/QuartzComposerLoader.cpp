/*
 * Turns a composition path into a new heap-allocated player built on its own Path object.
 */
#include "Services/VisualSources/QuartzComposer/QuartzComposerLoader.h"

#include "Framework/Path.h"
#include "Services/VisualSources/QuartzComposer/QuartzComposerPlayer.h"

VisualSource* QuartzComposerLoader::CreateSource(const Path& path) const
{
    return new QuartzComposerPlayer(Path(path.GetPath()));
}
