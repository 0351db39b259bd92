/*
 * Turns an object into one named XML element and back, leaving the element's content to the
 * derived class. Save makes the element and Restore checks its name, and each then hands it to the
 * virtual saveContent or restoreContent. ToString and FromString carry the same content as the
 * text of a small clipboard document. Derived classes read attributes through the restoreAttribute
 * overloads, which end in one shared template that decides between storing, keeping and refusing a
 * value. The element name given at construction serves the check as well as the log messages.
 */
#include "Persistency/Persistent.h"

#include "LibBase/System/Debug/TQLog.h"
#include "LibBase/System/Debug/TQStringConvert.h"
#include "Persistency/TQFiles.h"

#include <tinyxml2.h>

#include <cstdint>

using namespace tinyxml2;

namespace TQ
{

namespace
{

// Maps a query result to the reader's outcome; the value is stored only on success.
template <class Local, class Target>
bool Finish(XMLError result, const Local& local, Target& value, const char* nodeName, const char* name,
            const wchar_t* typeWord, bool optional)
{
    // local comes in by reference because the callers run the query in the same argument list. The
    // order in which arguments are evaluated is unspecified, so a copy could be made before the
    // query has filled the variable.
    switch (result)
    {
    case XML_SUCCESS:
        // The cast widens the value where the target is a long or unsigned long; for the other
        // types it changes nothing.
        value = static_cast<Target>(local);
        return true;
    case XML_NO_ATTRIBUTE:
        // Absence counts as success here, so the caller must set its default beforehand and cannot
        // tell the two cases apart: with value at 7 and no attribute, the result is true and value
        // stays 7.
        if (optional)
            return true;
        TQLog::UserLog(__FILE__, __LINE__, L"Node name '%ls' expected attribute '%ls' of type %ls",
                       TQStringConvert::Convert(std::string(nodeName)).c_str(),
                       TQStringConvert::Convert(std::string(name)).c_str(), typeWord);
        return false;
    // Being optional excuses only absence. An attribute that is present but holds, say, abc for an
    // int fails here all the same.
    case XML_WRONG_ATTRIBUTE_TYPE:
        TQLog::UserLog(__FILE__, __LINE__,
                       L"Node name '%ls' expected attribute '%ls' of type %ls, but attribute has wrong type",
                       TQStringConvert::Convert(std::string(nodeName)).c_str(),
                       TQStringConvert::Convert(std::string(name)).c_str(), typeWord);
        return false;
    // TinyXML-2's typed attribute queries return just the three codes above; this branch covers
    // the rest of the enum.
    default:
        return false;
    }
}

} // namespace

// A null name becomes an empty string, since building a std::string from a null pointer is
// undefined.
Persistent::Persistent(const char* elementName) : elementName_(elementName ? elementName : "") {}

Persistent::~Persistent() = default;

void Persistent::Save(XMLElement* parent) const
{
    // TinyXML-2 nodes belong to the document that made them, and InsertEndChild takes only nodes
    // of the same document, so the parent's own document has to make the element.
    XMLElement* element = parent->GetDocument()->NewElement(elementName_.c_str());
    // The content is written before the element is linked into the tree, so saveContent cannot
    // look at the element's parent or siblings.
    saveContent(element);
    parent->InsertEndChild(element);
}

bool Persistent::Restore(const XMLElement* element)
{
    // A null element, as FirstChildElement gives when nothing matches, is refused and logged like
    // a wrong name, with an empty found name.
    const char* found = element ? element->Name() : "";
    if (!element || elementName_ != found)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Node name '%ls' expected but '%ls' found",
                       TQStringConvert::Convert(elementName_).c_str(),
                       TQStringConvert::Convert(std::string(found ? found : "")).c_str());
        return false;
    }
    return restoreContent(element);
}

std::string Persistent::ToString() const
{
    XMLDocument doc(true, PRESERVE_WHITESPACE);
    XMLElement* root = doc.NewElement("CLIPBOARDDATA");
    doc.InsertEndChild(root);
    // Save puts the object's element below the root, which is the nesting FromString looks for.
    Save(root);
    XMLPrinter printer;
    doc.Print(&printer);
    // The text is copied because CStr points into the printer's own buffer, which is gone after
    // the return.
    return std::string(printer.CStr());
}

bool Persistent::FromString(const std::string& text)
{
    XMLDocument doc(true, PRESERVE_WHITESPACE);
    // Pasted text that is not one of our documents is common: refused without a log line.
    std::string error;
    if (!TQFiles::ParseDocument(doc, text, error))
        return false;
    const XMLElement* root = doc.FirstChildElement("CLIPBOARDDATA");
    if (!root)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"could not find master node");
        return false;
    }
    // Text or comments before the first child element are skipped, and elements after it are
    // ignored.
    const XMLElement* child = root->FirstChildElement();
    if (!child)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"could not find any child elements");
        return false;
    }
    return restoreContent(child);
}

bool Persistent::restoreAttribute(const char* nodeName, const XMLElement* e, const char* name, int& value,
                                  bool optional)
{
    // The query writes to a local, so a failed read cannot disturb the caller's variable.
    int local = 0;
    return Finish(e->QueryIntAttribute(name, &local), local, value, nodeName, name, L"int", optional);
}

bool Persistent::restoreAttribute(const char* nodeName, const XMLElement* e, const char* name,
                                  unsigned int& value, bool optional)
{
    unsigned local = 0;
    return Finish(e->QueryUnsignedAttribute(name, &local), local, value, nodeName, name, L"unsigned",
                  optional);
}

// The stored format's long is 32 bits wide, whatever the platform's long is.
bool Persistent::restoreAttribute(const char* nodeName, const XMLElement* e, const char* name, long& value,
                                  bool optional)
{
    // QueryIntAttribute writes through an int pointer, and a long may be wider than that, so its
    // address could not be passed directly.
    int local = 0;
    return Finish(e->QueryIntAttribute(name, &local), local, value, nodeName, name, L"long", optional);
}

bool Persistent::restoreAttribute(const char* nodeName, const XMLElement* e, const char* name,
                                  unsigned long& value, bool optional)
{
    unsigned local = 0;
    return Finish(e->QueryUnsignedAttribute(name, &local), local, value, nodeName, name, L"unsigned long",
                  optional);
}

bool Persistent::restoreAttribute(const char* nodeName, const XMLElement* e, const char* name, bool& value,
                                  bool optional)
{
    // TinyXML-2 accepts numbers as well as true and false for a bool; a nonzero number counts as
    // true.
    bool local = false;
    return Finish(e->QueryBoolAttribute(name, &local), local, value, nodeName, name, L"bool", optional);
}

bool Persistent::restoreAttribute(const char* nodeName, const XMLElement* e, const char* name, double& value,
                                  bool optional)
{
    double local = 0.0;
    return Finish(e->QueryDoubleAttribute(name, &local), local, value, nodeName, name, L"double", optional);
}

bool Persistent::restoreAttribute(const char* nodeName, const XMLElement* e, const char* name, float& value,
                                  bool optional)
{
    float local = 0.0f;
    return Finish(e->QueryFloatAttribute(name, &local), local, value, nodeName, name, L"float", optional);
}

// The const member overloads supply this object's element name for the log messages and leave the
// work to the static ones.
bool Persistent::restoreAttribute(const XMLElement* e, const char* name, int& value, bool optional) const
{
    return restoreAttribute(elementName_.c_str(), e, name, value, optional);
}

bool Persistent::restoreAttribute(const XMLElement* e, const char* name, unsigned int& value,
                                  bool optional) const
{
    return restoreAttribute(elementName_.c_str(), e, name, value, optional);
}

bool Persistent::restoreAttribute(const XMLElement* e, const char* name, long& value, bool optional) const
{
    return restoreAttribute(elementName_.c_str(), e, name, value, optional);
}

bool Persistent::restoreAttribute(const XMLElement* e, const char* name, unsigned long& value,
                                  bool optional) const
{
    return restoreAttribute(elementName_.c_str(), e, name, value, optional);
}

bool Persistent::restoreAttribute(const XMLElement* e, const char* name, bool& value, bool optional) const
{
    return restoreAttribute(elementName_.c_str(), e, name, value, optional);
}

bool Persistent::restoreAttribute(const XMLElement* e, const char* name, double& value, bool optional) const
{
    return restoreAttribute(elementName_.c_str(), e, name, value, optional);
}

bool Persistent::restoreAttribute(const XMLElement* e, const char* name, float& value, bool optional) const
{
    return restoreAttribute(elementName_.c_str(), e, name, value, optional);
}

} // namespace TQ
