#include "Model/TQOutput.h"

#include "Application/Persistency/XmlText.h"

#include <tinyxml.h>

TQOutput::TQOutput(int layerIndex, bool engineCopy) : layerIndex_(layerIndex), engineCopy_(engineCopy) {}

TQOutput::~TQOutput() = default;

void TQOutput::SaveState(TiXmlElement& parent) const
{
    if (state_)
    {
        parent.InsertEndChild(*state_);
        return;
    }
    parent.InsertEndChild(TiXmlElement("LAYEROUTPUT"));
}

bool TQOutput::RestoreState(TiXmlElement& element)
{
    if (!XmlText::HasName(element, "LAYEROUTPUT"))
        return false;
    state_ = std::make_unique<TiXmlElement>(element);
    return true;
}
