/*
 * Holds recorded actions and carries them to and from XML: Restore has the installed factory build
 * each action and passes it to AddAction, while Save writes the recording's own attributes and
 * then lets each action write itself.
 */
#include "ActionRecorder/ActionRecording.h"

#include <tinyxml.h>

#include "ActionRecorder/Action.h"
#include "ActionRecorder/ActionFactory.h"
#include "ActionRecorder/ActionXml.h"

ActionRecording::ActionRecording() = default;
ActionRecording::~ActionRecording() = default;

bool ActionRecording::AddAction(Action& action)
{
    std::lock_guard<std::mutex> lock(mutex_);
    actions_.emplace_back(&action);
    return true;
}

void ActionRecording::Empty()
{
    std::lock_guard<std::mutex> lock(mutex_);
    actions_.clear();
}

bool ActionRecording::Restore(TiXmlElement& element)
{
    ActionXml::GetText(element, "Name", name_);
    ActionXml::GetDouble(element, "StopRecordingTimeStamp", stopTimeStamp_);
    ActionFactory* factory = ActionFactory::Instance();
    if (!factory)
        return true;
    // mutex_ is not held here, because AddAction locks it and a std::mutex must not be locked
    // twice by one thread.
    for (TiXmlElement* child = element.FirstChildElement("Action"); child;
         child = child->NextSiblingElement("Action"))
        if (Action* action = factory->CreateActionFromXML(*child))
            AddAction(*action);
    return true;
}

bool ActionRecording::Save(TiXmlElement& parent)
{
    auto* element = new TiXmlElement("Recording");
    parent.LinkEndChild(element);
    ActionXml::SetText(*element, "Name", name_);
    ActionXml::SetFloat(*element, "StopRecordingTimeStamp", stopTimeStamp_);
    // Set so that a derived Save can add its own attributes to the same element through
    // lastElement().
    lastElement_ = element;
    for (const auto& action : actions_)
        action->Save(*element);
    return true;
}
