#pragma once

#include <cstdint>
#include <string>

// A calendar date and time (milliseconds since the epoch), formatted and parsed with the toolkit's
// strftime-style syntax in local time.
class Date
{
public:
    Date() = default;
    Date(const wchar_t* text, const wchar_t* format);

    // The present, in local time; while a test has fixed it (FixNow), that date instead.
    static Date Now();
    // Fixes the present at a date, or lets it run again (null). Tests only, GUI thread.
    static void FixNow(const Date* date);

    bool IsValid() const { return valid_; }
    std::wstring FormatDate(const wchar_t* format) const;
    bool IsEarlierThan(const Date& other) const;
    // year * 366 + day of the year - 1, in local time.
    int GetDaySpan() const;

    static Date FromMilliseconds(std::int64_t milliseconds);
    std::int64_t GetMilliseconds() const { return milliseconds_; }

private:
    std::int64_t milliseconds_ = 0;
    bool valid_ = false;
};
