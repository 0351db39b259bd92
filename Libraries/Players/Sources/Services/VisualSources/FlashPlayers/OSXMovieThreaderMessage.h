#pragma once

#include "Services/VisualSources/FlashPlayers/FlashThreadClient.h"
#include "Services/VisualSources/Threading/T_ThreaderMessage.h"

namespace MozillaHost
{
enum OSXMovieThreaderMessageType
{
    OMTM_Init = 1,
    OMTM_Close = 2,
    OMTM_Start = 3,
    OMTM_Stop = 4,
    OMTM_GrabFrame = 5,
    OMTM_HasVariable = 7,
    OMTM_GetVariable = 8,
    OMTM_SetVariable = 9,
    OMTM_SetFlashVars = 10,
    OMTM_Quit = 11
};

// A request for the Flash thread and its answer; the source is the hosted movie it is for.
class OSXMovieThreaderMessage : public T_ThreaderMessage<OSXMovieThreaderMessageType, FlashThreadClient>
{
public:
    using T_ThreaderMessage::T_ThreaderMessage;
};
} // namespace MozillaHost
