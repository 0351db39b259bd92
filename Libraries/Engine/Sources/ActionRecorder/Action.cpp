/*
 * Carries an action's shared fields to and from XML.
 */
#include "ActionRecorder/Action.h"

#include <tinyxml.h>

#include "ActionRecorder/ActionXml.h"

bool Action::Restore(TiXmlElement& element)
{
    ActionXml::GetText(element, "Name", name_);
    ActionXml::GetDouble(element, "TimeStamp", timeStamp_);
    return true;
}

bool Action::Save(TiXmlElement& parent)
{
    auto* element = new TiXmlElement("Action");
    // The parent owns the element from here on, so lastElement_ is a borrowed pointer, valid while
    // that document keeps the element.
    parent.LinkEndChild(element);
    ActionXml::SetText(*element, "Name", name_);
    // Time stamps are kept in single precision in the file.
    ActionXml::SetFloat(*element, "TimeStamp", static_cast<double>(static_cast<float>(timeStamp_)));
    lastElement_ = element;
    return true;
}
