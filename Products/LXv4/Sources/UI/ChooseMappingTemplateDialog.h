#pragma once

#include <string>

#include "UI/FixedDPIFontDialog.h"

class wxListBox;
class wxStaticText;

// The mapping templates of the library to choose one from, each with its description. Loaded by
// the caller from "ID_LOAD_MAPPING_TEMPLATE_DIALOG"; GUI thread only.
class ChooseMappingTemplateDialog : public FixedDPIFontDialog
{
public:
    ChooseMappingTemplateDialog() = default;

    // Lists the library's templates; the first one is selected.
    void Init();
    // The selected template's name; empty when none is selected.
    std::wstring GetSelectedTemplateName() const;

private:
    void showDescription();

    wxListBox* templates_ = nullptr;
    wxStaticText* description_ = nullptr;
};
