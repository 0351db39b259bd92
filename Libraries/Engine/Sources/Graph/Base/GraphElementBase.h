#pragma once

#include "GPUService/TextureAllocator.h"

// A graph element names itself and allocates its textures through the GPU service.
using GraphElementBase = GPU::TextureAllocator;
