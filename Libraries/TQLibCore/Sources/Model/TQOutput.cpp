/*
 * Ties one place in an output group to a shared display-settings entry and, when connected, to a
 * display of the layout. The setters for resolution, screen mode and enabled state write to the
 * entry and then notify, and they change nothing while no entry is set. The display pointer is not
 * owned, so it must be set again when its layout is replaced.
 */
#include "Model/TQOutput.h"

#include "LibBase/System/Debug/TQLog.h"
#include "Model/IDService.h"

#include <tinyxml2.h>

namespace TQ
{

TQOutput::TQOutput(unsigned id, unsigned groupId, const std::string& name)
    : Persistent("OUTPUT"), id_(id), groupId_(groupId), name_(name)
{
}

TQOutput::~TQOutput()
{
    // Gives back the id passed to the constructor, so whoever creates an output must have claimed
    // that id for it.
    IDService::ReleaseID(id_);
}

void TQOutput::notify(int32_t kind)
{
    DisplaySettingsNotifier::Data d;
    d.kind = kind;
    d.groupId = groupId_;
    d.outputId = id_;
    d.displaySettingsOutput = displaySettingsOutput_;
    d.output = this;
    displaySettingsNotifier.NotifyObservers(&d);
}

void TQOutput::SetResolution(const int& width, const int& height, const int& refreshRate)
{
    if (!displaySettingsOutput_)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"**Error in TQOutput : displaySettingOutput is NULL");
        return;
    }
    displaySettingsOutput_->width = width;
    displaySettingsOutput_->height = height;
    displaySettingsOutput_->refreshRate = refreshRate;
    notify(DisplaySettingsNotifier::Kind_Resolution);
}

void TQOutput::SetScreenMode(int mode)
{
    if (!displaySettingsOutput_)
        return;
    // Just the value 1 keeps the desktop's current mode; every other value selects the output's
    // own mode.
    displaySettingsOutput_->usage = mode == 1 ? TQDisplaySettingsOutput::Usage_FullscreenCurrentMode
                                              : TQDisplaySettingsOutput::Usage_FullscreenOwnMode;
    notify(DisplaySettingsNotifier::Kind_ScreenMode);
}

void TQOutput::SetEnable(bool enable)
{
    if (!displaySettingsOutput_)
        return;
    displaySettingsOutput_->enabled = enable;
    notify(DisplaySettingsNotifier::Kind_Enable);
}

void TQOutput::SetGPUAdapterOutput(const TQAdapterOutput* output, unsigned adapterIndex, unsigned outputIndex)
{
    adapterOutput_ = output;
    adapterIndex_ = adapterIndex;
    outputIndex_ = outputIndex;
    // The name is the adapter as a letter and the output counted from one: adapter 0, output 1
    // gives A2. An index of 0xFFFFFFFF clears it.
    if (adapterIndex == 0xFFFFFFFFu || outputIndex == 0xFFFFFFFFu)
        gpuName_.clear();
    else
        gpuName_ = std::string(1, static_cast<char>('A' + adapterIndex)) + std::to_string(outputIndex + 1);
    // Exchanging one display for another keeps the state connected and sends nothing;
    // NotifyConnectionState sends regardless of a change.
    const bool connected = output != nullptr;
    if (connected != connected_)
    {
        connected_ = connected;
        notify(DisplaySettingsNotifier::Kind_ConnectionState);
    }
}

void TQOutput::NotifyConnectionState()
{
    notify(DisplaySettingsNotifier::Kind_ConnectionState);
}

std::string TQOutput::GetUniqueIdentifier() const
{
    return displaySettingsOutput_ ? displaySettingsOutput_->uniqueIdentifier : std::string();
}

void TQOutput::saveContent(tinyxml2::XMLElement* e) const
{
    e->SetAttribute("ID", id_);
    e->SetAttribute("Name", name_.c_str());
    e->SetAttribute("GPUName", gpuName_.c_str());
    e->SetAttribute("ADAPTER_OUTPUT_ID", GetUniqueIdentifier().c_str());
}

} // namespace TQ
