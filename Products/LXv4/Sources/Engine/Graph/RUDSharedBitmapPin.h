#pragma once

#include "Graph/SimpleElements/BitmapPin.h"

// The pin type of every render-graph element; a sub-graph connector accepts only this type.
// An input pin holds nothing and reads through its connection. Engine thread only.
class RUDSharedBitmapPin : public BitmapPin
{
public:
    using BitmapPin::BitmapPin;
};
