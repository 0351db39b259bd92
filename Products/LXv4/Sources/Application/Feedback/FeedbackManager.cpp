/*
 * Builds the feedback devices from the preferences table, keeps their controller mappings in step
 * with the model, and passes display changes to them on a tick. Init makes the factories, starts
 * observing the transition variables and then creates the devices; Close takes it all down again.
 * Content and transition changes only set refresh_ or transition_, and the next Trigger does the
 * work and clears both flags. A single mapping change goes straight to the devices of its type,
 * while buildMappings replays the whole set for one device.
 */
#include "Application/Feedback/FeedbackManager.h"
#include "Model/ApplicationModes.h"

#include "Application/ApplicationHost.h"
#include "Application/Feedback/Devices/OscFeedbackDevice.h"
#include "Application/Feedback/FeedbackDevice.h"
#include "Application/Feedback/FeedbackFactories.h"
#include "Application/Feedback/MidiFeedbackDevice.h"
#include "Application/LayerDispatcher.h"
#include "Framework/WatchedVariable.h"
#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/Cell.h"
#include "Model/Control/ControlRoom.h"
#include "Model/ControlVariable.h"
#include "Model/FourCC.h"
#include "Model/Layer.h"
#include "Model/LayerList.h"
#include "Model/Mappings/PropertyMappingList.h"
#include "Model/MasterControl.h"
#include "Model/Preferences.h"
#include "Model/Project.h"
#include "Model/PropertyList.h"
#include "Model/TQOutput.h"
#include "Services/MidiOutDevice.h"
#include "Services/MidiService.h"

FeedbackManager::FeedbackManager() = default;

FeedbackManager::~FeedbackManager()
{
    // Harmless after an explicit Close: the observer pointers and both lists are empty by then.
    Close();
}

// Cuts an address at its first two colons; later colons stay in the channel. "midi:Pad:3:5" has
// colons at 4 and 8 and gives "midi", "Pad" and "3:5". With fewer than two colons the three
// outputs keep their old contents, so a caller must pass them empty or clear them.
void FeedbackManager::SplitChannelUrl(const std::wstring& address, std::wstring& sourceClass,
                                      std::wstring& device, std::wstring& channel)
{
    const size_t first = address.find(L':');
    // Without a first colon the search stops here: npos + 1 wraps to 0 and would start again from
    // the beginning.
    const size_t second = first == std::wstring::npos ? first : address.find(L':', first + 1);
    if (second == std::wstring::npos)
        return;
    sourceClass = address.substr(0, first);
    device = address.substr(first + 1, second - first - 1);
    channel = address.substr(second + 1);
}

// The match is exact and case-sensitive. An empty class, which a malformed address leaves behind,
// gives None, a type that none of the factories uses.
FeedbackDeviceType FeedbackManager::getTypeFromDeviceName(const std::wstring& sourceClass)
{
    if (sourceClass == L"midi")
        return FeedbackDeviceType_Midi;
    if (sourceClass == L"osc")
        return FeedbackDeviceType_Osc;
    return FeedbackDeviceType_None;
}

// Call this on a new or closed manager: devices are appended to devices_, and existing ones are
// bound to the factories that are cleared here. A table row that cannot be served is skipped, and
// the result is true all the same.
bool FeedbackManager::Init()
{
    // AddFeedbackDevice takes this mutex again below, which works only because it is recursive.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    factories_.clear();
    factories_.emplace_back(new GenericMidiFeedbackFactory);
    factories_.emplace_back(new APC20FeedbackFactory);
    factories_.emplace_back(new APC40FeedbackFactory);
    factories_.emplace_back(new APC40MKIIFeedbackFactory);
    factories_.emplace_back(new APCKey25FeedbackFactory);
    factories_.emplace_back(new APCminiFeedbackFactory);
    factories_.emplace_back(new OhmRGBFeedbackFactory);
    factories_.emplace_back(new VMS4FeedbackFactory);
    factories_.emplace_back(new VMS2FeedbackFactory);
    factories_.emplace_back(new MidiconFeedbackFactory);
    factories_.emplace_back(new NuVjFeedbackFactory);
    factories_.emplace_back(new OrbitFeedbackFactory);
    factories_.emplace_back(new OscFeedbackFactory);

    if (ApplicationHost::Get().GetMode() == ApplicationMode_Mixer)
        if (LayerDispatcher* dispatcher = LayerDispatcher::Instance())
            selectedLayer_ = dispatcher->GetSelectedLayer();
    observeTransitions(true);

    for (const FeedbackMapping& row : Preferences::Instance()->GetFeedbackMapping())
    {
        MidiOutDevice* output = nullptr;
        if (MidiService* midi = MidiService::Instance())
        {
            // The iterator is allocated for the caller, who must delete it. The loop ends at the
            // first output whose name equals the row's interface.
            I_Iterator<MidiOutDevice>* it = midi->GetMidiOutIterator();
            for (; !it->IsDone() && !output; it->Next())
                if (row.interface == it->CurrentItem()->GetName())
                    output = it->CurrentItem();
            delete it;
        }
        FeedbackDeviceFactory* factory = GetFactory(row.factory);
        // A row counts only when its output is present and its factory name is known, so a
        // controller that is unplugged gets no device until the next Init.
        if (!output || !factory)
            continue;
        FeedbackDevice* device = factory->Create();
        // The output has to be set before AddFeedbackDevice runs the device's Init, because
        // initInterface fails while output_ is null.
        if (auto* midiDevice = dynamic_cast<MidiFeedbackDevice*>(device))
            midiDevice->SetInterface(output);
        AddFeedbackDevice(device);
    }
    // The OSC device depends on no table row and no MIDI output, and it comes last in devices_.
    if (FeedbackDeviceFactory* osc = GetFactory(L"osc"))
        AddFeedbackDevice(osc->Create());
    return true;
}

// Remembers just the variables it registered with, so that switching off removes exactly those and
// a second switch-off does nothing. The variables must still exist at that point, since
// RemoveObserver is called on them.
void FeedbackManager::observeTransitions(bool on)
{
    if (on)
    {
        masterTransition_ = MasterControl::Instance()->FindVariable(L"CROSSTRANSEDITSEL");
        if (masterTransition_)
            masterTransition_->AddObserver(*this);
        LayerList& layers = *LayerList::Instance();
        for (int i = 0; i < LayerList::kLayerCount; ++i)
            if (WatchedVariable* v = layers.GetLayer(i).GetTQOutput().FindVariable(VarID::OTED))
            {
                v->AddObserver(*this);
                outputTransitions_.push_back(v);
            }
        return;
    }
    if (masterTransition_)
        masterTransition_->RemoveObserver(*this);
    masterTransition_ = nullptr;
    for (WatchedVariable* v : outputTransitions_)
        v->RemoveObserver(*this);
    outputTransitions_.clear();
}

void FeedbackManager::Close()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Observing ends first, so no transition change arrives while the devices are going away.
    observeTransitions(false);
    for (auto& device : devices_)
        device->Close();
    // Devices go before factories, because each device is bound to the factory that made it.
    devices_.clear();
    factories_.clear();
}

// Rereads the preferences table by building everything anew; device and factory pointers obtained
// earlier are invalid afterwards.
bool FeedbackManager::Reset()
{
    Close();
    return Init();
}

// The manager keeps ownership; the pointer is good until the next Close or Init.
FeedbackDeviceFactory* FeedbackManager::GetFactory(const std::wstring& name)
{
    for (auto& factory : factories_)
        if (factory->GetName() == name)
            return factory.get();
    return nullptr;
}

FeedbackDevice* FeedbackManager::GetDeviceByName(const std::wstring& name)
{
    for (auto& device : devices_)
        if (device->GetName() == name)
            return device.get();
    return nullptr;
}

// Does nothing when there is no such device, for instance because its Init failed: the cast of a
// null pointer is null too.
void FeedbackManager::ChangeOscFeedbackDevice(bool enable, const std::wstring& host, int port)
{
    if (auto* osc = dynamic_cast<OscFeedbackDevice*>(GetDeviceByName(L"osc")))
        osc->ChangeAddress(enable, host, port);
}

// Takes ownership in every case: the device either joins devices_ or is deleted here. A device
// that joins gets the mappings that already exist, and refresh_ makes the next Trigger draw its
// display.
bool FeedbackManager::AddFeedbackDevice(FeedbackDevice* device)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!device)
        return false;
    if (!device->Init())
    {
        // Close is not called on this path, so a device's Init has to release what it opened
        // before it returns false.
        delete device;
        return false;
    }
    devices_.emplace_back(device);
    buildMappings(*device);
    refresh_ = true;
    return true;
}

// Starts from an empty mapping so that a rebuild does not add entries twice. Node mappings are
// replayed in every mode, but the property mappings of the project's cells only in Live mode,
// which is why a mode change calls this again.
void FeedbackManager::buildMappings(FeedbackDevice& device)
{
    device.OnClearMapping();
    std::wstring sourceClass, part, channel;
    I_Iterator<NodeMapping>* nodes = ControlRoom::Instance()->GetNodeMappingList().GetIterator();
    for (; !nodes->IsDone(); nodes->Next())
    {
        NodeMapping& mapping = *nodes->CurrentItem();
        // SplitChannelUrl leaves its outputs alone on a malformed address. Without this the
        // previous mapping's class, part and channel would be applied to this node.
        sourceClass.clear();
        SplitChannelUrl(mapping.GetChannelURL(), sourceClass, part, channel);
        if (getTypeFromDeviceName(sourceClass) == device.GetType())
            device.OnNodeMappingUpdate(mapping.GetNodeURL(), part, channel, true);
    }
    delete nodes;
    if (ApplicationHost::Get().GetMode() != ApplicationMode_Live)
        return;
    Project& project = *Project::Instance();
    I_Iterator<BankSet>* sets = project.GetIterator();
    for (; !sets->IsDone(); sets->Next())
    {
        I_Iterator<Bank>* banks = sets->CurrentItem()->GetIterator();
        for (; !banks->IsDone(); banks->Next())
        {
            Bank& bank = *banks->CurrentItem();
            for (int c = 0; c < bank.GetCellCount(); ++c)
            {
                I_Iterator<PropertyMapping>* it = bank.GetCell(c).GetPropertyMappingList().GetIterator();
                for (; !it->IsDone(); it->Next())
                {
                    PropertyMapping& mapping = *it->CurrentItem();
                    ControlVariable* variable =
                        mapping.GetPropertyList().FindControlVariable(mapping.GetTarget());
                    // Skips a mapping whose target is not found as a control variable or that has
                    // no channel yet.
                    if (!variable || mapping.GetChannelURL().empty())
                        continue;
                    sourceClass.clear();
                    SplitChannelUrl(mapping.GetChannelURL(), sourceClass, part, channel);
                    if (getTypeFromDeviceName(sourceClass) == device.GetType())
                        device.OnPropertyMappingUpdate(variable, part, channel, true, false, 0);
                }
                delete it;
            }
        }
        delete banks;
    }
    delete sets;
}

// Only marks the displays as stale, so ten changes between two ticks cost one rebuild.
void FeedbackManager::OnLayerContentChanged()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    refresh_ = true;
}

void FeedbackManager::OnBankChanged(Bank*)
{
    OnLayerContentChanged();
}

// The cell is not looked at: any trigger change redraws the whole bank display.
void FeedbackManager::OnCellTriggerChange(LXv4::Cell*)
{
    OnLayerContentChanged();
}

void FeedbackManager::OnPropertyMappingUpdate(WatchedVariable* variable, const std::wstring& address,
                                              bool added)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::wstring sourceClass, part, channel;
    SplitChannelUrl(address, sourceClass, part, channel);
    const FeedbackDeviceType type = getTypeFromDeviceName(sourceClass);
    for (auto& device : devices_)
        if (device->GetType() == type)
            device->OnPropertyMappingUpdate(variable, part, channel, added, false, 0);
}

void FeedbackManager::OnNodeMappingUpdate(const std::wstring& nodePath, const std::wstring& address,
                                          bool added)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::wstring sourceClass, part, channel;
    SplitChannelUrl(address, sourceClass, part, channel);
    const FeedbackDeviceType type = getTypeFromDeviceName(sourceClass);
    for (auto& device : devices_)
        if (device->GetType() == type)
            device->OnNodeMappingUpdate(nodePath, part, channel, added);
}

void FeedbackManager::OnApplicationEvent(int type, Layer* layer)
{
    switch (type)
    {
    // The mode decides which mappings buildMappings replays, so each device is rebuilt.
    case Event_ModeChanged:
        for (auto& device : devices_)
            buildMappings(*device);
        if (ApplicationHost::Get().GetMode() == ApplicationMode_Mixer)
            if (LayerDispatcher* dispatcher = LayerDispatcher::Instance())
                selectedLayer_ = dispatcher->GetSelectedLayer();
        break;
    case Event_ActiveBankChanged:
        OnLayerContentChanged();
        break;
    case Event_LayerChanged:
        // The layer may be null, meaning none is selected; Trigger then hands null to
        // RebuildBankDisplay and sends no OnLayerChange.
        selectedLayer_ = layer;
        OnLayerContentChanged();
        break;
    case Event_MappingsCleared:
        for (auto& device : devices_)
            device->OnClearMapping();
        break;
    default:
        break;
    }
}

void FeedbackManager::ObserverUpdate(Observable& observable, ObservableData*)
{
    auto* variable = dynamic_cast<WatchedVariable*>(&observable);
    if (!variable)
        return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    int slot = 0;
    // The slot is the value's tenth, cut down to an integer. The other branch multiplies in
    // double, where 0.7f is about 0.69999999 and a factor of 10 would give slot 6; 10.01 gives
    // 7.007 and slot 7.
    if (variable == masterTransition_)
        slot = static_cast<int>(variable->GetFloat() * 10.0f);
    else
        slot = static_cast<int>(static_cast<double>(variable->GetFloat()) * 10.01);
    // A value of 1.0 would name an eleventh slot: the last one is 9.
    transitionSelection_ = slot < 0 ? 0 : (slot > 9 ? 9 : slot);
    // Several edits before the next tick reach the devices once, as the last slot chosen.
    transition_ = true;
}

// Each device does its own timed work first, then gets the pending refresh and transition.
void FeedbackManager::Trigger(double time)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (auto& device : devices_)
    {
        device->Trigger(time);
        if (refresh_)
        {
            device->RebuildBankDisplay(selectedLayer_);
            if (selectedLayer_)
                for (auto& other : devices_)
                    other->OnLayerChange(*selectedLayer_);
        }
        if (transition_)
            device->OnTransitionChange(transitionSelection_);
    }
    // Cleared only after the loop; clearing inside it would leave the devices after the first
    // without the change.
    refresh_ = false;
    transition_ = false;
}
