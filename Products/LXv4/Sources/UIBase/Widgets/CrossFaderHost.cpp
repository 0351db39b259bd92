/*
 * Builds the control path of a layer output from the mapping mode or the layer's index.
 */
#include "UIBase/Widgets/CrossFaderHost.h"

#include <cwchar>

#include "Model/Layer.h"
#include "Model/Project.h"

std::wstring CrossFaderHost::OutputBasePath(const Layer* layer)
{
    if (!layer)
        return std::wstring();
    if (Project::Exists() && Project::Instance()->GetMappingOnSelectedLayer())
        return L"/layeroutput/selected";
    wchar_t path[128];
    // Index 0 gives 8, index 7 gives 1.
    std::swprintf(path, 128, L"/layeroutput/%d", 8 - layer->GetIndex());
    return path;
}
