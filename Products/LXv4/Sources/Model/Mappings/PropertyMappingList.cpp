#include "Model/Mappings/PropertyMappingList.h"

#include "Application/Persistency/XmlText.h"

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
    auto& self = const_cast<PropertyMappingList&>(*this);
    std::unique_ptr<I_Iterator<PropertyMapping>> it(self.GetIterator());
    for (; !it->IsDone(); it->Next())
        it->CurrentItem()->Save(element);
}

bool PropertyMappingList::restoreContent(TiXmlElement& element)
{
    for (TiXmlElement* child = element.FirstChildElement("PROPERTYMAPPING"); child;
         child = child->NextSiblingElement("PROPERTYMAPPING"))
    {
        auto mapping = std::make_unique<PropertyMapping>(list_);
        if (mapping->Restore(*child))
            Insert(mapping.release());
    }
    return true;
}
