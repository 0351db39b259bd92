/*
 * Binds the general request template to visual sources and gives the codes of the five requests it
 * carries.
 */
#pragma once

#include "Services/VisualSources/Threading/T_ThreaderMessage.h"

class VisualSource;

enum MovieThreaderMessageType
{
    MTM_Init = 1,
    MTM_Close = 2,
    MTM_Start = 3,
    MTM_Stop = 4,
    MTM_GrabFrame = 5
};

class MovieThreaderMessage : public T_ThreaderMessage<MovieThreaderMessageType, VisualSource>
{
public:
    using T_ThreaderMessage::T_ThreaderMessage;
};
