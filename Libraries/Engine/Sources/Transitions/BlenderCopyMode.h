#pragma once

#include <cstdint>

// How a layer's picture (B) combines with the layers below it (A). The names are also the stems
// of the blend shaders.
enum BlenderCopyMode : int32_t
{
    BCM_None = 0,
    BCM_Invert = 1,
    BCM_Multiply = 2,
    BCM_Add = 3,
    BCM_Subtract = 4,
    BCM_Difference = 5,
    BCM_Exclusion = 6,
    BCM_Darken = 7,
    BCM_Lighten = 8,
    BCM_InvertMultiply = 9,
    BCM_PinLight = 10,
    BCM_HardMix = 11,
    BCM_Minimum = 12,
    BCM_Maximum = 13,
    BCM_Screen = 14,
    BCM_Overlay = 15,
    BCM_HardLight = 16,
    BCM_SoftLight = 17,
    BCM_ColorDodge = 18,
    BCM_ColorBurn = 19,
    BCM_LinearBurn = 20,
    BCM_VividLight = 21,
    BCM_LinearLight = 22,
    BCM_NoneNoAlpha = 23,
    BCM_Count = 24
};

extern const wchar_t* const blenderCopyModeNames[BCM_Count];
