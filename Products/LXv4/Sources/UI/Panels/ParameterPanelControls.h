/*
 * Holds pointers to the parameter panel's controls, grouped by notebook page, so that the panel's
 * sources reach a control by name instead of looking it up each time. The struct is nested in
 * ParameterPanel, which forward-declares it and keeps the one instance through a unique_ptr. The
 * handler code binds events to these pointers, reads the user's values from them and sets them
 * after a preset or a linked edit. A pointer stays null until it is filled.
 */
#pragma once

// The parameter panel's controls, found in the window's resources by id. Private to the panel's
// sources.

#include <array>

#include "UI/Panels/ParameterPanel.h"

// Plain pointers without a destructor: dropping the struct destroys no control.
struct ParameterPanel::Controls
{
    // Visual page.
    ZelRoundedPanel* visualSub = nullptr;
    RUDStaticBitmap* visualIcon = nullptr;
    ZelHSlider* speed = nullptr;
    LXScratchWheelButton* scratch = nullptr;
    ZelHSlider* scratchSensitivity = nullptr;
    ZelRotaryButton* volume = nullptr;
    ZelStaticText* volumeLabel = nullptr;
    ZelRadioGroup* play = nullptr;
    // Gives the loop start for MLPS and the loop length for MLPE.
    RUDPlaybackControl* playback = nullptr;
    RUDToggleButton* createThumb = nullptr;
    ZelRadioGroup* priority = nullptr;
    ZelRadioGroup* layerAssignment = nullptr;
    wxTextCtrl* text = nullptr;
    RUDTimeTextCtrl* timecode = nullptr;
    ZelStaticText* timecodeText = nullptr;
    ZelStaticText* priorityLabel = nullptr;
    ZelStaticText* layerAssignmentLabel = nullptr;
    ZelStaticText* flashTextLabel = nullptr;
    RUDToggleButton* visualPrev = nullptr;
    RUDToggleButton* visualNext = nullptr;
    // Effect page.
    ZelRoundedPanel* effectSub = nullptr;
    ZelRoundedPanel* effectSelection = nullptr;
    RUDStaticBitmap* effectIcon = nullptr;
    ZelStaticText* effectName = nullptr;
    ZelStaticText* prevEffectName = nullptr;
    ZelStaticText* nextEffectName = nullptr;
    // Index 0 to 3 belongs to FXP1 to FXP4.
    std::array<ZelHSlider*, 4> fxParam{};
    std::array<ZelStaticText*, 4> fxText{};
    RUDToggleButton* effectPrev = nullptr;
    RUDToggleButton* effectNext = nullptr;
    // Its moves go to a control node, not to a variable.
    ZelHSlider* effectSelect = nullptr;
    // Transition page.
    ZelRoundedPanel* transitionSub = nullptr;
    ZelRoundedPanel* transitionSelection = nullptr;
    RUDStaticBitmap* transitionIcon = nullptr;
    ZelStaticText* prevTransitionName = nullptr;
    ZelStaticText* nextTransitionName = nullptr;
    ZelStaticText* transitionName = nullptr;
    RUDToggleButton* transitionPrev = nullptr;
    RUDToggleButton* transitionNext = nullptr;
    std::array<ZelHSlider*, 4> txParam{};
    std::array<ZelStaticText*, 4> txText{};
    ZelHSlider* fadeTime = nullptr;
    ZelStaticText* fadeTimeLabel = nullptr;
    // Mixing page.
    ZelRoundedPanel* mixingSub = nullptr;
    ZelHSlider* transparency = nullptr;
    ZelRadioGroup* maskMode = nullptr;
    // One control for three variables: MSKC, MSKW and MSKS.
    RUDMaskingControl* mask = nullptr;
    ZelRotaryButton* red = nullptr;
    ZelRotaryButton* green = nullptr;
    ZelRotaryButton* blue = nullptr;
    RUDLabelToggleButton* mixingPreset = nullptr;
    RUDLabelToggleButton* copyMode = nullptr;
    // Position/Size page.
    ZelRoundedPanel* positionSub = nullptr;
    ZelRadioGroup* shape = nullptr;
    ZelHSlider* tiling = nullptr;
    // Shares POSX, POSY, SIZX and SIZY with the sliders below, so a handler that writes from one
    // side also sets the other.
    RUDPositionControl* positionControl = nullptr;
    std::array<ZelHSlider*, 3> position{};
    std::array<ZelHSlider*, 2> size{};
    std::array<ZelHSlider*, 3> rotation{};
    // X, Y, Z order; on is stored as 1.0 and off as 0.0.
    std::array<RUDToggleButton*, 3> rotationMode{};
    RUDLabelToggleButton* positionPreset = nullptr;
    // Output page.
    ZelRoundedPanel* outputSub = nullptr;
    wxChoice* outputChoice = nullptr;
    RUDToggleButton* surfacePrev = nullptr;
    RUDToggleButton* surfaceNext = nullptr;
    RUDToggleButton* editOutput = nullptr;
};
