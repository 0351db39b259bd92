// The header of a Flash movie (.swf), read from the first bytes as the hosted player reads them.
#include <cstddef>
#include <cstdint>

#include "Services/VisualSources/FlashPlayers/FlashFileHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FlashFileHeader header;
    ReadSWFHeaderBytes(data, size, &header);
    return 0;
}
