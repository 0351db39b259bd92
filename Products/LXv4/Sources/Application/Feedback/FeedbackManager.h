#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Application/Feedback/FeedbackDeviceFactory.h"
#include "Framework/Observer.h"
#include "Framework/T_Singleton.h"

class Bank;
class FeedbackDevice;
class Layer;
class WatchedVariable;
namespace LXv4
{
class Cell;
}

// Owns controller feedback: one factory per supported controller, one device per row of the
// preferences' feedback table plus the OSC device, the change notices of the application, and the
// 30 ms tick that drives every device. UI thread only; its recursive mutex guards the device list
// and the flags and is taken before a device's own.
class FeedbackManager : public T_Singleton<FeedbackManager>, public Observer
{
public:
    // What the application tells the manager (the application's own event numbers).
    enum ApplicationEvent
    {
        Event_Reset = 1,
        Event_ProjectChanged = 2,
        Event_ModeChanged = 3,
        Event_ActiveBankChanged = 4,
        Event_LayerChanged = 5,
        Event_MappingsCleared = 6
    };

    FeedbackManager();
    ~FeedbackManager() override;

    bool Init();
    void Close();
    bool Reset();
    void Trigger(double time);

    const std::vector<std::unique_ptr<FeedbackDeviceFactory>>& GetFactories() const { return factories_; }
    const std::vector<std::unique_ptr<FeedbackDevice>>& GetActiveDevices() const { return devices_; }
    FeedbackDeviceFactory* GetFactory(const std::wstring& name);
    FeedbackDevice* GetDeviceByName(const std::wstring& name);
    void ChangeOscFeedbackDevice(bool enable, const std::wstring& host, int port);

    // Change notices: the devices are refreshed once at the next tick.
    void OnLayerContentChanged();
    void OnBankChanged(Bank* bank);
    void OnCellTriggerChange(LXv4::Cell* cell);

    // Mapping hooks of the controller-mapping model.
    void OnPropertyMappingUpdate(WatchedVariable* variable, const std::wstring& address, bool added);
    void OnNodeMappingUpdate(const std::wstring& nodePath, const std::wstring& address, bool added);
    void OnCellTriggerMappingUpdate(LXv4::Cell*, const std::wstring&, bool) {}

    void OnApplicationEvent(int type, Layer* layer = nullptr);

    // The selected crossfader transition slot, 0 to 9.
    int GetTransitionSelection() const { return transitionSelection_; }
    Layer* GetSelectedLayer() const { return selectedLayer_; }

    static void SplitChannelUrl(const std::wstring& address, std::wstring& sourceClass, std::wstring& device,
                                std::wstring& channel);
    static FeedbackDeviceType getTypeFromDeviceName(const std::wstring& sourceClass);

    // A crossfader transition edit selection changed (master or a layer output).
    void ObserverUpdate(Observable& observable, ObservableData* data) override;

private:
    bool AddFeedbackDevice(FeedbackDevice* device);
    void buildMappings(FeedbackDevice& device);
    void observeTransitions(bool on);

    std::vector<std::unique_ptr<FeedbackDeviceFactory>> factories_; // registration order
    std::vector<std::unique_ptr<FeedbackDevice>> devices_;          // creation order
    bool refresh_ = false;
    bool transition_ = false;
    Layer* selectedLayer_ = nullptr; // not owned
    int transitionSelection_ = 0;
    WatchedVariable* masterTransition_ = nullptr;
    std::vector<WatchedVariable*> outputTransitions_;
    std::recursive_mutex mutex_;
};
