#include "SystemAdapters/WXW/WXWSysTime.h"

#include <cstdint>
#include <mutex>

#include <wx/datetime.h>

namespace
{
// Process-wide base, set by the first call (during start-up, before worker threads exist).
wxDateTime& baseTime()
{
    static wxDateTime base;
    return base;
}
std::once_flag baseOnce;
} // namespace

int WXWSysTime::GetMilliSecs()
{
    std::call_once(baseOnce, [] { baseTime() = wxDateTime::UNow(); });
    wxLongLong elapsed = wxDateTime::UNow().GetValue() - baseTime().GetValue();
    return static_cast<int>(static_cast<std::uint32_t>(elapsed.GetValue() & 0xFFFFFFFFll));
}
