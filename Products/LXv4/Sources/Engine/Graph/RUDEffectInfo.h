#pragma once

#include <string>

class Processor;

// What a layer carries for the element that runs its effect or its transition: the name of the
// effect the processor was made for, and the processor (owned by the element that made it).
struct RUDEffectInfo
{
    std::wstring name;
    Processor* processor = nullptr;
};
