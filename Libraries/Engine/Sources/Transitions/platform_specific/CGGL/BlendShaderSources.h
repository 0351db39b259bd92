#pragma once

#include <string>

#include "Transitions/BlenderCopyMode.h"

// GLSL of the blend pixel shaders, compiled under the blender's pixel profile (whose prelude
// declares the samplers). A on unit 0, B on unit 1; "texcoAFix" and "texcoBFix" place each
// picture's rectangle in its texture, "factor_A" and "factor_B" are the transition's weights.
//
// Every mode but "none_no_alpha" mixes as
//   wA = 1 - (1 - factor_A) * B.a,  wB = factor_B * B.a
//   rgb = A.rgb * wA + mode(A.rgb, B.rgb) * wB,  alpha = A.a * wA + wB   (all clamped to 0..1,
//   the result by the 8-bit target it is written to)
// so where the layer is transparent the layers below stay untouched, and a linear fade at full
// level is a plain "over". "none_no_alpha" ignores B's alpha: A * factor_A + B * factor_B.
//
// The modes that GL's blend equations express exactly when factor_A + factor_B = 1 (none,
// invert, multiply, invert_multiply, screen) also have a one-texture form, drawn with blending
// straight onto the target that holds A: B on unit 0, "texcoBFix" and "factor_B" as above. Its
// output is what the blend equation of OntoBlending combines with the target:
//   s = factor_B * B.a, and rgb = A.rgb * (1 - s) + mode(A.rgb, B.rgb) * s, alpha = A.a * (1 - s) + s.
namespace BlendShaderSources
{
std::wstring Get(BlenderCopyMode mode);
// The one-texture form of a mode; empty for a mode without one.
std::wstring GetOnto(BlenderCopyMode mode);
// Several layers mixed in one pass, each as Get's shader mixes it over the result of the one
// before (clamped to 0..1 as a target would keep it): with `below`, A on unit 0 and the layers
// on the units after it, else the layers from unit 0 over a transparent picture. Layer i's
// weights are "factor_A_i" and "factor_B_i". Where stages[i] is given (a colour stage's
// "vec4 stage(vec4 c, vec4 p)"), layer i's picture goes through it, with "stage_param_i" as p,
// before it is mixed. Unit u reads at the coordinates of unit coordinates[u] (one at or before
// it), where given, else at its own. Empty for more units than a mapping for shaders holds.
std::wstring GetBatch(bool below, const BlenderCopyMode* modes, int count,
                      const char* const* stages = nullptr, const int* coordinates = nullptr);
} // namespace BlendShaderSources
