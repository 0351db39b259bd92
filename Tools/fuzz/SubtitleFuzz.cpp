// Text and SubRip files as a text cell reads them: split into lines, every line decoded, the time
// lookups at the file's own times.
#include "FuzzSupport.h"

#include <cstdlib>
#include <cstring>

#include "Services/VisualSources/FlashPlayers/TextPlayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    char* copy = static_cast<char*>(std::malloc(size + 4));
    if (!copy)
        return 0;
    if (size > 0)
        std::memcpy(copy, data, size);
    TextPlayer player;
    player.loadText(copy, static_cast<int>(size));
    std::wstring text;
    TextLine line;
    for (int i = 0; i < player.getNumLines(); ++i)
    {
        if (!player.getLineAtIndex(line, i))
            std::abort();
        player.copyText(text, line);
        TextLine due;
        for (int t : {line.startMs - 1, line.startMs, line.endMs})
        {
            player.getLineAtMillisecTime(due, t);
            player.getDeltaTimeToNextEvent(t);
            player.getDeltaTimeToPreviousEvent(t);
        }
    }
    return 0;
}
