#pragma once

#include "Framework/T_Installable.h"
#include "Services/DMX/DMXInterfaceService.h"

// The Robe DMX-USB interfaces of the machine, installed at start-up.
class RobeUSBService : public T_Installable<RobeUSBService>, public DMXInterfaceService
{
};
