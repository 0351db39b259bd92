#include "Model/Control/ControlRoom.h"

ControlRoom::ControlRoom() : root_(L"", nullptr) {}

ControlRoom::~ControlRoom()
{
    mappings_.Empty();
}
