#pragma once

#include "System/DatagramSocketService.h"

// Makes OSXDatagramSockets bound to the service's bind address.
class OSXDatagramSocketService : public DatagramSocketService
{
public:
    OSXDatagramSocketService();
    DatagramSocket* CreateSocket(unsigned port) override;
};
