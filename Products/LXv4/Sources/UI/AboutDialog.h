#pragma once

#include <string>

#include "UI/FixedDPIFontDialog.h"

// The program's picture, full name with version, source revision and build date. Loaded by the
// caller from "ID_ABOUT_DIALOG". GUI thread only.
class AboutDialog : public FixedDPIFontDialog
{
public:
    AboutDialog() = default;

    bool Init();

    // "<full title>\n\ngit <revision>\nBuild YYYY/MM/DD": the build date keeps its day only.
    static std::wstring FormatText(const std::wstring& title, const std::string& revision,
                                   const std::string& buildDate);
};
