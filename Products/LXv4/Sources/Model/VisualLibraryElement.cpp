/*
 * Passes saving and restoring of the library content to the ModelHost, and keeps a copy of the XML
 * itself when the host does not handle it. Restore trims that copy to a depth limit and refuses it
 * above a size limit; Save writes it back.
 */
#include "Model/VisualLibraryElement.h"

#include "Model/ModelHost.h"

#include "Framework/Trace.h"

#include <tinyxml.h>

#include <utility>
#include <vector>

VisualLibraryElement& VisualLibraryElement::Instance()
{
    static VisualLibraryElement library;
    return library;
}

void VisualLibraryElement::Save(TiXmlElement& parent) const
{
    if (ModelHost::Get().SaveLibrary(parent))
        return;
    // InsertEndChild adds a clone, so the kept copy stays owned here and can be saved again.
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

    // Walked without recursion: drops what is too deep and adds up what stays.
    size_t bytes = 0;
    int dropped = 0;
    std::vector<std::pair<TiXmlNode*, int>> pending{{kept_.get(), 0}};
    while (!pending.empty())
    {
        auto [node, depth] = pending.back();
        pending.pop_back();
        // An estimate of the written size, with indentation: a FILE element at depth 1 counts 4 +
        // 4 + 8 = 16 bytes before its attributes.
        bytes += node->ValueStr().size() + static_cast<size_t>(depth) * 4 + 8;
        if (const TiXmlElement* e = node->ToElement())
            for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next())
                bytes += a->NameTStr().size() + a->ValueStr().size() + 4;
        for (TiXmlNode* child = node->FirstChild(); child;)
        {
            // Fetched first, because RemoveChild deletes the child.
            TiXmlNode* next = child->NextSibling();
            // The root is depth 0, so elements stay down to depth kKeptDepth - 1.
            if (child->ToElement() && depth + 1 >= kKeptDepth)
            {
                node->RemoveChild(child);
                ++dropped;
            }
            else
                pending.push_back({child, depth + 1});
            child = next;
        }
    }
    if (dropped > 0)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Library content nested deeper than %d levels dropped",
                       kKeptDepth);
    if (bytes > kKeptBytes)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"Library content of %lu bytes refused: more than %lu are kept",
                       static_cast<unsigned long>(bytes), static_cast<unsigned long>(kKeptBytes));
        // Too much content is dropped whole, and the restore still returns true.
        kept_.reset();
    }
    return true;
}

void VisualLibraryElement::Clear()
{
    kept_.reset();
}
