#include "Services/OSXMidiService.h"

#include "Framework/Trace.h"
#include "Midi/MidiSystem.h"
#include "Services/OSXMidiDevice.h"
#include "Services/OSXMidiOutDevice.h"
#include "System/StringService.h"

namespace
{
void LogToUserLog(const std::string& line)
{
    std::wstring text = StringService::Convert(line);
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", text.c_str());
}
} // namespace

OSXMidiService::OSXMidiService()
{
    PlatformMidi::SetLogHandler(&LogToUserLog);
    client_ = PlatformMidi::CreateClient("Zentil");
    if (!client_)
        return;
    for (int i = 0; i < client_->GetNumberOfSources(); ++i)
    {
        PlatformMidi::Endpoint e = client_->GetSource(i);
        AddMidiInDevice(*new OSXMidiDevice(ToDeviceName(GetDisplayName(*client_, e)), e));
    }
    for (int i = 0; i < client_->GetNumberOfDestinations(); ++i)
    {
        PlatformMidi::Endpoint e = client_->GetDestination(i);
        AddMidiOutDevice(*new OSXMidiOutDevice(ToDeviceName(GetDisplayName(*client_, e)), e));
    }
}

OSXMidiService::~OSXMidiService()
{
    // The devices hold ports of the client: delete them before it.
    deleteDevices();
    client_.reset();
}

std::string OSXMidiService::EndpointName(PlatformMidi::Client&, const PlatformMidi::ObjectInfo& info,
                                         bool external)
{
    std::string text = info.name;
    if (!info.hasEntity)
        return text;
    if (text.empty())
        text = info.entityName;
    if (!info.hasDevice || info.deviceName.empty())
        return text;
    if (external && info.deviceEntityCount < 2)
        return info.deviceName;
    if (text != info.deviceName)
        text = text.empty() ? info.deviceName : info.deviceName + " " + text;
    return text;
}

std::string OSXMidiService::GetDisplayName(PlatformMidi::Client& client, int endpoint)
{
    PlatformMidi::ObjectInfo info;
    if (!client.FindObjectByUniqueId(endpoint, info))
        return std::string();
    std::string joined;
    int found = 0;
    for (PlatformMidi::UniqueId id : info.connectionUniqueIds)
    {
        PlatformMidi::ObjectInfo other;
        if (!client.FindObjectByUniqueId(id, other))
            continue;
        std::string name;
        if (other.type == PlatformMidi::ObjectType::ExternalSource ||
            other.type == PlatformMidi::ObjectType::ExternalDestination)
            name = EndpointName(client, other, true);
        else
            name = other.name;
        if (found++)
            joined += ", ";
        joined += name;
    }
    if (found)
        return joined;
    return EndpointName(client, info, false);
}

std::wstring OSXMidiService::ToDeviceName(const std::string& name)
{
    size_t n = name.size() < 63 ? name.size() : 63;
    // Step back over continuation bytes so the cut never splits a character.
    if (n < name.size())
        while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
            --n;
    std::wstring wide = StringService::Convert(name.substr(0, n));
    if (wide.empty())
        wide = L"MIDI";
    return wide;
}
