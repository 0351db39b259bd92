#pragma once

// What the dialog tests share: the window's resource file, and a toolkit on a virtual display
// whose own complaints go to the test's output (never into a message box), with every resource
// handler installed.

#include <string>

#include <wx/log.h>
#include <wx/xrc/xmlres.h>

#include "Testing/ToolkitGuiTest.h"

namespace dialogtest
{
inline const std::string kResourceFile = MRV_SOURCE_DIR "/Products/LXv4/Sources/UI/Resources/lx4.xrc";

class DialogGuiTest : public ToolkitGuiTest
{
protected:
    static void StartDialogToolkit(const char* suite)
    {
        StartToolkit({"1920x1080x24"}, suite);
        if (!toolkit_)
            return;
        delete wxLog::SetActiveTarget(new wxLogStderr());
        wxXmlResource::Get()->InitAllHandlers();
    }
};
} // namespace dialogtest
