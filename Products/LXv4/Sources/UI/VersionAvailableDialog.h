#pragma once

#include <string>

#include "System/WebWrapper.h"
#include "UI/FixedDPIFontDialog.h"

// Tells the user that a newer Morvane exists, with its description and a link to download it.
// Created, initialised, shown modally and destroyed by the start-up. GUI thread only.
class VersionAvailableDialog : public FixedDPIFontDialog
{
public:
    VersionAvailableDialog();

    void Init(const WebWrapper::SoftwareVersion& version);

    // "Morvane 2.3.0 beta is now available", cut to 254 characters, then a blank line and the
    // description.
    static std::wstring FormatMessage(const WebWrapper::SoftwareVersion& version);
    // Only web addresses are offered as the download link: the address comes from the network.
    static bool IsWebAddress(const std::wstring& url);
};
