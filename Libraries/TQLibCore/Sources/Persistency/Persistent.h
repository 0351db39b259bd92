#pragma once

#include <string>

namespace tinyxml2
{
class XMLElement;
}

namespace TQ
{

// Base of every object of the mapping document saved as one named XML element. Derived classes
// write and read the content of their own element; the element itself is made and checked here.
class Persistent
{
public:
    explicit Persistent(const char* elementName);
    virtual ~Persistent();

    // The object's text form: a "CLIPBOARDDATA" document holding the object's element.
    virtual bool FromString(const std::string& text);
    std::string ToString() const;

    void Save(tinyxml2::XMLElement* parent) const;
    // Fails, with a log entry, when the element's name is not this object's element name.
    bool Restore(const tinyxml2::XMLElement* element);

    const std::string& GetElementName() const { return elementName_; }

    // Attribute readers: a missing optional attribute keeps the variable's value; a missing
    // mandatory one or one of the wrong type fails with a log entry.
    bool restoreAttribute(const tinyxml2::XMLElement* e, const char* name, int& value, bool optional) const;
    bool restoreAttribute(const tinyxml2::XMLElement* e, const char* name, unsigned int& value,
                          bool optional) const;
    bool restoreAttribute(const tinyxml2::XMLElement* e, const char* name, long& value, bool optional) const;
    bool restoreAttribute(const tinyxml2::XMLElement* e, const char* name, unsigned long& value,
                          bool optional) const;
    bool restoreAttribute(const tinyxml2::XMLElement* e, const char* name, bool& value, bool optional) const;
    bool restoreAttribute(const tinyxml2::XMLElement* e, const char* name, double& value,
                          bool optional) const;
    bool restoreAttribute(const tinyxml2::XMLElement* e, const char* name, float& value, bool optional) const;

    // The same for code that reads an element without being a Persistent; nodeName is quoted in messages.
    static bool restoreAttribute(const char* nodeName, const tinyxml2::XMLElement* e, const char* name,
                                 int& value, bool optional);
    static bool restoreAttribute(const char* nodeName, const tinyxml2::XMLElement* e, const char* name,
                                 unsigned int& value, bool optional);
    static bool restoreAttribute(const char* nodeName, const tinyxml2::XMLElement* e, const char* name,
                                 long& value, bool optional);
    static bool restoreAttribute(const char* nodeName, const tinyxml2::XMLElement* e, const char* name,
                                 unsigned long& value, bool optional);
    static bool restoreAttribute(const char* nodeName, const tinyxml2::XMLElement* e, const char* name,
                                 bool& value, bool optional);
    static bool restoreAttribute(const char* nodeName, const tinyxml2::XMLElement* e, const char* name,
                                 double& value, bool optional);
    static bool restoreAttribute(const char* nodeName, const tinyxml2::XMLElement* e, const char* name,
                                 float& value, bool optional);

protected:
    virtual void saveContent(tinyxml2::XMLElement* element) const = 0;
    virtual bool restoreContent(const tinyxml2::XMLElement* element) = 0;

private:
    std::string elementName_;
};

} // namespace TQ
