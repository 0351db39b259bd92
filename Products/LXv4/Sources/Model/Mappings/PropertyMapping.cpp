#include "Model/Mappings/PropertyMapping.h"

#include "Model/Persistency/XmlText.h"
#include "Model/FourCC.h"
#include "Model/ModelHost.h"
#include "Model/PropertyList.h"
#include "Services/Channel.h"
#include "Services/ControllerService.h"

#include <tinyxml.h>

PropertyMapping::PropertyMapping(PropertyList& list)
    : ChannelMapping(MappingType_Property), Persistent(L"PROPERTYMAPPING"), list_(list)
{
}

PropertyMapping::~PropertyMapping()
{
    disconnect();
}

bool PropertyMapping::Init(const wchar_t* channel, int target)
{
    target_ = target;
    address_ = channel ? channel : L"";
    return connect();
}

void PropertyMapping::EnablePropertyMapping(bool enable)
{
    if (enable)
        connect();
    else
        disconnect();
}

bool PropertyMapping::connect()
{
    disconnect();
    variable_ = list_.FindVariable(target_);
    if (!variable_)
        return false;
    source_ = T_Singleton<ControllerService>::Instance()->GetChannel(address_);
    if (!source_)
        return false;
    source_->AddObserver(*this);
    ModelHost::Get().OnPropertyMappingUpdate(variable_, address_, true);
    return true;
}

void PropertyMapping::disconnect()
{
    if (variable_)
    {
        ModelHost::Get().OnPropertyMappingUpdate(variable_, address_, false);
        variable_ = nullptr;
    }
    if (source_)
    {
        source_->RemoveObserver(*this);
        source_ = nullptr;
    }
}

void PropertyMapping::updateValue()
{
    if (variable_ && source_)
        variable_->SetFloat(range_.Apply(source_->GetValue()));
}

void PropertyMapping::ObserverUpdate(Observable&, ObservableData*)
{
    updateValue();
}

void PropertyMapping::saveContent(TiXmlElement& element) const
{
    XmlText::SetAttribute(element, "TARGET", FourCCToString(target_));
    saveChannel(element);
}

bool PropertyMapping::restoreContent(TiXmlElement& element)
{
    std::wstring target;
    if (!XmlText::GetAttribute(element, "TARGET", target) || target.size() < 4)
        return false;
    std::wstring channel;
    MappingRange range;
    if (!restoreChannel(element, channel, range))
        return false;
    target_ = FourCCFromString(target);
    address_ = channel;
    range_ = range;
    SetChanged();
    NotifyObservers(nullptr);
    return true;
}
