#pragma once

// An OSC input port on loopback for the length of a scope: the OSC service with one port the
// kernel picks, bound to 127.0.0.1. Whatever maps its channels must go before it does.

#include "System/DatagramSocketService.h"
#include "Services/OscService.h"
#include "SystemAdapters/OSX/OSXDatagramSocketService.h"

struct OscOnLoopback
{
    OscOnLoopback()
    {
        DatagramSocketService::Install(new OSXDatagramSocketService);
        DatagramSocketService::Instance()->SetBindAddress("127.0.0.1");
        OscService::Instance()->AddPort(0);
        started = OscService::Instance()->Start();
    }
    ~OscOnLoopback()
    {
        T_Singleton<OscService>::Reset();
        DatagramSocketService::Uninstall();
    }
    OscOnLoopback(const OscOnLoopback&) = delete;
    OscOnLoopback& operator=(const OscOnLoopback&) = delete;
    bool started = false;
};
