#pragma once

class wxDialog;
class wxSlider;
class wxStaticText;
class wxTextCtrl;
class wxWindow;

// One slider of a mapping dialog's range (minimum, maximum or sensitivity) with the text that shows
// it: a slider position p shows as p / 100 with two decimals, and a number typed into the text
// moves the slider to 100 times it, within the pair's bounds. GUI thread only.
class MappingRangePair
{
public:
    // Looks the three controls up in the dialog; a label name may be null.
    void Find(wxWindow& dialog, const char* slider, const char* display, const char* label);
    // The slider at the position (truncated) and the text showing it. With notify the text is set
    // as the control's value, so that the text handler sets the slider once more from the
    // two-decimal text; otherwise without a text-change notification.
    void Set(float position, bool notify);
    // Slider moved: the text follows.
    void OnSlider();
    // Text typed: the slider follows, clamped to [low, high]; the text keeps what was typed.
    void OnText(int low, int high);
    int GetPosition() const;
    void Enable(bool enable, bool withLabel);

    wxSlider* slider = nullptr;
    wxTextCtrl* display = nullptr;
    wxStaticText* label = nullptr;

private:
    bool updating_ = false; // set while OnSlider writes the text
};

// The slider position a typed text stands for: the number the text starts with (0 when it starts
// with none) times 100, clamped to [low, high] and truncated.
int MappingRangePosition(const wchar_t* text, int low, int high);

// Puts the dialog, keeping its size, centred over the application's main window (when there is
// one).
void CentreOverMainWindow(wxDialog& dialog);
