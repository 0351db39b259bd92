/*
 * Wraps an object's content in one named XML element and, for text, in a small document around
 * that element. Save and Restore deal with the element and its name, while subclasses fill and
 * read it through saveContent and restoreContent; ToString and FromString pass the same content
 * through text.
 */
#include "Model/Persistency/Persistent.h"

#include "Model/Persistency/XmlText.h"
#include "Files/XmlInput.h"
#include "Framework/Trace.h"

#include <tinyxml.h>

Persistent::Persistent(const wchar_t* elementName) : elementName_(elementName ? elementName : L"") {}

void Persistent::Save(TiXmlElement& parent) const
{
    TiXmlElement element(XmlText::ToUtf8(elementName_));
    // InsertEndChild stores a copy, so the content must be complete before the insertion; anything
    // added to element afterwards would be lost.
    saveContent(element);
    parent.InsertEndChild(element);
}

bool Persistent::Restore(TiXmlElement& element)
{
    if (XmlText::GetName(element) != elementName_)
        return false;
    return restoreContent(element);
}

std::wstring Persistent::ToString() const
{
    TiXmlDocument document;
    TiXmlElement clipboard("CLIPBOARDDATA");
    Save(clipboard);
    document.InsertEndChild(clipboard);
    // The stream form: no declaration, no indentation, no line breaks.
    std::string text;
    text << document;
    return XmlText::FromUtf8(text);
}

bool Persistent::FromString(const std::wstring& text)
{
    std::string utf8 = XmlText::ToUtf8(text);
    std::string refused;
    // Nothing of the object has been touched yet, so refused text leaves it as it was.
    if (!XmlInput::Prepare(utf8, &refused))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Pasted data refused: %ls",
                       XmlText::FromUtf8(refused).c_str());
        return false;
    }
    TiXmlDocument document;
    document.Parse(utf8.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error())
        return false;
    TiXmlNode* clipboard = document.FirstChild("CLIPBOARDDATA");
    if (!clipboard)
        return false;
    TiXmlElement* element = clipboard->FirstChildElement();
    if (!element)
        return false;
    return restoreContent(*element);
}
