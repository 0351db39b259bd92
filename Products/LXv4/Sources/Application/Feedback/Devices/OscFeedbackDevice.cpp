/*
 * Turns mapped values, cell states and layer states into OSC messages, each built in a local
 * buffer and sent as one UDP datagram. Values arrive through the base class's Send, which asks
 * CanSend first and then calls OnMessage. Colours and layer lamps are pushed directly by
 * RebuildBankDisplay and updateLayerStates, so neither CanSend nor the last sent value holds them
 * back. ChangeAddress opens and closes the socket; enabled_ can be true while there is no socket,
 * which is why the send paths test both.
 */
#include "Application/Feedback/Devices/OscFeedbackDevice.h"
#include "Model/ApplicationModes.h"

#include <cstdio>
#include <cwchar>
#include <stdexcept>
#include <vector>

#include <ip/UdpSocket.h>
#include <osc/OscOutboundPacketStream.h>

#include "Application/ApplicationHost.h"
#include "Application/Feedback/Devices/GenericMidiFeedbackDevice.h"
#include "Framework/Breakpad.h"
#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/Cell.h"
#include "Model/Control/ControlRoom.h"
#include "Model/Layer.h"
#include "Model/LayerList.h"
#include "Model/Mappings/CellTriggerMapping.h"
#include "Model/Preferences.h"
#include "Model/Project.h"
#include "Services/Channel.h"
#include "Services/ControllerService.h"
#include "Services/OscChannel.h"
#include "System/StringService.h"

namespace
{
// Above the 65507 bytes of payload an IPv4 UDP datagram can hold, so the buffer is not the tighter
// limit.
constexpr std::size_t kPacketSize = 65536;

bool PausedOrFrozen(const Layer& layer)
{
    return layer.IsPaused() || layer.IsFrozen();
}

// Cuts at the first comma: "/pad,2" gives "/pad", and a text without a comma comes back whole.
std::wstring PrefixOf(const std::wstring& message)
{
    const size_t comma = message.find(L',');
    return comma == std::wstring::npos ? message : message.substr(0, comma);
}

std::wstring Indexed(const std::wstring& prefix, int k)
{
    wchar_t text[512];
    std::swprintf(text, 512, L"%ls,%d", prefix.c_str(), k);
    return text;
}
} // namespace

OscFeedbackDevice::OscFeedbackDevice(FeedbackDeviceFactory* factory)
    : FeedbackDevice(factory, L"osc", false, 0.05)
{
    Preferences& prefs = *Preferences::Instance();
    // The base is built disabled, so this call is what sets enabled_ and opens the socket from the
    // saved preferences.
    ChangeAddress(prefs.GetOSCFeedbackEnable(), prefs.GetOSCFeedbackHost(), prefs.GetOSCFeedbackPort());
    activity_ = ControllerService::Instance()->GetChannel(L"osc:0:activity");
}

// Defined here because the header only forward-declares UdpTransmitSocket, and unique_ptr needs
// the complete type to delete it.
OscFeedbackDevice::~OscFeedbackDevice() = default;

void OscFeedbackDevice::ChangeAddress(bool enable, const std::wstring& host, int port)
{
    const std::string narrow = StringService::Convert(host);
    if (enable == enabled_ && narrow == host_ && port == port_)
        return;
    // The old socket goes before the new target is checked, so a bad host or port leaves the
    // device with no socket instead of one still sending to the former target. Clearing port_
    // makes a later return to the earlier settings count as a change.
    socket_.reset();
    port_ = -1;
    enabled_ = enable;
    if (!enable)
        return;
    Breakpad::Guard(__FILE_NAME__, __LINE__,
                    [&]
                    {
                        if (port <= 0 || port > 65535)
                            throw std::runtime_error("OSC feedback port out of range");
                        IpEndpointName target(narrow.c_str(), port);
                        if (target.address == 0)
                            throw std::runtime_error("OSC feedback host not found: " + narrow);
                        socket_ = std::make_unique<UdpTransmitSocket>(target);
                    });
    // host_ and port_ are recorded only once the socket exists, so repeating the same valid
    // settings after a failed host lookup tries again instead of returning early as unchanged.
    if (socket_)
    {
        host_ = narrow;
        port_ = port;
    }
}

bool OscFeedbackDevice::CanSend()
{
    // A missing channel blocks sending just as a high value does. A value held back here is not
    // marked as sent, so Trigger offers it again on a later tick.
    return activity_ && activity_->GetValue() < 0.5f;
}

bool OscFeedbackDevice::getOSCUrlFromMapping(const std::wstring& address, std::wstring& path)
{
    int field = 0;
    size_t start = 0;
    while (start <= address.size())
    {
        size_t end = address.find(L':', start);
        if (end == std::wstring::npos)
            end = address.size();
        // An empty field moves start on but is not counted: "osc:0:/x" and "osc::0:/x" both give
        // "/x". With fewer than three non-empty fields the result is false and path is left
        // untouched.
        if (end > start && ++field == 3)
        {
            path = address.substr(start, end - start);
            return true;
        }
        start = end + 1;
    }
    return false;
}

void OscFeedbackDevice::adjustMessageObserver(MessageObserver& observer, const std::wstring&, int count)
{
    observer.SetMultiArgument(true, count);
}

void OscFeedbackDevice::OnNewMapping(MessageObserver*, const std::wstring&, const std::wstring& channel)
{
    if (channel.find(L',') == std::wstring::npos)
        return;
    const std::wstring prefix = PrefixOf(channel);
    // The base class lists the new observer before it calls this, so the search can find it. With
    // "/pad,2" mapped the count is 2, adding "/pad,3" makes it 3, and the search stops at the
    // first gap in the numbers.
    int count = 2;
    while (FindByMessage(Indexed(prefix, count + 1)))
        ++count;
    for (VariableObserver* o : observers())
    {
        const std::wstring& m = o->GetMessage();
        // Requiring a comma right after the prefix keeps "/pad2" out of the group of "/pad". The
        // whole group gets the same count, so a change in one member can send the complete
        // message.
        if (m == prefix || (m.size() > prefix.size() && m.compare(0, prefix.size(), prefix) == 0 &&
                            m[prefix.size()] == L','))
            adjustMessageObserver(*o, prefix, count);
    }
}

bool OscFeedbackDevice::sendPacket(const char* data, std::size_t size)
{
    if (!socket_)
        return false;
    socket_->Send(data, size);
    return true;
}

bool OscFeedbackDevice::OnMessage(MessageObserver& observer)
{
    if (!enabled_ || !socket_)
        return false;
    return Breakpad::Guard(
        __FILE_NAME__, __LINE__,
        [&]
        {
            std::vector<char> buffer(kPacketSize);
            osc::OutboundPacketStream packet(buffer.data(), buffer.size());
            if (observer.IsMultiArgument())
            {
                // One changed part sends the whole group: argument 1 is the plain prefix and
                // argument k is "prefix,k". OSC arguments are told apart by position, so a part
                // with no mapping still takes its place, as 0.
                const std::wstring prefix = PrefixOf(observer.GetMessage());
                packet << osc::BeginMessage(
                    StringService::Convert(OscChannel::ExtractOscPath(prefix)).c_str());
                for (int k = 1; k <= observer.GetArgumentCount(); ++k)
                {
                    MessageObserver* part = FindByMessage(k == 1 ? prefix : Indexed(prefix, k));
                    float value = 0.0f;
                    if (part)
                    {
                        value = part->GetValue();
                        // Send records the value just for the observer it was called with. Marking
                        // the other parts here keeps the next tick from sending the same message
                        // again for each of them.
                        if (part->GetObserved())
                            part->SetLastSentValue(value);
                    }
                    packet << value;
                }
            }
            else
            {
                packet
                    << osc::BeginMessage(
                           StringService::Convert(OscChannel::ExtractOscPath(observer.GetMessage())).c_str())
                    << observer.GetValue();
            }
            packet << osc::EndMessage;
            sendPacket(packet.Data(), packet.Size());
        });
}

// The colour name travels as an OSC string to the control's own path with "/color" added, so a
// control at "/pad" is coloured through "/pad/color".
bool OscFeedbackDevice::sendColorCommand(const std::wstring& path, const char* colour)
{
    if (!enabled_ || !socket_)
        return false;
    return Breakpad::Guard(__FILE_NAME__, __LINE__,
                           [&]
                           {
                               std::vector<char> buffer(kPacketSize);
                               osc::OutboundPacketStream packet(buffer.data(), buffer.size());
                               packet << osc::BeginMessage(StringService::Convert(path + L"/color").c_str())
                                      << colour << osc::EndMessage;
                               sendPacket(packet.Data(), packet.Size());
                           });
}

bool OscFeedbackDevice::sendMessageForString(const std::wstring& path, float value)
{
    if (!enabled_ || !socket_)
        return false;
    return Breakpad::Guard(__FILE_NAME__, __LINE__,
                           [&]
                           {
                               std::vector<char> buffer(kPacketSize);
                               osc::OutboundPacketStream packet(buffer.data(), buffer.size());
                               packet << osc::BeginMessage(StringService::Convert(path).c_str()) << value
                                      << osc::EndMessage;
                               sendPacket(packet.Data(), packet.Size());
                           });
}

const wchar_t* OscFeedbackDevice::getValueFromCell(Layer* selectedLayer, LXv4::Cell& cell,
                                                   LXv4::Cell* const sources[8])
{
    if (!cell.GetVisual() && !cell.GetEffect())
        return L"gray";
    if (ApplicationHost::Get().GetMode() == ApplicationMode_Live || !selectedLayer)
        return cell.IsRunning() ? L"green" : L"red";
    // The selected layer is tested ahead of the others, so a cell it shares with another layer
    // takes the selected layer's colour.
    if (selectedLayer->GetSourceCell() == &cell)
        return PausedOrFrozen(*selectedLayer) ? L"blue" : L"green";
    const wchar_t* colour = L"red";
    // There is no break on a match, so when several layers use the cell the highest index decides:
    // paused on layer index 2 and playing on index 5 gives yellow. A filled cell used by no layer
    // stays red.
    LayerList& layers = *LayerList::Instance();
    for (int i = 0; i < LayerList::kLayerCount; ++i)
        if (sources[i] == &cell)
            colour = PausedOrFrozen(layers.GetLayer(i)) ? L"white" : L"yellow";
    return colour;
}

void OscFeedbackDevice::RebuildBankDisplay(Layer* selectedLayer)
{
    if (!Preferences::Instance()->GetOSCFeedbackEnable())
        return;
    BankSet* matrix = Project::Instance()->GetBankSet(BankSetType_Matrix);
    Bank* bank = matrix ? matrix->GetActiveBank() : nullptr;
    if (!bank)
        return;
    // Indexed by layer number; the fixed size relies on kLayerCount being no more than 8.
    LXv4::Cell* sources[8];
    LayerList& layers = *LayerList::Instance();
    for (int i = 0; i < LayerList::kLayerCount; ++i)
        sources[i] = layers.GetLayer(i).GetSourceCell();
    // The iterator has to be deleted by this method, so the loop must end by falling through to
    // the delete below and not by a return.
    I_Iterator<CellTriggerMapping>* it = matrix->GetOscTriggerMapping().GetIterator();
    for (; !it->IsDone(); it->Next())
    {
        CellTriggerMapping& mapping = *it->CurrentItem();
        LXv4::Cell* cell = bank->FindCell(mapping.GetCellID());
        std::wstring path;
        if (!getOSCUrlFromMapping(mapping.GetMappingString(), path))
            break;
        // A mapping can name a cell that the active bank does not have; nothing is sent for it.
        if (!cell)
            continue;
        const std::string colour =
            StringService::Convert(std::wstring(getValueFromCell(selectedLayer, *cell, sources)));
        sendColorCommand(path, colour.c_str());
    }
    delete it;
}

// Goes through all layers, not just the selected one, because a new selection changes the SELECT
// colour of the layer that was left as well. Nothing is compared with earlier sends, so each call
// repeats the full state of the mapped buttons.
void OscFeedbackDevice::updateLayerStates(Layer& selectedLayer)
{
    if (ApplicationHost::Get().GetMode() != ApplicationMode_Mixer || !enabled_ || !socket_)
        return;
    NodeMappingList& mappings = ControlRoom::Instance()->GetNodeMappingList();
    LayerList& layers = *LayerList::Instance();
    wchar_t node[64];
    for (int b = 0; b < LayerList::kLayerCount; ++b)
    {
        Layer& layer = layers.GetLayer(b);
        const bool selected = b == selectedLayer.GetIndex();
        for (int button = 0; button < GenericMidiFeedbackDevice::Button_Count; ++button)
        {
            // Node paths number the layers in reverse: index 0 is "/layer/8/..." and index 7 is
            // "/layer/1/...". OnNodeMappingUpdate applies the same reversal, and the two must stay
            // in step.
            std::swprintf(node, 64, L"/layer/%d/%ls", 8 - b, GenericMidiFeedbackDevice::ButtonName(button));
            NodeMapping* mapping = mappings.FindOscMapping(node);
            std::wstring path;
            if (!mapping || !getOSCUrlFromMapping(mapping->GetChannelURL(), path))
                continue;
            switch (button)
            {
            case GenericMidiFeedbackDevice::Button_Select:
                if (selected)
                    sendColorCommand(path, PausedOrFrozen(layer) ? "white" : "green");
                else
                    sendColorCommand(path, layer.IsRunning() ? "yellow" : "gray");
                break;
            case GenericMidiFeedbackDevice::Button_PlayStop:
                // Pause is tested first, so a layer that is both running and paused gives 2, not
                // 1.
                sendMessageForString(path, PausedOrFrozen(layer) ? 2.0f : (layer.IsRunning() ? 1.0f : 0.0f));
                break;
            case GenericMidiFeedbackDevice::Button_Kill:
                sendMessageForString(path, layer.IsRunning() ? 1.0f : 0.0f);
                break;
            case GenericMidiFeedbackDevice::Button_DeckA:
                sendMessageForString(path, layer.GetDeck() == DeckSelector_A ? 1.0f : 0.0f);
                break;
            case GenericMidiFeedbackDevice::Button_DeckB:
                sendMessageForString(path, layer.GetDeck() == DeckSelector_B ? 1.0f : 0.0f);
                break;
            default:
                break;
            }
        }
    }
}
