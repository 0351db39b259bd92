/*
 * Turns the argument list into an LXCommandLine in one pass, with ReadNumber supplying the values
 * of the numeric options.
 */
#include "UI/LXCommandLine.h"

#include <cerrno>
#include <climits>
#include <cwchar>

long LXCommandLine::ReadNumber(const std::wstring& text)
{
    // wcstol leaves errno alone on success, so an old ERANGE would be mistaken for an overflow
    // here.
    errno = 0;
    const long value = std::wcstol(text.c_str(), nullptr, 0);
    if (errno == ERANGE)
        return value < 0 ? LONG_MIN : LONG_MAX;
    return value;
}

LXCommandLine LXCommandLine::Parse(const std::vector<std::wstring>& arguments)
{
    LXCommandLine line;
    for (std::size_t i = 1; i < arguments.size(); ++i)
    {
        const std::wstring& a = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (a == L"-forcelevel" && hasValue)
        {
            // The increment consumes the value: "-forcelevel 0x10" gives 16, and "0x10" is not
            // examined as an argument itself.
            const long level = ReadNumber(arguments[++i]);
            // Where long is wider than int, 3000000000 becomes INT_MAX instead of wrapping.
            line.forcedLevel = level < INT_MIN   ? INT_MIN
                               : level > INT_MAX ? INT_MAX
                                                 : static_cast<int>(level);
        }
        else if (a == L"-autoplay" && hasValue)
            line.autoplaySeconds = ReadNumber(arguments[++i]);
        else if (a == L"-forcecrash")
            line.forceCrash = true;
        else if (a.find(L".lx") != std::wstring::npos && a.size() <= kMaxPendingFile)
            line.pendingFile = a;
        else
            line.ignored.push_back(a);
    }
    return line;
}
