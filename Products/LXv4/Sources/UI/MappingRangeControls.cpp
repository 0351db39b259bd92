/*
 * Keeps a mapping slider and its text field in step and centres a dialog over the main window.
 * Positions are hundredths of the shown value, so text passes through MappingRangePosition on its
 * way to the slider and through shown on its way back. Find has to run first; until then the
 * control pointers are null and the other methods skip them.
 */
#include "UI/MappingRangeControls.h"

#include <algorithm>
#include <cwchar>

#include <wx/dialog.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "Application/ApplicationHost.h"

namespace
{
wxString shown(float position)
{
    return wxString::Format(wxS("%5.2f"), position / 100.0);
}
} // namespace

int MappingRangePosition(const wchar_t* text, int low, int high)
{
    const double value = text ? std::wcstod(text, nullptr) : 0.0;
    // Clamping while the value is still a double keeps a huge typed number from overflowing the
    // int. With bounds 0 and 100, "1.5" becomes 150 and then 100.
    const double position = std::clamp(value * 100.0, double(low), double(high));
    return static_cast<int>(position);
}

void MappingRangePair::Find(wxWindow& dialog, const char* sliderName, const char* displayName,
                            const char* labelName)
{
    slider = XRCCTRL(dialog, sliderName, wxSlider);
    display = XRCCTRL(dialog, displayName, wxTextCtrl);
    label = labelName ? XRCCTRL(dialog, labelName, wxStaticText) : nullptr;
}

void MappingRangePair::Set(float position, bool notify)
{
    if (slider)
        slider->SetValue(static_cast<int>(position));
    if (!display)
        return;
    if (notify)
        display->SetValue(shown(position));
    else
        display->ChangeValue(shown(position));
}

void MappingRangePair::OnSlider()
{
    if (!slider || !display)
        return;
    // SetValue raises a text event before it returns. The flag makes an OnText reached from that
    // event return at once, so the slider being dragged is not set again from its own text.
    updating_ = true;
    display->SetValue(shown(float(slider->GetValue())));
    updating_ = false;
}

void MappingRangePair::OnText(int low, int high)
{
    if (updating_ || !slider || !display)
        return;
    slider->SetValue(MappingRangePosition(display->GetValue().wc_str(), low, high));
}

int MappingRangePair::GetPosition() const
{
    return slider ? slider->GetValue() : 0;
}

void MappingRangePair::Enable(bool enable, bool withLabel)
{
    if (slider)
        slider->Enable(enable);
    if (display)
        display->Enable(enable);
    if (withLabel && label)
        label->Enable(enable);
}

void CentreOverMainWindow(wxDialog& dialog)
{
    wxWindow* main = ApplicationHost::Get().GetMainWindow();
    if (!main)
        return;
    const wxRect frame = main->GetScreenRect();
    const wxSize size = dialog.GetSize();
    // Half the spare width and height goes on each side: a 400 wide dialog over a 1000 wide window
    // at x 100 lands at 100 + 300 = 400. A dialog larger than the window gets a negative offset
    // and stays centred.
    dialog.Move(frame.x + (frame.width - size.x) / 2, frame.y + (frame.height - size.y) / 2);
}
