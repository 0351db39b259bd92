#pragma once

#include "Model/PropertyGroup.h"

// The control variables shared by cells and layers, in the cell's list order.
struct ControlVariableEntry
{
    const wchar_t* name;
    int id;
    PropertyGroup group;
    float defaultValue;
    const wchar_t* displayName;
    bool isInt;
    int minimum;
    int maximum;
};

namespace Vocabulary
{
constexpr int kControlCount = 44;
const ControlVariableEntry* ControlVariables();
// The layer keeps the same variables in its own order: positions into ControlVariables().
const int* LayerControlOrder();
// The display name of any identifier the model knows; "Undefined" for others.
const wchar_t* GetDisplayName(int id);
} // namespace Vocabulary
