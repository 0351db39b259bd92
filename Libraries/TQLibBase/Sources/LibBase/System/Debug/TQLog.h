#pragma once

#include <functional>
#include <string>

namespace TQ
{

// The mapping program's user log. Messages go to the installed sink (the shell routes them to the
// program's log file); without a sink they go to standard error. Never reports a failure.
class TQLog
{
public:
    using Sink = std::function<void(const char* file, int line, const std::wstring& message)>;

    // Wide printf-style format: "%ls" takes wide text, "%s" narrow text, "%d"/"%ld" numbers.
    static void UserLog(const char* file, int line, const wchar_t* format, ...);

    // Returns the previous sink; an empty sink restores standard error.
    static Sink SetSink(Sink sink);
};

} // namespace TQ
