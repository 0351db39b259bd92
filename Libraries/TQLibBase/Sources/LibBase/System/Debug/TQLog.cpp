/*
 * Formats a wide message into a growing buffer and hands it to the installed sink, or to standard
 * error if there is none.
 */
#include "LibBase/System/Debug/TQLog.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <vector>

namespace TQ
{

namespace
{

TQLog::Sink& CurrentSink()
{
    // Created on first use, so logging also works while other static objects are being
    // initialised.
    static TQLog::Sink sink;
    return sink;
}

} // namespace

void TQLog::UserLog(const char* file, int line, const wchar_t* format, ...)
{
    std::vector<wchar_t> buffer(1024);
    for (;;)
    {
        va_list args;
        // Restarted for every attempt, because vswprintf consumes the argument list.
        va_start(args, format);
        const int n = std::vswprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
        if (n >= 0)
            break;
        // vswprintf gives no needed size; grow until it fits, within reason.
        if (buffer.size() >= 65536)
        {
            buffer[buffer.size() - 1] = L'\0';
            break;
        }
        // The sizes tried are 1024, 4096, 16384 and 65536 characters.
        buffer.resize(buffer.size() * 4);
    }
    const std::wstring message(buffer.data());
    if (CurrentSink())
        CurrentSink()(file ? file : "", line, message);
    else
        std::fprintf(stderr, "%s(%d): %ls\n", file ? file : "", line, message.c_str());
}

TQLog::Sink TQLog::SetSink(Sink sink)
{
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

} // namespace TQ
