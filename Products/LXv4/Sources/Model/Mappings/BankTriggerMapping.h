#pragma once

#include "Model/Persistency/Persistent.h"
#include "Model/Mappings/CellTriggerMapping.h"
#include "Model/T_ObservableSimpleList.h"

enum BankSetType
{
    BankSetType_Matrix = 0,
    BankSetType_Keyboard = 1
};

// What a bank notebook of the window shows, numbered the other way round; recorded bank changes
// carry it.
enum BankViewNotebookType
{
    BankViewNotebookType_Keyboard = 0,
    BankViewNotebookType_Matrix = 1,
    BankViewNotebookType_None = 2
};

enum BankTriggerMappingType
{
    BankTriggerMappingType_Keyboard = 0,
    BankTriggerMappingType_MIDI = 1,
    BankTriggerMappingType_OSC = 2
};

// The cell-trigger mappings of one input kind for a whole bank set ("TRIGGERMAPPINGS").
class BankTriggerMapping : public T_ObservableSimpleList<CellTriggerMapping>, public Persistent
{
public:
    BankTriggerMapping(BankSetType bankSetType, BankTriggerMappingType mappingType);
    ~BankTriggerMapping() override;

    BankSetType GetBankSetType() const { return bankSetType_; }
    BankTriggerMappingType GetMappingType() const { return mappingType_; }
    // The mapping of a cell position, or null.
    CellTriggerMapping* FindByCellID(int cellId);
    static const wchar_t* GetTypeName(BankTriggerMappingType type);
    // The type a "TYPE" text names; false for any other text.
    static bool TypeFromName(const std::wstring& name, BankTriggerMappingType& type);

protected:
    void saveContent(TiXmlElement& element) const override;
    bool restoreContent(TiXmlElement& element) override;

private:
    BankSetType bankSetType_;
    BankTriggerMappingType mappingType_;
};
