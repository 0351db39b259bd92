/*
 * Gathers TQLog messages in a vector by swapping in a sink and putting the earlier one back on
 * destruction, so nested captures must end in reverse order.
 */
#pragma once

#include "LibBase/System/Debug/TQLog.h"

#include <string>
#include <vector>

namespace TQ
{

// Collects the user log for the lifetime of the object.
class LogCapture
{
public:
    LogCapture()
    {
        previous_ =
            TQLog::SetSink([this](const char*, int, const std::wstring& m) { messages.push_back(m); });
    }
    ~LogCapture() { TQLog::SetSink(previous_); }

    // Matches a substring within any single message.
    bool Contains(const std::wstring& text) const
    {
        for (const auto& m : messages)
            if (m.find(text) != std::wstring::npos)
                return true;
        return false;
    }

    std::vector<std::wstring> messages;

private:
    TQLog::Sink previous_;
};

} // namespace TQ
