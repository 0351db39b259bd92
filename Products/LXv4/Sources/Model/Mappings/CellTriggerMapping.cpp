#include "Model/Mappings/CellTriggerMapping.h"

#include "Application/Persistency/VariableElement.h"
#include "Application/Persistency/XmlText.h"
#include "Services/Channel.h"
#include "Services/ControllerService.h"

#include <tinyxml.h>

CellTriggerMapping::CellTriggerMapping(int cellId, const std::wstring& address)
    : Persistent(L"CELLTRIGGERMAPPING"), cellId_(cellId)
{
    UpdateChannel(address);
}

CellTriggerMapping::~CellTriggerMapping()
{
    if (channel_)
        channel_->RemoveObserver(*this);
}

void CellTriggerMapping::UpdateChannel(const std::wstring& address)
{
    if (channel_)
        channel_->RemoveObserver(*this);
    channel_ = nullptr;
    address_ = address;
    if (address_.empty())
        return;
    channel_ = T_Singleton<ControllerService>::Instance()->GetChannel(address_);
    if (channel_)
        channel_->AddObserver(*this);
}

void CellTriggerMapping::ObserverUpdate(Observable&, ObservableData*)
{
    SetChanged();
    NotifyObservers(nullptr);
}

void CellTriggerMapping::saveContent(TiXmlElement& element) const
{
    XmlText::SetAttribute(element, "MAPPING", address_);
    XmlText::SetIntAttribute(element, "CELLID", cellId_);
}

bool CellTriggerMapping::restoreContent(TiXmlElement& element)
{
    std::wstring address;
    XmlText::GetAttribute(element, "MAPPING", address);
    if (!ChannelAddress::IsAcceptable(address, __FILE_NAME__, __LINE__))
        return false;
    UpdateChannel(address);
    int id = 0;
    if (XmlText::GetIntAttribute(element, "CELLID", id))
        cellId_ = id;
    return true;
}
