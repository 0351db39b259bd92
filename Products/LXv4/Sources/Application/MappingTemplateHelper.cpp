#include "Application/MappingTemplateHelper.h"

#include "Application/ApplicationHost.h"
#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/Control/ControlRoom.h"
#include "Model/Mappings/MappingTemplateLibrary.h"
#include "Model/Mappings/NodeMapping.h"
#include "Model/Project.h"

#include <memory>

namespace MappingTemplateHelper
{
MappingTemplate* CreateFromCurrentState(const std::wstring& name, const std::wstring& description)
{
    ApplicationHost& host = ApplicationHost::Get();
    Project& project = *Project::Instance();
    BankSet* matrix = project.GetBankSet(BankSetType_Matrix);
    if (!matrix)
        return nullptr;
    return new MappingTemplate(name, description, host.GetMode(), host.GetBankLayout(BankSetType_Matrix),
                               host.GetBankLayout(BankSetType_Keyboard), project.GetMatrixWidth(),
                               project.GetMatrixHeight(), project.GetMappingOnSelectedLayer(),
                               matrix->GetKeyboardTriggerMapping(), matrix->GetMidiTriggerMapping(),
                               matrix->GetOscTriggerMapping(), ControlRoom::Instance()->GetNodeMappingList());
}

bool StoreCurrentState(const std::wstring& name, const std::wstring& description)
{
    MappingTemplate* made = CreateFromCurrentState(name, description);
    if (!made)
        return false;
    MappingTemplateLibrary& library = *MappingTemplateLibrary::Instance();
    library.Replace(*made);
    return library.Save();
}

namespace
{
void ApplyRecords(CellTriggerMappingRecordList& records, Bank& bank,
                  void (ApplicationHost::*update)(LXv4::Cell&, const std::wstring&))
{
    std::unique_ptr<I_Iterator<CellTriggerMappingRecord>> it(records.GetIterator());
    for (; !it->IsDone(); it->Next())
        if (LXv4::Cell* cell = bank.FindCell(it->CurrentItem()->GetCellID()))
            (ApplicationHost::Get().*update)(*cell, it->CurrentItem()->GetMappingString());
}
} // namespace

void Apply(MappingTemplate& mappingTemplate)
{
    ApplicationHost& host = ApplicationHost::Get();
    host.SetMode(mappingTemplate.GetApplicationMode());
    host.ClearMappings();
    host.SetMatrixSize(mappingTemplate.GetMatrixWidth(), mappingTemplate.GetMatrixHeight());
    // Through the host, as the Mode menu's entry: the dispatcher and the window follow the flag.
    host.SetMappingOnSelectedLayer(mappingTemplate.GetMapOnlySelectedLayer());
    host.SetBankLayout(BankSetType_Matrix, mappingTemplate.GetMatrixLayout());
    host.SetBankLayout(BankSetType_Keyboard, mappingTemplate.GetKeyboardLayout());

    // Trigger mappings belong to cell positions: the first bank names them for all.
    BankSet* matrix = Project::Instance()->GetBankSet(BankSetType_Matrix);
    if (Bank* bank = matrix ? matrix->GetBank(0) : nullptr)
    {
        ApplyRecords(mappingTemplate.GetKeyboardRecords(), *bank, &ApplicationHost::UpdateKeyboardMapping);
        ApplyRecords(mappingTemplate.GetMidiRecords(), *bank, &ApplicationHost::UpdateMidiMapping);
        ApplyRecords(mappingTemplate.GetOscRecords(), *bank, &ApplicationHost::UpdateOscMapping);
    }

    // The template's node mappings are the only ones: whatever the steps above left is cleared.
    ControlRoom::Instance()->ClearMappings();
    NodeMappingList& nodes = ControlRoom::Instance()->GetNodeMappingList();
    std::unique_ptr<I_Iterator<NodeMappingRecord>> it(mappingTemplate.GetNodeRecords().GetIterator());
    for (; !it->IsDone(); it->Next())
    {
        const NodeMappingRecord& record = *it->CurrentItem();
        auto mapping = std::make_unique<NodeMapping>();
        if (!mapping->Init(record.GetChannelURL().c_str(), record.GetNodeURL().c_str()))
            continue;
        mapping->SetRange(record.GetRange(), false);
        nodes.Insert(mapping.release());
    }
}

bool ApplyByName(const wchar_t* name)
{
    MappingTemplate* found = MappingTemplateLibrary::Instance()->GetByName(name);
    if (!found)
        return false;
    Apply(*found);
    return true;
}
} // namespace MappingTemplateHelper
