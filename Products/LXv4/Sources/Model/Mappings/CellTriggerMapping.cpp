/*
 * Ties a cell position to a controller channel named by a text address. UpdateChannel moves the
 * subscription from one channel to the next, and whatever the channel reports is passed on to this
 * object's own observers. The stored fields go through two static helpers, and a restore changes
 * the object only once they accept the address.
 */
#include "Model/Mappings/CellTriggerMapping.h"

#include "Model/Persistency/VariableElement.h"
#include "Model/Persistency/XmlText.h"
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
    // Unsubscribing needs the old pointer, so it comes before the reset. The reset precedes the
    // empty check, so an empty address leaves the mapping without a channel.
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
    // The channel's data is not forwarded: observers receive null and must read what they need
    // through GetChannel.
    SetChanged();
    NotifyObservers(nullptr);
}

void CellTriggerMapping::SaveFields(TiXmlElement& element, int cellId, const std::wstring& address)
{
    XmlText::SetAttribute(element, "MAPPING", address);
    XmlText::SetIntAttribute(element, "CELLID", cellId);
}

bool CellTriggerMapping::RestoreFields(const TiXmlElement& element, int& cellId, std::wstring& address)
{
    // Read into a local so that a refused address leaves the caller's string unchanged.
    std::wstring read;
    XmlText::GetAttribute(element, "MAPPING", read);
    if (!ChannelAddress::IsAcceptable(read, __FILE_NAME__, __LINE__))
        return false;
    address = read;
    XmlText::GetIntAttribute(element, "CELLID", cellId);
    return true;
}

void CellTriggerMapping::saveContent(TiXmlElement& element) const
{
    SaveFields(element, cellId_, address_);
}

bool CellTriggerMapping::restoreContent(TiXmlElement& element)
{
    std::wstring address;
    // Starts from the current id, which therefore survives when the element has no CELLID.
    int id = cellId_;
    if (!RestoreFields(element, id, address))
        return false;
    UpdateChannel(address);
    cellId_ = id;
    return true;
}
