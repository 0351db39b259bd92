/*
 * Holds a ray and its parameter range, which has no upper end by default.
 */
#pragma once

#include "GPU/Common/Vector3DF.h"

#include <limits>

namespace GPU
{

struct Ray3DF
{
    Vector3DF origin;
    Vector3DF direction;
    float tMin = 0.000001f;
    float tMax = std::numeric_limits<float>::infinity();
};

} // namespace GPU
