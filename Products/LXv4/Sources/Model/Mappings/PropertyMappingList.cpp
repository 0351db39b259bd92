/*
 * Searches, switches, saves and restores the mappings that work on one shared property list. The
 * three public finders go through find, which tells controller kinds apart by the start of the
 * channel URL. Restored mappings are bound to the same list_ as this object.
 */
#include "Model/Mappings/PropertyMappingList.h"

#include "Model/Persistency/XmlText.h"
#include "Model/PersistentItems.h"

#include <tinyxml.h>

#include <cwchar>
#include <memory>

PropertyMappingList::PropertyMappingList(PropertyList& list)
    : Persistent(L"PROPERTYMAPPINGLIST"), T_ObservableSimpleList<PropertyMapping>(true, false), list_(list)
{
}

PropertyMappingList::~PropertyMappingList()
{
    Empty();
}

// Returns the first mapping that has both the target id and the URL prefix, or null. A URL shorter
// than the prefix compares unequal, so an empty one never matches "midi".
PropertyMapping* PropertyMappingList::find(int id, const wchar_t* prefix)
{
    std::size_t n = std::wcslen(prefix);
    std::unique_ptr<I_Iterator<PropertyMapping>> it(GetIterator());
    for (; !it->IsDone(); it->Next())
    {
        PropertyMapping* m = it->CurrentItem();
        if (m->GetTarget() == id && m->GetChannelURL().compare(0, n, prefix) == 0)
            return m;
    }
    return nullptr;
}

PropertyMapping* PropertyMappingList::FindMIDIMapping(int id)
{
    return find(id, L"midi");
}
PropertyMapping* PropertyMappingList::FindKeyboardMapping(int id)
{
    return find(id, L"keyboard");
}
PropertyMapping* PropertyMappingList::FindOscMapping(int id)
{
    return find(id, L"osc");
}

void PropertyMappingList::EnablePropertyMapping(bool enable)
{
    std::unique_ptr<I_Iterator<PropertyMapping>> it(GetIterator());
    for (; !it->IsDone(); it->Next())
        it->CurrentItem()->EnablePropertyMapping(enable);
}

void PropertyMappingList::saveContent(TiXmlElement& element) const
{
    PersistentItems::Save<PropertyMapping>(*this, element);
}

bool PropertyMappingList::restoreContent(TiXmlElement& element)
{
    // The factory is needed because a PropertyMapping cannot be built without its property list.
    PersistentItems::Restore<PropertyMapping>(*this, element, "PROPERTYMAPPING",
                                              [this] { return std::make_unique<PropertyMapping>(list_); });
    return true;
}
