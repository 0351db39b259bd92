#include "Model/Mappings/NodeMappingList.h"

#include "Model/PersistentItems.h"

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
    PersistentItems::Save<NodeMapping>(*this, element);
}

bool NodeMappingList::restoreContent(TiXmlElement& element)
{
    PersistentItems::Restore<NodeMapping>(*this, element, "NODEMAPPING",
                                          [] { return std::make_unique<NodeMapping>(); });
    return true;
}
