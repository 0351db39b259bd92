#include "UI/FixedDPIFontDialog.h"

#include "UI/ThemeManager.h"

bool FixedDPIFontDialog::SetFont(const wxFont& font)
{
    wxFont converted(font);
    if (converted.IsOk())
        ThemeManager::Instance()->CovertFontToFixedDPI(converted);
    return wxDialog::SetFont(converted);
}
