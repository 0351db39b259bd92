#pragma once

#include <string>

#include "Framework/T_Installable.h"

class Path;

// What the visual library asks the user when a project names a media file that is not where it
// was: the dialog of the settings layer answers, tests install their own answers. Without an
// installed dialog the file is skipped.
class I_LocateFileDialog : public T_Installable<I_LocateFileDialog>
{
public:
    enum Choice
    {
        Choice_Cancel = 1,
        Choice_Skip = 2,
        Choice_SkipAll = 3,
        Choice_Locate = 4
    };

    // Shows "The file %ls could not be found. Do you want to select the file manually?" for the
    // file's name. For Locate, located is the file the user chose, or empty when the file dialog
    // was dismissed.
    virtual int Ask(const Path& missing, std::wstring& located) = 0;
};
