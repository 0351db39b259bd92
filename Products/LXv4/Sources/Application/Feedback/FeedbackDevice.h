#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Application/Feedback/FeedbackDeviceFactory.h"
#include "Framework/Observer.h"

class FeedbackDevice;
class Layer;
class Observable;
class WatchedVariable;

// One mapping as a device sees it: the channel part of the controller address it is mapped to,
// and the value to send. When what it observes changes it asks its device to send at once.
class MessageObserver : public Observer
{
public:
    MessageObserver(FeedbackDevice& device, const std::wstring& message);
    ~MessageObserver() override;
    MessageObserver(const MessageObserver&) = delete;
    MessageObserver& operator=(const MessageObserver&) = delete;

    // The value to send, 0 to 1.
    virtual float GetValue() const = 0;
    void ObserverUpdate(Observable& observable, ObservableData* data) override;

    const std::wstring& GetMessage() const { return message_; }
    Observable* GetObserved() const { return observed_; }
    // Observes another object (or none); the next send is not suppressed.
    void ResetObservable(Observable* observable);

    bool IsMultiArgument() const { return multiArgument_; }
    int GetArgumentCount() const { return argumentCount_; }
    void SetMultiArgument(bool multi, int count)
    {
        multiArgument_ = multi;
        argumentCount_ = count;
    }
    float GetLastSentValue() const { return lastSent_; }
    void SetLastSentValue(float value) { lastSent_ = value; }

protected:
    FeedbackDevice& device_;

private:
    std::wstring message_;
    bool multiArgument_ = false;
    int argumentCount_ = 0;
    float lastSent_ = -1.0f; // nothing sent yet
    Observable* observed_ = nullptr;
};

// A mapped model variable; one that follows the selected layer is moved to the same variable of
// the newly selected layer.
class VariableObserver : public MessageObserver
{
public:
    VariableObserver(FeedbackDevice& device, const std::wstring& message, WatchedVariable* variable,
                     bool followsSelectedLayer, int layerIndex);
    float GetValue() const override;
    void ChangeLayer(Layer& layer);
    WatchedVariable* GetVariable() const { return variable_; }
    bool FollowsSelectedLayer() const { return follows_; }
    int GetLayerIndex() const { return layerIndex_; }

private:
    bool follows_;
    int layerIndex_;
    WatchedVariable* variable_; // not owned
};

// A controller that shows the state of the performance: mapped values (sent on change and again
// on the periodic tick until a send succeeds), the layer states, the matrix bank and the
// crossfader transition selection. What goes on the wire is the concrete device's.
// UI thread only; the device mutex guards the observer list (taken after the manager's).
class FeedbackDevice : public Observer
{
public:
    FeedbackDevice(FeedbackDeviceFactory* factory, const wchar_t* name, bool enabled, double sendInterval);
    ~FeedbackDevice() override;
    FeedbackDevice(const FeedbackDevice&) = delete;
    FeedbackDevice& operator=(const FeedbackDevice&) = delete;

    bool Init() { return onInit(); }
    void Close() { onClose(); }
    FeedbackDeviceType GetType() const { return factory_ ? factory_->GetType() : FeedbackDeviceType_None; }
    FeedbackDeviceFactory* GetFactory() const { return factory_; }
    const std::wstring& GetName() const { return name_; }
    bool IsEnabled() const { return enabled_; }

    virtual void Trigger(double time);
    virtual bool OnMessage(MessageObserver& observer) = 0;
    virtual void OnNewMapping(MessageObserver*, const std::wstring& /*device*/,
                              const std::wstring& /*channel*/)
    {
    }
    virtual bool CanSend() { return true; }
    // Variables the device watches on its own (not through mappings).
    virtual void onObservedParameterChange(Observable&, ObservableData*) {}
    virtual void RebuildBankDisplay(Layer* selectedLayer) = 0;
    virtual void OnTransitionChange(int /*slot*/) {}

    void Send(MessageObserver& observer);
    void OnPropertyMappingUpdate(WatchedVariable* variable, const std::wstring& device,
                                 const std::wstring& channel, bool added, bool followsSelectedLayer,
                                 int layerIndex);
    void OnNodeMappingUpdate(const std::wstring& nodePath, const std::wstring& device,
                             const std::wstring& channel, bool added);
    void OnLayerChange(Layer& layer);
    void OnClearMapping();
    MessageObserver* FindByMessage(const std::wstring& text);
    int GetObserverCount() const { return static_cast<int>(observers_.size()); }

    // Routes the device's own watched variables to onObservedParameterChange.
    void ObserverUpdate(Observable& observable, ObservableData* data) override
    {
        onObservedParameterChange(observable, data);
    }

protected:
    virtual bool onInit() = 0;
    virtual void onClose() = 0;
    virtual void updateLayerStates(Layer& selectedLayer) = 0;

    const std::vector<VariableObserver*>& observers() const { return observers_; }
    bool enabled_;

private:
    std::wstring name_;
    FeedbackDeviceFactory* factory_;           // not owned
    std::vector<VariableObserver*> observers_; // owned, insertion order
    double lastTick_ = -1.0;
    double sendInterval_;
    std::recursive_mutex mutex_;
};
