#include "Model/Mappings/MappingTemplate.h"

#include "Model/Persistency/XmlText.h"
#include "Framework/Trace.h"
#include "Model/Mappings/CellTriggerMapping.h"
#include "Model/Mappings/NodeMapping.h"
#include "Model/Mappings/NodeMappingList.h"
#include "Model/PersistentItems.h"

#include <tinyxml.h>

#include <memory>

namespace
{
const wchar_t* LayoutName(int layout)
{
    return layout == MappingTemplate::kLayoutHidden ? L"HIDDEN" : L"NORMAL";
}

int ReadLayout(const TiXmlElement& element, const char* name)
{
    std::wstring text;
    return XmlText::GetAttribute(element, name, text) && text == L"HIDDEN" ? MappingTemplate::kLayoutHidden
                                                                           : 0;
}

template <class T, class Visit> void ForEach(T_SimpleList<T>& list, Visit visit)
{
    std::unique_ptr<I_Iterator<T>> it(list.GetIterator());
    for (; !it->IsDone(); it->Next())
        visit(*it->CurrentItem());
}
} // namespace

CellTriggerMappingRecord::CellTriggerMappingRecord() : Persistent(L"CELLTRIGGERMAPPING") {}

CellTriggerMappingRecord::CellTriggerMappingRecord(int cellId, const std::wstring& mapping)
    : Persistent(L"CELLTRIGGERMAPPING"), cellId_(cellId), mapping_(mapping)
{
}

void CellTriggerMappingRecord::saveContent(TiXmlElement& element) const
{
    CellTriggerMapping::SaveFields(element, cellId_, mapping_);
}

bool CellTriggerMappingRecord::restoreContent(TiXmlElement& element)
{
    return CellTriggerMapping::RestoreFields(element, cellId_, mapping_);
}

CellTriggerMappingRecordList::CellTriggerMappingRecordList(BankTriggerMappingType type)
    : T_SimpleList<CellTriggerMappingRecord>(true), Persistent(L"TRIGGERMAPPINGS"), type_(type)
{
}

void CellTriggerMappingRecordList::CopyFrom(BankTriggerMapping& mappings)
{
    ForEach<CellTriggerMapping>(mappings,
                                [this](CellTriggerMapping& m) {
                                    Insert(new CellTriggerMappingRecord(m.GetCellID(), m.GetMappingString()));
                                });
}

void CellTriggerMappingRecordList::saveContent(TiXmlElement& element) const
{
    XmlText::SetAttribute(element, "TYPE", BankTriggerMapping::GetTypeName(type_));
    PersistentItems::Save<CellTriggerMappingRecord>(*this, element);
}

bool CellTriggerMappingRecordList::restoreContent(TiXmlElement& element)
{
    PersistentItems::Restore<CellTriggerMappingRecord>(
        *this, element, "CELLTRIGGERMAPPING", [] { return std::make_unique<CellTriggerMappingRecord>(); });
    return true;
}

NodeMappingRecord::NodeMappingRecord() : Persistent(L"NODEMAPPING") {}

NodeMappingRecord::NodeMappingRecord(const std::wstring& node, const std::wstring& channel,
                                     const MappingRange& range)
    : Persistent(L"NODEMAPPING"), node_(node), channel_(channel), range_(range)
{
}

void NodeMappingRecord::saveContent(TiXmlElement& element) const
{
    NodeMapping::SaveFields(element, node_, channel_, range_);
}

bool NodeMappingRecord::restoreContent(TiXmlElement& element)
{
    return NodeMapping::RestoreFields(element, node_, channel_, range_);
}

NodeMappingRecordList::NodeMappingRecordList()
    : T_SimpleList<NodeMappingRecord>(true), Persistent(L"NODEMAPPINGLIST")
{
}

void NodeMappingRecordList::CopyFrom(NodeMappingList& mappings)
{
    ForEach<NodeMapping>(mappings, [this](NodeMapping& m)
                         { Insert(new NodeMappingRecord(m.GetNodeURL(), m.GetChannelURL(), m.GetRange())); });
}

void NodeMappingRecordList::saveContent(TiXmlElement& element) const
{
    PersistentItems::Save<NodeMappingRecord>(*this, element);
}

bool NodeMappingRecordList::restoreContent(TiXmlElement& element)
{
    PersistentItems::Restore<NodeMappingRecord>(*this, element, "NODEMAPPING",
                                                [] { return std::make_unique<NodeMappingRecord>(); });
    return true;
}

MappingTemplate::MappingTemplate() : Persistent(L"MAPPINGTEMPLATE") {}

MappingTemplate::MappingTemplate(const std::wstring& name, const std::wstring& description,
                                 int applicationMode, int matrixLayout, int keyboardLayout, int matrixWidth,
                                 int matrixHeight, bool mapOnlySelectedLayer, BankTriggerMapping& keyboard,
                                 BankTriggerMapping& midi, BankTriggerMapping& osc, NodeMappingList& nodes)
    : Persistent(L"MAPPINGTEMPLATE"), name_(name), description_(description),
      applicationMode_(applicationMode), matrixLayout_(matrixLayout), keyboardLayout_(keyboardLayout),
      matrixWidth_(matrixWidth), matrixHeight_(matrixHeight), mapOnlySelectedLayer_(mapOnlySelectedLayer)
{
    keyboard_.CopyFrom(keyboard);
    midi_.CopyFrom(midi);
    osc_.CopyFrom(osc);
    nodes_.CopyFrom(nodes);
}

CellTriggerMappingRecordList& MappingTemplate::GetRecords(BankTriggerMappingType type)
{
    return type == BankTriggerMappingType_MIDI       ? midi_
           : type == BankTriggerMappingType_Keyboard ? keyboard_
                                                     : osc_;
}

void MappingTemplate::saveContent(TiXmlElement& element) const
{
    XmlText::SetAttribute(element, "NAME", name_);
    XmlText::SetAttribute(element, "DESCRIPTION", description_);
    XmlText::SetIntAttribute(element, "APPLICATIONMODE", applicationMode_);
    XmlText::SetAttribute(element, "MATRIXLAYOUT", LayoutName(matrixLayout_));
    XmlText::SetAttribute(element, "KEYBOARDLAYOUT", LayoutName(keyboardLayout_));
    XmlText::SetIntAttribute(element, "MATRIXWIDTH", matrixWidth_);
    XmlText::SetIntAttribute(element, "MATRIXHEIGHT", matrixHeight_);
    XmlText::SetAttribute(element, "MAPONLYSELECTEDLAYER", mapOnlySelectedLayer_ ? L"1" : L"0");
    keyboard_.Save(element);
    midi_.Save(element);
    osc_.Save(element);
    nodes_.Save(element);
}

bool MappingTemplate::restoreContent(TiXmlElement& element)
{
    std::wstring name, description;
    XmlText::GetAttribute(element, "NAME", name);
    XmlText::GetAttribute(element, "DESCRIPTION", description);
    if (name.size() > kMaxTextLength || description.size() > kMaxTextLength)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"Mapping template refused: its name or description is longer than %d characters",
                       static_cast<int>(kMaxTextLength));
        return false;
    }
    name_ = name;
    description_ = description;
    XmlText::GetIntAttribute(element, "APPLICATIONMODE", applicationMode_);
    XmlText::GetIntAttribute(element, "MATRIXWIDTH", matrixWidth_);
    XmlText::GetIntAttribute(element, "MATRIXHEIGHT", matrixHeight_);
    matrixLayout_ = ReadLayout(element, "MATRIXLAYOUT");
    keyboardLayout_ = ReadLayout(element, "KEYBOARDLAYOUT");
    int selected = 0;
    mapOnlySelectedLayer_ =
        XmlText::GetIntAttribute(element, "MAPONLYSELECTEDLAYER", selected) && selected != 0;

    for (TiXmlElement* child = element.FirstChildElement("TRIGGERMAPPINGS"); child;
         child = child->NextSiblingElement("TRIGGERMAPPINGS"))
    {
        std::wstring type;
        BankTriggerMappingType kind;
        if (XmlText::GetAttribute(*child, "TYPE", type) && BankTriggerMapping::TypeFromName(type, kind))
            GetRecords(kind).Restore(*child);
    }
    if (TiXmlElement* nodes = element.FirstChildElement("NODEMAPPINGLIST"))
        nodes_.Restore(*nodes);
    return true;
}
