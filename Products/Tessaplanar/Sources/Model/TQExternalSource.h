#pragma once

#include "Model/VisualSources/TQSource.h"

namespace TQ
{

// A source that comes from another program (a frame-sharing server).
class TQExternalSource : public TQSource
{
public:
    using TQSource::TQSource;
};

} // namespace TQ
