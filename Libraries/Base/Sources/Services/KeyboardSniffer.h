#pragma once

#include <string>

// Hears the label of every key pressed (learn mode, the keyboard mapping dialog).
class KeyboardSniffer
{
public:
    virtual ~KeyboardSniffer() = default;
    virtual void OnKeyboardEvent(const std::wstring& label) = 0;
};
