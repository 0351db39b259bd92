#pragma once

#include "LibBase/Framework/Notifications/Observable.h"
#include "Model/TQDisplays.h"
#include "Persistency/Persistent.h"

#include <cstdint>
#include <string>

namespace TQ
{

// One display taking part in an output group: binds the group's place for a display to a
// display-settings output and to a display of the layout, and forwards the group's resolution,
// screen mode and enabled state to the display settings.
class TQOutput : public Persistent
{
public:
    class DisplaySettingsNotifier : public Observable
    {
    public:
        enum Kind : int32_t
        {
            Kind_Resolution = 0,
            Kind_ScreenMode = 1,
            Kind_Enable = 2,
            Kind_ConnectionState = 3,
        };
        class Data : public ObservableData
        {
        public:
            int32_t kind = 0;
            uint32_t groupId = 0;
            uint32_t outputId = 0;
            TQDisplaySettingsOutputRef displaySettingsOutput;
            TQOutput* output = nullptr;
        };
    };

    TQOutput(unsigned id, unsigned groupId, const std::string& name);
    ~TQOutput() override;

    void SetDisplaySettingsOutput(const TQDisplaySettingsOutputRef& ref) { displaySettingsOutput_ = ref; }
    const TQDisplaySettingsOutputRef& GetDisplaySettingsOutput() const { return displaySettingsOutput_; }
    void SetResolution(const int& width, const int& height, const int& refreshRate);
    void SetScreenMode(int mode);
    void SetEnable(bool enable);
    void SetGPUAdapterOutput(const TQAdapterOutput* output, unsigned adapterIndex, unsigned outputIndex);
    const TQAdapterOutput* GetGPUAdapterOutput() const { return adapterOutput_; }
    void NotifyConnectionState();
    std::string GetUniqueIdentifier() const;

    unsigned GetId() const { return id_; }
    unsigned GetGroupId() const { return groupId_; }
    void SetGroupId(unsigned id) { groupId_ = id; }
    const std::string& GetName() const { return name_; }
    const std::string& GetGPUName() const { return gpuName_; }
    bool IsConnected() const { return connected_; }
    unsigned GetAdapterIndex() const { return adapterIndex_; }
    unsigned GetOutputIndex() const { return outputIndex_; }

    DisplaySettingsNotifier displaySettingsNotifier;

protected:
    void saveContent(tinyxml2::XMLElement* element) const override;
    // The group reads its outputs' elements itself; nothing here changes.
    bool restoreContent(const tinyxml2::XMLElement*) override { return true; }

private:
    void notify(int32_t kind);

    TQDisplaySettingsOutputRef displaySettingsOutput_;
    const TQAdapterOutput* adapterOutput_ = nullptr; // not owned
    unsigned adapterIndex_ = 0;
    unsigned outputIndex_ = 0;
    unsigned id_;
    unsigned groupId_;
    std::string name_;
    std::string gpuName_;
    bool connected_ = false;
};

} // namespace TQ
