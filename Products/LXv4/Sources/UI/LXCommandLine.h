#pragma once

#include <string>
#include <vector>

// What Morvane's command line asks for. Arguments are read from index 1: "-forcelevel N",
// "-autoplay N" (numbers in C's base 0: decimal, 0x hexadecimal, leading-0 octal; no digits read
// as 0), "-forcecrash", and any argument containing ".lx" as the project to open (the last one
// wins). Anything else, a trailing "-forcelevel" or "-autoplay" included, is ignored.
struct LXCommandLine
{
    // Project paths are kept to this many characters; a longer one is refused (logged), since a cut
    // path would name another file.
    static constexpr std::size_t kMaxPendingFile = 2047;

    int forcedLevel = -1;
    long autoplaySeconds = 0;
    bool forceCrash = false;
    std::wstring pendingFile;
    // Arguments that were not understood, for the log.
    std::vector<std::wstring> ignored;

    static LXCommandLine Parse(const std::vector<std::wstring>& arguments);
    // strtol with base 0 on wide text: reading stops at the first character that does not belong
    // to the number.
    static long ReadNumber(const std::wstring& text);
};
