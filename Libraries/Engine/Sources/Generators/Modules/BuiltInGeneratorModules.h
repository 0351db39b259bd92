#pragma once

class GeneratorModuleLibrary;

namespace BuiltInGeneratorModules
{
// The built-in generator modules in their fixed order, appended without the name check.
void Register(GeneratorModuleLibrary& library);
} // namespace BuiltInGeneratorModules
