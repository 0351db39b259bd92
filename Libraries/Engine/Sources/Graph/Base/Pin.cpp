#include "Graph/Base/Pin.h"

bool Pin::Connect(Pin& input, Pin& output)
{
    if (input.direction_ != PD_Input || output.direction_ != PD_Output)
        return false;
    output.connections_.push_back(&input);
    input.connections_.push_back(&output);
    return true;
}
