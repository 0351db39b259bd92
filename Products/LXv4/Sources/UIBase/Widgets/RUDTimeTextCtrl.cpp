/*
 * Edits a time as four numbers between colons and converts it to and from a single frame count.
 * Each user edit runs through RUDTimeFields::Edit, which restores lost colons, lets Parse take
 * over the valid fields and returns clean text; rewrite then puts that text and the caret back
 * into the control. Hidden fields appear as nothing between their colons until the focus leaves,
 * when ShowAll turns them into zeros.
 */
#include "UIBase/Widgets/RUDTimeTextCtrl.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <vector>

wxIMPLEMENT_DYNAMIC_CLASS(RUDTimeTextCtrl, wxTextCtrl);

namespace
{
std::vector<std::wstring> split(const std::wstring& text)
{
    // Starts with one field, so the result has one more field than there are colons: "1::3" gives
    // "1", "" and "3", and an empty text gives one empty field.
    std::vector<std::wstring> fields(1);
    for (wchar_t c : text)
        if (c == L':')
            fields.emplace_back();
        else
            fields.back() += c;
    return fields;
}

// A whole decimal number (digits only); long enough fields are simply out of range.
bool number(const std::wstring& field, long long& value)
{
    // Twelve digits fit easily in a long long, so the sum below cannot overflow. Longer fields are
    // refused just like ones with letters.
    if (field.empty() || field.size() > 12)
        return false;
    value = 0;
    for (wchar_t c : field)
    {
        if (c < L'0' || c > L'9')
            return false;
        value = value * 10 + (c - L'0');
    }
    return true;
}

long colons(const std::wstring& text)
{
    return static_cast<long>(std::count(text.begin(), text.end(), L':'));
}
} // namespace

std::wstring FormatTimeCode(long long seconds, int frames)
{
    // Tested before negative seconds are raised to 0, so only a true zero gives dashes. As an
    // example, 3661 seconds and 5 frames give "01:01:01:05".
    if (seconds == 0 && frames == 0)
        return L"--:--:--:--";
    seconds = std::max(seconds, 0LL);
    const long long hours = seconds / 3600;
    wchar_t text[48];
    std::swprintf(text, 48, L"%02lld:%02lld:%02lld:%02d", hours, seconds / 60 - hours * 60, seconds % 60,
                  frames);
    return text;
}

void RUDTimeFields::SetFrameValue(long long n)
{
    // The fields count 100 frames to a second, so a minute is 6000 and an hour 360000. The number
    // 366105 splits into 1, 1, 1 and 5; larger numbers than this limit are cut to it.
    const long long last = static_cast<long long>(kMaxHours) * 360000 + 59 * 6000 + 59 * 100 + 99;
    n = std::clamp<long long>(n, 0, last);
    values[0] = static_cast<int>(n / 360000);
    values[1] = static_cast<int>(n % 360000 / 6000);
    values[2] = static_cast<int>(n % 6000 / 100);
    values[3] = static_cast<int>(n % 100);
    std::fill(std::begin(shown), std::end(shown), true);
}

std::int32_t RUDTimeFields::GetFrameValue() const
{
    const long long n =
        static_cast<long long>(values[0]) * 360000 + values[1] * 6000 + values[2] * 100 + values[3];
    return static_cast<std::int32_t>(std::clamp<long long>(n, 0, INT32_MAX));
}

std::wstring RUDTimeFields::Text() const
{
    std::wstring text;
    for (int i = 0; i < 4; ++i)
    {
        if (i > 0)
            text += L':';
        if (shown[i])
            text += std::to_wstring(values[i]);
    }
    return text;
}

int RUDTimeFields::Parse(std::wstring& text, long caret, bool correct)
{
    const std::vector<std::wstring> fields = split(text);
    // The results are collected here and stored only after the loop, so the correcting branch can
    // drop them and start over with a shorter text.
    bool show[4] = {false, false, false, false};
    bool kept[4] = {false, false, false, false};
    int next[4] = {values[0], values[1], values[2], values[3]};
    int wrong = 0;
    for (int i = 0; i < 4; ++i)
    {
        const std::wstring field = i < static_cast<int>(fields.size()) ? fields[i] : std::wstring();
        long long n = 0;
        if (field.empty())
            next[i] = 0;
        else if (number(field, n))
        {
            if (n <= kMaxValue[i])
            {
                next[i] = static_cast<int>(n);
                show[i] = true;
            }
            else if (correct && !text.empty())
            {
                // Makes typing overwrite when a field gets too large. With a limit of 59, typing 2
                // before 45 gives 245 with the caret after the 2; erasing the character there
                // leaves 25. At the end of a field the caret is on a colon, so the digit before it
                // goes instead.
                long at = std::clamp<long>(caret, 0, static_cast<long>(text.size()) - 1);
                if (text[at] == L':' && at > 0)
                    --at;
                std::wstring shorter = text;
                shorter.erase(at, 1);
                // Passing false limits this to one correction: a field that is still too large
                // keeps its old value.
                const int result = Parse(shorter, at, false);
                text = shorter;
                return result;
            }
            else
                kept[i] = true;
        }
        else
        {
            ++wrong;
            kept[i] = true;
        }
    }
    for (int i = 0; i < 4; ++i)
    {
        const bool empty = i >= static_cast<int>(fields.size()) || fields[i].empty();
        // A refused field keeps its old value but is shown only if that is not 0, so a letter
        // typed into an empty field leaves it empty.
        if (kept[i])
            shown[i] = values[i] != 0 && !empty;
        else
        {
            values[i] = next[i];
            shown[i] = show[i];
        }
    }
    return wrong;
}

std::wstring RUDTimeFields::Edit(std::wstring text, long& caret)
{
    if (colons(text) != 3)
    {
        const std::wstring old = Text();
        const long at = std::clamp<long>(caret, 0, static_cast<long>(old.size()));
        // One character less with a colon at the caret means that just this colon was deleted, so
        // the old text is put back.
        if (text.size() + 1 == old.size() && at < static_cast<long>(old.size()) && old[at] == L':')
            text = old;
        else if (text.size() < old.size())
        {
            // Finds the colons lost with a deleted selection. Removing "2:3" from "1:2:3:4" leaves
            // "1::4"; one colon goes back in at the caret, giving "1:::4" with two empty fields.
            const std::wstring gone = old.substr(at, old.size() - text.size());
            const std::wstring back(colons(gone), L':');
            text.insert(std::min<size_t>(at, text.size()), back);
        }
    }
    const int wrong = Parse(text, caret, true);
    // A refused character vanishes from the text, so the caret steps back: "1a:2:3:4" with the
    // caret at 2 becomes "1:2:3:4" with it at 1.
    caret = std::max<long>(0, caret - wrong);
    return Text();
}

void RUDTimeFields::ShowAll()
{
    for (int i = 0; i < 4; ++i)
    {
        if (!shown[i])
            values[i] = 0;
        shown[i] = true;
    }
}

RUDTimeTextCtrl::RUDTimeTextCtrl()
{
    Bind(wxEVT_TEXT, &RUDTimeTextCtrl::onTextChanged, this);
    Bind(wxEVT_KILL_FOCUS, &RUDTimeTextCtrl::onLoseFocus, this);
}

void RUDTimeTextCtrl::rewrite(long caret)
{
    // ChangeValue sends no text event of its own; the flag makes onTextChanged ignore one that
    // arrives meanwhile, so a rewrite is not parsed as an edit.
    updating_ = true;
    ChangeValue(fields_.Text());
    SetInsertionPoint(std::min<long>(caret, GetLastPosition()));
    updating_ = false;
}

void RUDTimeTextCtrl::SetFrameValue(long number)
{
    fields_.SetFrameValue(number);
    rewrite(caret_);
}

void RUDTimeTextCtrl::SetFrameValueStr(const wxString& text)
{
    long long n = 0;
    // Text that is not a plain number, a minus sign included, leaves the value as it was.
    if (number(text.ToStdWstring(), n))
        fields_.SetFrameValue(n);
    rewrite(caret_);
}

wxString RUDTimeTextCtrl::GetFrameValueStr() const
{
    return wxString::Format(wxS("%ld"), static_cast<long>(GetFrameValue()));
}

void RUDTimeTextCtrl::onTextChanged(wxCommandEvent& event)
{
    // The owner's own handler runs after this one.
    event.Skip();
    event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
    if (updating_)
        return;
    long caret = GetInsertionPoint();
    fields_.Edit(GetValue().ToStdWstring(), caret);
    // Remembered for rewrites that do not come from typing, such as SetFrameValue or the loss of
    // focus.
    caret_ = caret;
    rewrite(caret);
}

void RUDTimeTextCtrl::onLoseFocus(wxFocusEvent& event)
{
    fields_.ShowAll();
    rewrite(caret_);
    // The native text control needs to see the focus event as well, so it is passed on.
    event.Skip();
}
