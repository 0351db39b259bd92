/*
 * Adds a creation date and an application mode to the base recording, and builds the program's
 * kinds of action from XML. Save and Restore let the base class do its part first; Save then
 * writes onto the element found in lastElement(). Text with the old attribute names must pass
 * through RepairLegacyText before it is parsed.
 */
#include "ActionRecorder/MorvaneActionRecording.h"

#include <memory>
#include <tinyxml.h>

#include "ActionRecorder/ActionXml.h"
#include "ActionRecorder/BankChangeAction.h"
#include "ActionRecorder/CellParameterAction.h"
#include "ActionRecorder/TriggerAction.h"

MorvaneActionRecording::MorvaneActionRecording() : creationDate_(Date::Now()) {}

bool MorvaneActionRecording::Restore(TiXmlElement& element)
{
    if (!ActionRecording::Restore(element))
        return false;
    std::wstring text;
    // The name without a blank is tried first, the old one only when that is missing.
    if (ActionXml::GetText(element, "CreationDate", text) ||
        ActionXml::GetText(element, "Creation Date", text))
    {
        Date parsed(text.c_str(), kDateFormat);
        if (parsed.IsValid())
            creationDate_ = parsed;
    }
    return ActionXml::GetInt(element, "ApplicationMode", applicationMode_) ||
           ActionXml::GetInt(element, "Application Mode", applicationMode_);
}

bool MorvaneActionRecording::Save(TiXmlElement& parent)
{
    ActionRecording::Save(parent);
    TiXmlElement& element = *lastElement();
    ActionXml::SetText(element, "CreationDate", creationDate_.FormatDate(kDateFormat));
    ActionXml::SetInt(element, "ApplicationMode", applicationMode_);
    return true;
}

// Copies the text while tracking two states: inTag is set between the angle brackets, and quote
// holds the character that closes the current value, so a bracket inside a value does not end the
// tag.
void MorvaneActionRecording::RepairLegacyText(std::string& xml)
{
    // Only where an attribute name can stand: inside a start tag, outside quoted values.
    static const char* const names[] = {"Creation Date=", "Application Mode="};
    std::string out;
    out.reserve(xml.size());
    bool inTag = false;
    char quote = 0;
    for (std::size_t i = 0; i < xml.size(); ++i)
    {
        const char c = xml[i];
        if (quote)
        {
            if (c == quote)
                quote = 0;
        }
        else if (inTag)
        {
            if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
                inTag = false;
            else if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
                for (const char* name : names)
                    if (xml.compare(i + 1, std::char_traits<char>::length(name), name) == 0)
                    {
                        const std::string fixed(name);
                        // The blank before the name is kept and the one inside it dropped:
                        // Creation Date= becomes CreationDate=.
                        out += c;
                        out += fixed.substr(0, fixed.find(' '));
                        out += fixed.substr(fixed.find(' ') + 1);
                        // Creation Date= has 14 characters, so i lands on its equals sign and the
                        // loop's ++i moves to the opening quote, which must still be seen to set
                        // quote. The jump skips the append below because c is already in out.
                        i += fixed.size();
                        goto next;
                    }
        }
        else if (c == '<')
            inTag = true;
        out += c;
    next:;
    }
    xml.swap(out);
}

Action* MorvaneActionFactory::CreateActionFromXML(TiXmlElement& element)
{
    const char* name = element.Attribute("Name");
    if (!name)
        return nullptr;
    std::unique_ptr<Action> action;
    const std::string kind(name);
    if (kind == "Trigger")
        action = std::make_unique<TriggerAction>();
    else if (kind == "Bank Change")
        action = std::make_unique<BankChangeAction>();
    else if (kind == "Parameter Update")
        action = std::make_unique<CellParameterAction>();
    else
        return nullptr;
    // A partly read action is kept with its missing fields at 0.
    action->Restore(element);
    // Ownership passes to the caller; ActionRecording::Restore hands it on to AddAction.
    return action.release();
}
