#pragma once

// Codes of a source worker's single-slot mailbox.
enum VisualThreaderMessage
{
    VTM_None = 0,
    VTM_Start = 1,
    VTM_Stop = 2, // the worker loop ends after it
    VTM_Trigger = 3,
    VTM_TriggerAudio = 4,
    VTM_FrameRequest = 5 // a frame and the position to fill it for
};
