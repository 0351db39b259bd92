/*
 * Keeps a list of observers, one per mapping, and passes their values to the concrete device. A
 * change in a variable reaches Send through ObserverUpdate, and Trigger offers the whole list to
 * Send again at intervals; Send drops a value equal to the last one sent. OnNodeMappingUpdate
 * resolves node paths to variables and hands them to OnPropertyMappingUpdate, where observers are
 * made and removed one by one.
 */
#include "Application/Feedback/FeedbackDevice.h"
#include "Model/ApplicationModes.h"

#include <algorithm>
#include <cwchar>

#include "Application/ApplicationHost.h"
#include "Application/LayerDispatcher.h"
#include "Framework/WatchedVariable.h"
#include "Model/ControlVariable.h"
#include "Model/Layer.h"
#include "Model/LayerList.h"
#include "Model/MasterControl.h"
#include "Model/PropertyList.h"

MessageObserver::MessageObserver(FeedbackDevice& device, const std::wstring& message)
    : device_(device), message_(message)
{
}

// Detaches from the observed object, which would otherwise keep a reference to a deleted observer.
MessageObserver::~MessageObserver()
{
    ResetObservable(nullptr);
}

void MessageObserver::ObserverUpdate(Observable&, ObservableData*)
{
    device_.Send(*this);
}

void MessageObserver::ResetObservable(Observable* observable)
{
    if (observed_)
        observed_->RemoveObserver(*this);
    observed_ = observable;
    // Values run from 0 to 1, so a negative number cannot match one and the next Send goes through
    // even if the new object holds the same value as the old.
    lastSent_ = -1.0f;
    if (observed_)
        observed_->AddObserver(*this);
}

VariableObserver::VariableObserver(FeedbackDevice& device, const std::wstring& message,
                                   WatchedVariable* variable, bool followsSelectedLayer, int layerIndex)
    : MessageObserver(device, message), follows_(followsSelectedLayer), layerIndex_(layerIndex),
      variable_(variable)
{
    if (variable_)
        ResetObservable(variable_);
}

float VariableObserver::GetValue() const
{
    return variable_ ? variable_->GetFloat() : 0.0f;
}

void VariableObserver::ChangeLayer(Layer& layer)
{
    if (!follows_ || layer.GetIndex() == layerIndex_)
        return;
    layerIndex_ = layer.GetIndex();
    if (!variable_)
        return;
    variable_ = layer.GetPropertyList().FindControlVariable(std::wstring(variable_->GetName()));
    // If the new layer has no variable of that name, variable_ is now null: GetValue gives 0 and
    // Send skips this observer because it observes nothing.
    ResetObservable(variable_);
}

FeedbackDevice::FeedbackDevice(FeedbackDeviceFactory* factory, const wchar_t* name, bool enabled,
                               double sendInterval)
    : enabled_(enabled), name_(name), factory_(factory), sendInterval_(sendInterval)
{
}

FeedbackDevice::~FeedbackDevice()
{
    OnClearMapping();
}

void FeedbackDevice::Send(MessageObserver& observer)
{
    if (!enabled_ || !CanSend() || !observer.GetObserved())
        return;
    const float value = observer.GetValue();
    if (observer.GetLastSentValue() >= 0.0f && observer.GetLastSentValue() == value)
        return;
    // The value is recorded after a successful OnMessage only. A refused or failed send leaves the
    // old record in place, so the next tick tries again.
    if (OnMessage(observer) && observer.GetObserved())
        observer.SetLastSentValue(value);
}

void FeedbackDevice::Trigger(double time)
{
    // lastTick_ starts at -1, so a first call at time 0 already passes an interval of 0.05.
    if (!enabled_ || !(time - lastTick_ > sendInterval_))
        return;
    lastTick_ = time;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (VariableObserver* observer : observers_)
        Send(*observer);
}

void FeedbackDevice::OnPropertyMappingUpdate(WatchedVariable* variable, const std::wstring& device,
                                             const std::wstring& channel, bool added,
                                             bool followsSelectedLayer, int layerIndex)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (added)
    {
        auto* observer = new VariableObserver(*this, channel, variable, followsSelectedLayer, layerIndex);
        // The observer must be in the list before OnNewMapping runs, because a device may look it
        // up there with FindByMessage.
        observers_.push_back(observer);
        OnNewMapping(observer, device, channel);
        return;
    }
    // Removal goes by the variable's address; device and channel play no part, and a variable that
    // is not listed is ignored.
    auto it = std::find_if(observers_.begin(), observers_.end(),
                           [&](VariableObserver* o) { return o->GetVariable() == variable; });
    if (it == observers_.end())
        return;
    VariableObserver* gone = *it;
    observers_.erase(it);
    delete gone;
}

// Accepts "/layer/<1..8 or selected>/<name>" in Mixer mode and "/control/<name>" in any mode;
// other paths, and names with no variable behind them, are ignored without an error.
void FeedbackDevice::OnNodeMappingUpdate(const std::wstring& nodePath, const std::wstring& device,
                                         const std::wstring& channel, bool added)
{
    static const std::wstring kLayer = L"/layer/";
    static const std::wstring kControl = L"/control/";
    if (ApplicationHost::Get().GetMode() == ApplicationMode_Mixer &&
        nodePath.compare(0, kLayer.size(), kLayer) == 0)
    {
        const std::wstring rest = nodePath.substr(kLayer.size());
        const size_t slash = rest.find(L'/');
        if (slash == std::wstring::npos)
            return;
        const std::wstring layerPart = rest.substr(0, slash);
        const std::wstring name = rest.substr(slash + 1);
        LayerList& layers = *LayerList::Instance();
        Layer* layer = nullptr;
        bool follows = false;
        if (layerPart == L"selected")
        {
            LayerDispatcher* dispatcher = LayerDispatcher::Instance();
            layer = dispatcher ? dispatcher->GetSelectedLayer() : nullptr;
            // With no selected layer known, the highest index stands in. The observer is marked as
            // following, so OnLayerChange moves it to the right layer later.
            if (!layer)
                layer = &layers.GetLayer(LayerList::kLayerCount - 1);
            follows = true;
        }
        else
        {
            if (layerPart.size() != 1 || layerPart[0] < L'1' || layerPart[0] > L'8')
                return;
            // Layer numbers in paths run against the index: '1' is index 7 and '8' is index 0.
            layer = &layers.GetLayer(8 - (layerPart[0] - L'0'));
        }
        if (ControlVariable* variable = layer->GetPropertyList().FindControlVariable(name))
            OnPropertyMappingUpdate(variable, device, channel, added, follows, layer->GetIndex());
        return;
    }
    if (nodePath.compare(0, kControl.size(), kControl) == 0)
    {
        const std::wstring name = nodePath.substr(kControl.size());
        if (ControlVariable* variable = MasterControl::Instance()->FindVariable(name.c_str()))
            OnPropertyMappingUpdate(variable, device, channel, added, false, 0);
    }
}

// Observers are moved before the device shows the layer states. Those that moved have lost their
// last sent value, so the next tick can send the new layer's values even where they equal the old
// ones.
void FeedbackDevice::OnLayerChange(Layer& layer)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (VariableObserver* observer : observers_)
        observer->ChangeLayer(layer);
    updateLayerStates(layer);
}

void FeedbackDevice::OnClearMapping()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (VariableObserver* observer : observers_)
        delete observer;
    observers_.clear();
}

// Exact match on the channel text; if two mappings share it, the one added first is returned.
MessageObserver* FeedbackDevice::FindByMessage(const std::wstring& text)
{
    for (VariableObserver* observer : observers_)
        if (observer->GetMessage() == text)
            return observer;
    return nullptr;
}
