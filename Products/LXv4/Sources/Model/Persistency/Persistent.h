#pragma once

#include <string>

class TiXmlElement;

// A model object stored as one named XML element, with a small-document text form
// ("CLIPBOARDDATA" holding the element) for the clipboard, drag and drop and undo snapshots.
class Persistent
{
public:
    explicit Persistent(const wchar_t* elementName);
    virtual ~Persistent() = default;

    // Only the text's first element inside "CLIPBOARDDATA" is read; its name is not checked
    // because the caller decides which object a text is meant for.
    virtual bool FromString(const std::wstring& text);

    // Appends this object's element as the last child of parent.
    void Save(TiXmlElement& parent) const;
    // False, with nothing changed, when the element's name is not this object's element name.
    bool Restore(TiXmlElement& element);
    std::wstring ToString() const;

    const std::wstring& GetElementName() const { return elementName_; }

protected:
    virtual void saveContent(TiXmlElement& element) const = 0;
    virtual bool restoreContent(TiXmlElement& element) = 0;

private:
    const std::wstring elementName_;
};
