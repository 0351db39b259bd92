#pragma once

#include "Framework/ObservableData.h"

// Tells the observers of a cell or a layer that its content or state changed.
class CellObserverData : public ObservableData
{
};
