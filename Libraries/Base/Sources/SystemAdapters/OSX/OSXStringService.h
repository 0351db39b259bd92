#pragma once

#include "System/StringService.h"

// The byte-counted conversions on iconv. Each call opens its own converter, so the service is
// usable from every thread at once.
class OSXStringService : public StringService
{
public:
    bool UTF16LE_to_Native(const void* input, unsigned long& inputBytes, void* output,
                           unsigned long& outputBytes) override;
    bool Native_to_UTF16LE(const void* input, unsigned long& inputBytes, void* output,
                           unsigned long& outputBytes) override;
    bool MultiByte_to_Native(const void* input, unsigned long& inputBytes, void* output,
                             unsigned long& outputBytes) override;
    bool Native_to_MultiByte(const void* input, unsigned long& inputBytes, void* output,
                             unsigned long& outputBytes) override;

private:
    static bool Run(const char* to, const char* from, const void* input, unsigned long& inputBytes,
                    void* output, unsigned long& outputBytes);
};
