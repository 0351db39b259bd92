#pragma once

#include <cstdint>
#include <string>

#include <wx/textctrl.h>

// A time as four colon-separated fields: hours, minutes, seconds and a fourth field of 0 to 29,
// stored as one number (hours x 360000 + minutes x 6000 + seconds x 100 + fourth). A field can be
// hidden (empty in the text) while it is being edited. No toolkit here, so the editing rules are
// tested as they are.
struct RUDTimeFields
{
    // Hours are bounded so that the number always fits a positive 32-bit offset.
    static constexpr int kMaxHours = 5964;
    static constexpr int kMaxValue[4] = {kMaxHours, 59, 59, 29};

    int values[4] = {0, 0, 0, 0};
    bool shown[4] = {true, true, true, true};

    // Negative numbers give 0, numbers beyond the last hour the last hour's.
    void SetFrameValue(long long number);
    std::int32_t GetFrameValue() const;
    // The four fields joined by ":", hidden ones empty: always three colons.
    std::wstring Text() const;
    // Reads the text's first four fields; answers the number of fields that are not numbers. With
    // correction, a field out of range loses one character at the caret (the one before it when
    // the caret is on a ':') and the shortened text is read again, without correction; text then
    // holds the shortened text.
    int Parse(std::wstring& text, long caret, bool correct);
    // What an edit of the text leaves: colons that went missing are put back, the text is read with
    // correction, and the caret moves back by the fields that were not numbers. Answers the text to
    // show and sets caret to where the insertion point goes.
    std::wstring Edit(std::wstring text, long& caret);
    // Leaving the field: hidden fields become 0 and every field is shown.
    void ShowAll();
};

// The time-code text: "HH:MM:SS:FF" (hours in as many digits as they take, never negative), or
// "--:--:--:--" when both are 0.
std::wstring FormatTimeCode(long long seconds, int frames);

// The editable time field of the parameter panel (a layer's time-code offset). GUI thread only.
class RUDTimeTextCtrl : public wxTextCtrl
{
public:
    RUDTimeTextCtrl();

    void SetFrameValue(long number);
    // A text that is not a number leaves the values and only rewrites the text.
    void SetFrameValueStr(const wxString& text);
    std::int32_t GetFrameValue() const { return fields_.GetFrameValue(); }
    wxString GetFrameValueStr() const;
    const RUDTimeFields& GetFields() const { return fields_; }

private:
    void rewrite(long caret);
    void onTextChanged(wxCommandEvent& event);
    void onLoseFocus(wxFocusEvent& event);

    bool updating_ = false;
    RUDTimeFields fields_;
    long caret_ = 1;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(RUDTimeTextCtrl);
};
