/*
 * Formats a message, prefixes it with local time and process id, and hands the finished line to
 * standard error in one write, bypassing stdio buffering.
 */
#include "Compohost/CompohostLog.h"

#include <sys/time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>

void CompohostLog(const char* format, ...)
{
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    // Longer messages are cut to 1023 characters plus the terminator.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    timeval now{};
    gettimeofday(&now, nullptr);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    char line[1200];
    const int length = std::snprintf(line, sizeof line, "%s.%03d Compohost[%d] %s\n", stamp,
                                     static_cast<int>(now.tv_usec / 1000), static_cast<int>(getpid()), text);
    // snprintf returns the untruncated length, so it is capped at 1199 here.
    if (length > 0)
        (void)!write(STDERR_FILENO, line,
                     static_cast<size_t>(length < static_cast<int>(sizeof line) ? length : sizeof line - 1));
}
