#include "Model/VisualLibraryElement.h"

#include "Model/ModelHost.h"

#include <tinyxml.h>

VisualLibraryElement& VisualLibraryElement::Instance()
{
    static VisualLibraryElement library;
    return library;
}

void VisualLibraryElement::Save(TiXmlElement& parent) const
{
    if (ModelHost::Get().SaveLibrary(parent))
        return;
    if (kept_)
        parent.InsertEndChild(*kept_);
    else
        parent.InsertEndChild(TiXmlElement("LIBRARY"));
}

bool VisualLibraryElement::Restore(TiXmlElement& element)
{
    bool handled = false;
    bool result = ModelHost::Get().RestoreLibrary(element, handled);
    if (handled)
        return result;
    kept_ = std::make_unique<TiXmlElement>(element);
    return true;
}

void VisualLibraryElement::Clear()
{
    kept_.reset();
}
