#pragma once

#include <string>

class MappingTemplate;

// Mapping templates and the running program: a template made from the present controller set-up
// and a template applied to the project. UI thread only.
namespace MappingTemplateHelper
{
// A new template (owned by the caller) of the present mode, bank layouts, matrix size,
// selected-layer flag, the matrix bank set's keyboard, MIDI and OSC trigger mappings and the
// control tree's node mappings.
MappingTemplate* CreateFromCurrentState(const std::wstring& name, const std::wstring& description);
// Puts the present set-up into the library under a name (a template of that name is replaced and
// keeps its description) and saves the library; false when the library file was not written.
bool StoreCurrentState(const std::wstring& name, const std::wstring& description);
// Sets the mode, clears every mapping, sets the matrix size, the selected-layer flag and the
// layouts, then the trigger and node mappings of the template; node mappings whose node or
// channel does not exist here are dropped.
void Apply(MappingTemplate& mappingTemplate);
// Apply of the library's template of that name; false when there is none.
bool ApplyByName(const wchar_t* name);
} // namespace MappingTemplateHelper
