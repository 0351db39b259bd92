/*
 * Fixes the integer identifiers by which the variables of cells, layers and mixer outputs are told
 * apart, all of them compile-time constants. Because files store the numbers, changing the letters
 * of a code breaks the match with values already saved; renaming a constant does not.
 */
#pragma once

#include "Framework/FourCC.h"

// Variable identifiers are four-character codes (MakeFourCC, FourCCToString, FourCCFromString in
// Framework/FourCC.h); files store them as decimal integers.

// The variable vocabulary of cells, layers and mixer outputs.
namespace VarID
{
// Codes must stay distinct: a lookup by identifier cannot separate two equal ones, and a switch
// naming both does not compile.
constexpr int VISUAL = MakeFourCC("VISU");
constexpr int EFFECT = MakeFourCC("EFCT");
constexpr int TRANSITION = MakeFourCC("TRST");
constexpr int TEXT = MakeFourCC("TEXT");
constexpr int PRIORITY = MakeFourCC("PRTY");
constexpr int LAYERASSIGN = MakeFourCC("LRAS");
constexpr int LAYERPROPS = MakeFourCC("LPRP");
constexpr int RENDERLAYEROUTPUTENABLED = MakeFourCC("RLEN");
constexpr int MOVIESPEED = MakeFourCC("MSPD");
constexpr int MOVIESCRATCH = MakeFourCC("MSCR");
constexpr int MOVIESCRATCHSENSITIVITY = MakeFourCC("MSCS");
constexpr int MOVIELOOPMODE = MakeFourCC("MLPM");
constexpr int MOVIELOOPSTART = MakeFourCC("MLPS");
// The letters do not follow the constant's name, but they are what gets stored, so they stay.
constexpr int MOVIELOOPLENGTH = MakeFourCC("MLPE");
constexpr int MOVIELOOPPOSITION = MakeFourCC("MLPO");
constexpr int MOVIEAUDIOVOLUME = MakeFourCC("MLAV");
constexpr int MOVIESNAPSHOTTIME = MakeFourCC("MLAS");
constexpr int TIMECODEOFFSET = MakeFourCC("TCOF");
constexpr int TRANSPARENCY = MakeFourCC("TRSP");
constexpr int COPYMODE = MakeFourCC("CPMD");
constexpr int MASKTYPE = MakeFourCC("MSKT");
constexpr int MASKCENTER = MakeFourCC("MSKC");
constexpr int MASKWIDTH = MakeFourCC("MSKW");
constexpr int MASKSMOOTH = MakeFourCC("MSKS");
// Padded with an underscore to fill four characters.
constexpr int RED = MakeFourCC("RED_");
constexpr int GREEN = MakeFourCC("GREN");
constexpr int BLUE = MakeFourCC("BLUE");
constexpr int FXPARAM1 = MakeFourCC("FXP1");
// The later effect and transition parameters differ from the first only in the top byte.
constexpr int FXPARAM2 = FXPARAM1 + (1 << 24);
// Adds 33554432 to the first number. With ASCII codes even the step of 3 keeps the top byte below
// 128, so the sum stays a positive int.
constexpr int FXPARAM3 = FXPARAM1 + (2 << 24);
constexpr int FXPARAM4 = FXPARAM1 + (3 << 24);
constexpr int TRIGGERED = MakeFourCC("TRIG");
constexpr int FADETIME = MakeFourCC("FADT");
constexpr int FADE = MakeFourCC("FADE");
// A second series with the same spacing: parameter i, counted from 0, is the first plus i << 24.
constexpr int TXPARAM1 = MakeFourCC("TXP1");
constexpr int TXPARAM2 = TXPARAM1 + (1 << 24);
constexpr int TXPARAM3 = TXPARAM1 + (2 << 24);
constexpr int TXPARAM4 = TXPARAM1 + (3 << 24);
constexpr int POSITIONX = MakeFourCC("POSX");
constexpr int POSITIONY = MakeFourCC("POSY");
constexpr int POSITIONZ = MakeFourCC("POSZ");
constexpr int ROTATIONX = MakeFourCC("ROTX");
constexpr int ROTATIONY = MakeFourCC("ROTY");
constexpr int ROTATIONZ = MakeFourCC("ROTZ");
// The mode codes begin with RTM because ROTX, ROTY and ROTZ are already taken by the rotations.
constexpr int ROTATIONXMODE = MakeFourCC("RTMX");
constexpr int ROTATIONYMODE = MakeFourCC("RTMY");
constexpr int ROTATIONZMODE = MakeFourCC("RTMZ");
constexpr int SIZEX = MakeFourCC("SIZX");
constexpr int SIZEY = MakeFourCC("SIZY");
constexpr int TILING = MakeFourCC("TILE");
constexpr int SHAPE = MakeFourCC("SHAP");
constexpr int RENDERLAYERIDX = MakeFourCC("RLID");

// Mixer-output identifiers, named by the display-name table.
constexpr int OTS0 = MakeFourCC("OTS0");
// These four are spelled out one by one, not derived by adding to the first.
constexpr int OTP1 = MakeFourCC("OTP1");
constexpr int OTP2 = MakeFourCC("OTP2");
constexpr int OTP3 = MakeFourCC("OTP3");
constexpr int OTP4 = MakeFourCC("OTP4");
constexpr int OFUA = MakeFourCC("OFUA");
constexpr int OFUB = MakeFourCC("OFUB");
constexpr int OTED = MakeFourCC("OTED");
constexpr int OXFD = MakeFourCC("OXFD");
constexpr int ORLI = MakeFourCC("ORLI");
constexpr int OTSL = MakeFourCC("OTSL");
constexpr int OFAT = MakeFourCC("OFAT");
} // namespace VarID
