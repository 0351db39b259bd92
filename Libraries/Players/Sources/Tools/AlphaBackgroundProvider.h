#pragma once

#include <boost/scoped_ptr.hpp>

#include "Framework/T_Singleton.h"

class Path;
class ZelBitmap;

// The picture laid behind transparent snapshots so that their transparency shows in thumbnails
// and previews. Set at start-up and exit only; AddBackgroundToBitmapARGB only reads it, from any
// thread.
class AlphaBackgroundProvider : public T_Singleton<AlphaBackgroundProvider>
{
public:
    AlphaBackgroundProvider();
    ~AlphaBackgroundProvider() override;

    // Loads the background picture; false when it cannot be loaded.
    bool Init(const Path& path);
    // Lays a 32-bit bitmap over the background (tiled from the top-left corner). False without a
    // background or for another pixel type.
    bool AddBackgroundToBitmapARGB(ZelBitmap& bitmap) const;

private:
    boost::scoped_ptr<ZelBitmap> background_;
};
