/*
 * Stores the cell triggers of one input kind as an observable list, finds them by cell position,
 * and converts the kind to and from its stored name. Saving writes the kind followed by the items;
 * restoring reads the items only, so the kind remains the one given at construction.
 */
#include "Model/Mappings/BankTriggerMapping.h"

#include "Model/Persistency/XmlText.h"
#include "Model/PersistentItems.h"

#include <tinyxml.h>

#include <memory>

BankTriggerMapping::BankTriggerMapping(BankSetType bankSetType, BankTriggerMappingType mappingType)
    : T_ObservableSimpleList<CellTriggerMapping>(true, false), Persistent(L"TRIGGERMAPPINGS"),
      bankSetType_(bankSetType), mappingType_(mappingType)
{
}

BankTriggerMapping::~BankTriggerMapping()
{
    Empty();
}

CellTriggerMapping* BankTriggerMapping::FindByCellID(int cellId)
{
    // The iterator is a heap object, and unique_ptr frees it on the early return too. With
    // duplicate ids the first item in list order is returned.
    std::unique_ptr<I_Iterator<CellTriggerMapping>> it(GetIterator());
    for (; !it->IsDone(); it->Next())
        if (it->CurrentItem()->GetCellID() == cellId)
            return it->CurrentItem();
    return nullptr;
}

const wchar_t* BankTriggerMapping::GetTypeName(BankTriggerMappingType type)
{
    switch (type)
    {
    case BankTriggerMappingType_Keyboard:
        return L"KEYBOARD";
    case BankTriggerMappingType_MIDI:
        return L"MIDI";
    case BankTriggerMappingType_OSC:
        return L"OSC";
    }
    return L"";
}

bool BankTriggerMapping::TypeFromName(const std::wstring& name, BankTriggerMappingType& type)
{
    // Searches through GetTypeName so both directions share one set of names; a new kind must be
    // added to that switch and to this list. Without a match, type is left untouched.
    for (BankTriggerMappingType t :
         {BankTriggerMappingType_Keyboard, BankTriggerMappingType_MIDI, BankTriggerMappingType_OSC})
        if (name == GetTypeName(t))
        {
            type = t;
            return true;
        }
    return false;
}

void BankTriggerMapping::saveContent(TiXmlElement& element) const
{
    XmlText::SetAttribute(element, "TYPE", GetTypeName(mappingType_));
    PersistentItems::Save<CellTriggerMapping>(*this, element);
}

bool BankTriggerMapping::restoreContent(TiXmlElement& element)
{
    // Only mapping elements are read; the writer produces nothing else.
    PersistentItems::Restore<CellTriggerMapping>(
        *this, element, "CELLTRIGGERMAPPING",
        [] { return std::make_unique<CellTriggerMapping>(0, std::wstring()); });
    return true;
}
