#include "Model/Mappings/NodeMappingList.h"

#include <tinyxml.h>

#include <cwchar>
#include <memory>

NodeMappingList::NodeMappingList()
    : Persistent(L"NODEMAPPINGLIST"), T_ObservableSimpleList<NodeMapping>(true, false)
{
}

NodeMappingList::~NodeMappingList()
{
    Empty();
}

NodeMapping* NodeMappingList::find(const wchar_t* path, const wchar_t* prefix)
{
    if (!path)
        return nullptr;
    std::size_t n = std::wcslen(prefix);
    std::unique_ptr<I_Iterator<NodeMapping>> it(GetIterator());
    for (; !it->IsDone(); it->Next())
    {
        NodeMapping* m = it->CurrentItem();
        if (m->GetNodeURL() == path && m->GetChannelURL().compare(0, n, prefix) == 0)
            return m;
    }
    return nullptr;
}

NodeMapping* NodeMappingList::FindMIDIMapping(const wchar_t* path)
{
    return find(path, L"midi");
}
NodeMapping* NodeMappingList::FindKeyboardMapping(const wchar_t* path)
{
    return find(path, L"keyboard");
}
NodeMapping* NodeMappingList::FindOscMapping(const wchar_t* path)
{
    return find(path, L"osc");
}

void NodeMappingList::saveContent(TiXmlElement& element) const
{
    auto& self = const_cast<NodeMappingList&>(*this);
    std::unique_ptr<I_Iterator<NodeMapping>> it(self.GetIterator());
    for (; !it->IsDone(); it->Next())
        it->CurrentItem()->Save(element);
}

bool NodeMappingList::restoreContent(TiXmlElement& element)
{
    for (TiXmlElement* child = element.FirstChildElement("NODEMAPPING"); child;
         child = child->NextSiblingElement("NODEMAPPING"))
    {
        auto mapping = std::make_unique<NodeMapping>();
        if (mapping->Restore(*child))
            Insert(mapping.release());
    }
    return true;
}
