#pragma once

// The engine driver feeds the displayer service of the render engine (Engine/GPU): the previews,
// the fullscreen output and the published outputs.
#include "GPU/DisplayerService.h"
