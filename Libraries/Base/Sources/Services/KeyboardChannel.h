#pragma once

#include "Services/Channel.h"

// The channel of one key, named by the key's label.
class KeyboardChannel : public Channel
{
public:
    explicit KeyboardChannel(const std::wstring& label) : Channel(label) {}
};
