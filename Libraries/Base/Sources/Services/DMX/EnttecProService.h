#pragma once

#include "Framework/T_Installable.h"
#include "Services/DMX/DMXInterfaceService.h"

// The Enttec DMX USB Pro interfaces of the machine, installed at start-up.
class EnttecProService : public T_Installable<EnttecProService>, public DMXInterfaceService
{
};
