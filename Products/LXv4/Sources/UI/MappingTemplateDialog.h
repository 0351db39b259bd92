#pragma once

#include "UI/ChooseMappingTemplateDialog.h"

// The choice of the mapping template a new project starts from: the library's templates, as the
// template chooser lists them, in a dialog that ends with OK (a template to start from) or Cancel
// (no new project). Loaded by the caller from "ID_MAPPING_TEMPLATE_DIALOG"; GUI thread only.
class MappingTemplateDialog : public ChooseMappingTemplateDialog
{
public:
    MappingTemplateDialog() = default;
};
