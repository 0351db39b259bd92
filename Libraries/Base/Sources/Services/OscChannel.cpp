#include "Services/OscChannel.h"

#include <cwchar>

#include "Framework/StringTokenizer.h"

bool OscChannel::HasQualifier(wchar_t c) const
{
    StringTokenizer fields(GetName(), 1, L":");
    if (!fields.first || !fields.first->next)
        return false;
    return std::wcschr(fields.first->next->text, c) != nullptr;
}

std::wstring OscChannel::ExtractOscPath(const std::wstring& selector)
{
    StringTokenizer fields(selector.c_str(), 1, L":");
    return fields.first ? std::wstring(fields.first->text) : std::wstring();
}

void OscChannel::setReceived(float value)
{
    const bool wasHigh = GetValue() >= 0.5f;
    Channel::SetValue(value, true);
    if (!crossed_ && (GetValue() >= 0.5f) != wasHigh)
    {
        crossed_ = true;
        crossedFromHigh_ = wasHigh;
    }
}

void OscChannel::Receive(float value)
{
    const bool high = value >= 0.5f;
    if (!held_.empty())
    {
        if ((held_.back() >= 0.5f) == high || held_.size() >= kMaxHeld)
            held_.back() = value;
        else
            held_.push_back(value);
        return;
    }
    if (crossed_ && high == crossedFromHigh_)
    {
        held_.push_back(value);
        return;
    }
    setReceived(value);
}

void OscChannel::Tick()
{
    Trigger();
    crossed_ = false;
    if (!held_.empty())
    {
        const float next = held_.front();
        held_.pop_front();
        setReceived(next);
    }
}

void OscChannel::SetValue(float value, bool notify)
{
    crossed_ = false;
    held_.clear();
    Channel::SetValue(value, notify);
}
