/*
 * Formats each diagnostic into a stack buffer, writes it to standard output with an immediate
 * flush, then hands the same text to the hook held in an atomic pointer, if one is set.
 */
#include "ZentilStreamLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace
{
std::atomic<ZentilStreamLogHook> logHook{nullptr};
}

void ZentilStreamLog(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fputs(text, stdout);
    std::fflush(stdout);
    if (ZentilStreamLogHook hook = logHook.load())
        hook(text);
}

void ZentilStreamStartLog() {}

void ZentilStreamStopLog() {}

void ZentilStreamSetLogHook(ZentilStreamLogHook hook)
{
    logHook.store(hook);
}
