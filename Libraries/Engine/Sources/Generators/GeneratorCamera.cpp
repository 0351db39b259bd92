/*
 * Builds a named camera from its XML element: the module attribute selects a registered kind,
 * whose new processor then reads the parameter children in order. The first failure ends the
 * loading with false.
 */
#include "Generators/GeneratorCamera.h"

#include <tinyxml.h>

#include "Generators/GeneratorModule.h"
#include "Graph/Base/GraphInitParams.h"

bool GeneratorCameraModuleProcessor::OnGraphInit(GraphInitParams& params)
{
    renderer_ = params.renderer;
    return true;
}

bool GeneratorCameraModuleProcessor::LoadRessources(TiXmlElement& element)
{
    for (TiXmlElement* child = element.FirstChildElement("parameter"); child;
         child = child->NextSiblingElement("parameter"))
    {
        std::wstring name, value;
        GeneratorParameterService::ParseNode(*child, name, value);
        if (!LoadParameterRessources(name, value))
            return false;
    }
    return true;
}

bool GeneratorCamera::LoadRessources(TiXmlElement& element)
{
    std::wstring module, name;
    if (!GeneratorAttribute(element, "module", module) || !GeneratorAttribute(element, "name", name))
        return false;
    GeneratorCameraModule* kind = GeneratorCameraModuleLibrary::Instance()->FindByName(module);
    if (!kind)
        return false;
    name_ = name;
    processor_.reset(kind->CreateProcessor());
    if (!processor_)
        return false;
    // The camera's other methods call through processor_ without testing it, so they may be used
    // only once loading has succeeded.
    return processor_->LoadRessources(element);
}
