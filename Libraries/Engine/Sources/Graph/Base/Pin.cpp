/*
 * Links pins both ways; the generation starts at 1, so a stored 0 is out of date.
 */
#include "Graph/Base/Pin.h"

std::atomic<uint64_t> Pin::generation_{1};

bool Pin::Connect(Pin& input, Pin& output)
{
    if (input.direction_ != PD_Input || output.direction_ != PD_Output)
        return false;
    output.connections_.push_back(&input);
    input.connections_.push_back(&output);
    ConnectionsChanged();
    return true;
}
