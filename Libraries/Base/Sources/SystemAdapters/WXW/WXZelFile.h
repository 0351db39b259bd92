#pragma once

#include "System/ZelFile.h"

// Prints UTF-16LE (no byte-order mark; the XML writer adds it) and reads text by its mark.
class WXZelFile : public ZelFile
{
public:
    explicit WXZelFile(FILE* stream) : ZelFile(stream) {}

    int Printf(const wchar_t* format, ...) override;
    int Puts(const wchar_t* text) override;
    bool GetTextContent(std::wstring& text) override;
};
