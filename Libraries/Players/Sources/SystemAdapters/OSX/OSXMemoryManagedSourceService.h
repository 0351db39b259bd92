#pragma once

#include "Services/VisualSources/MemoryManagedSourceService.h"

// The program's managed source service: at most 20 sources open.
class OSXMemoryManagedSourceService : public MemoryManagedSourceService
{
public:
    OSXMemoryManagedSourceService() : MemoryManagedSourceService(20) {}
};
