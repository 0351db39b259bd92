/*
 * Converts between epoch milliseconds and local-time text through wxDateTime, and supplies a
 * present that FixNow can hold still.
 */
#include "Framework/Date.h"

#include <atomic>

#include <wx/datetime.h>

namespace
{
std::atomic<bool> nowFixed{false};
std::atomic<std::int64_t> fixedNow{0};

wxDateTime toWx(std::int64_t ms)
{
    return wxDateTime(wxLongLong(ms));
}
} // namespace

Date::Date(const wchar_t* text, const wchar_t* format)
{
    // Null text, like text that does not parse, leaves the date invalid at 0 milliseconds.
    if (!text)
        return;
    wxDateTime parsed;
    wxString::const_iterator end;
    wxString input(text);
    if (parsed.ParseFormat(input, wxString(format ? format : L""), wxDefaultDateTime, &end) &&
        parsed.IsValid())
    {
        milliseconds_ = parsed.GetValue().GetValue();
        valid_ = true;
    }
}

Date Date::Now()
{
    if (nowFixed.load())
        return FromMilliseconds(fixedNow.load());
    return FromMilliseconds(wxDateTime::Now().GetValue().GetValue());
}

void Date::FixNow(const Date* date)
{
    // The date is stored before the flag is raised, so a Now() that sees the flag also finds a
    // date.
    if (date)
        fixedNow.store(date->milliseconds_);
    nowFixed.store(date != nullptr);
}

Date Date::FromMilliseconds(std::int64_t milliseconds)
{
    Date d;
    d.milliseconds_ = milliseconds;
    d.valid_ = true;
    return d;
}

std::wstring Date::FormatDate(const wchar_t* format) const
{
    if (!format || !*format || !valid_)
        return std::wstring();
    return toWx(milliseconds_).Format(wxString(format), wxDateTime::Local).ToStdWstring();
}

bool Date::IsEarlierThan(const Date& other) const
{
    return milliseconds_ < other.milliseconds_;
}

int Date::GetDaySpan() const
{
    wxDateTime d = toWx(milliseconds_);
    wxDateTime::Tm tm = d.GetTm(wxDateTime::Local);
    // Room for 366 days keeps the numbers rising across years; a common year leaves one number
    // unused. 1 March 2023 gives 2023 * 366 + 60 - 1 = 740477.
    return tm.year * 366 + d.GetDayOfYear(wxDateTime::Local) - 1;
}
