/*
 * Keeps the program's settings in one PreferenceParams, stores them as XML and hands the values
 * the engine needs to its services. A table ties each attribute of "DATA" to a member, and both
 * Save and Restore walk it, so a plain setting needs only a table entry to be stored. Restore
 * starts from the defaults, overlays what the file holds, corrects impossible sizes and then
 * publishes the working size. Setters change the values in memory and notify listeners; only Save
 * writes them to disk.
 */
#include "Model/Preferences.h"
#include "Model/ApplicationModes.h"

#include "Model/Persistency/XmlFile.h"
#include "Model/Persistency/XmlText.h"
#include "Framework/Path.h"
#include "Framework/T_Installable.h"
#include "Framework/Trace.h"
#include "GPU/GPUEnginePreferencesService.h"
#include "Model/FourCC.h"
#include "Model/MasterControl.h"
#include "System/MonitorService.h"
#include "System/SysFileSystem.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdio>
#include <cwchar>

namespace
{
// Tells Format and Assign which type stands behind a member's untyped address.
enum Kind
{
    Int,
    Float,
    Bool,
    StrictBool, // true only for the value 1
    Text
};

// One stored setting: its attribute name, how its text is read and written, and where it lives in
// a PreferenceParams.
struct Field
{
    const char* key;
    Kind kind;
    // Returns the address of the member inside the given params, so one table serves any instance;
    // the pointer is valid as long as that instance.
    void* (*member)(PreferenceParams&);
};

// The output and mapping sizes become window, viewport and render-target sizes; a damaged file
// holding sizes no picture can have made the GL driver end the program at the first frame.
const int kMaxSide = 16384;

// Replaces a size outside 1 to 16384 by fallback and logs it: 16384 stays, while 0 and 16385 are
// replaced. With unsetAllowed, -1 stays too, as the mark of a size that was not chosen.
void KeepSizeSane(int& side, int fallback, const char* key, bool unsetAllowed)
{
    if ((side >= 1 && side <= kMaxSide) || (unsetAllowed && side == -1))
        return;
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Preferences: %s %d is no picture size, %d is used", key, side,
                   fallback);
    side = fallback;
}

// The expression must use the name p, which is the lambda's parameter. The kind has to fit the
// member's real type: the address passes through void*, so the compiler cannot catch an Int entry
// on a float member.
#define MRV_FIELD(key, kind, expr)                                                                           \
    {                                                                                                        \
        key, kind, [](PreferenceParams& p) -> void* { return &(expr); }                                      \
    }

// The stored members, in the order "DATA" carries them.
const Field kFields[] = {
    MRV_FIELD("STARTFULLSCREEN", StrictBool, p.startFullScreen),
    MRV_FIELD("ALWAYSSTARTLASTPROJECT", StrictBool, p.alwaysStartLastProject),
    MRV_FIELD("SELECTEDMONITOR", Text, p.selectedMonitor),
    MRV_FIELD("WIDTH", Int, p.fullScreenWidth),
    MRV_FIELD("HEIGHT", Int, p.fullScreenHeight),
    MRV_FIELD("BESTRESWIDTH", Int, p.bestResWidth),
    MRV_FIELD("BESTRESHEIGHT", Int, p.bestResHeight),
    MRV_FIELD("EXCLUSIVEMODE", Bool, p.exclusiveMode),
    MRV_FIELD("HIDECURSOR", Bool, p.hideCursor),
    MRV_FIELD("HIDEMENUBAR", Bool, p.hideMenubar),
    MRV_FIELD("FITTOSCREEN", Bool, p.fitToScreen),
    MRV_FIELD("MULTIMONARR", Int, p.multiMonitorArrangement),
    MRV_FIELD("VSTHOST", Text, p.streamHost),
    MRV_FIELD("VSTSPEED", Int, p.streamSpeed),
    MRV_FIELD("VSTAUDIO", Bool, p.streamAudio),
    MRV_FIELD("VSTMIDI", Bool, p.streamMidi),
    MRV_FIELD("AUDIOMASTERVOLUME", Float, p.masterVolume),
    MRV_FIELD("AUDIODRIVERTYPE", Text, p.audioDriverType),
    MRV_FIELD("AUDIOINPUTDEVICE", Text, p.audioInputDevice),
    MRV_FIELD("AUDIOOUTPUTDEVICE", Text, p.audioOutputDevice),
    MRV_FIELD("AUDIOBUFFERSIZE", Int, p.audioBufferSize),
    MRV_FIELD("SOFTEDGEX", Int, p.softEdgeX),
    MRV_FIELD("SOFTEDGEY", Int, p.softEdgeY),
    MRV_FIELD("SOFTEDGEWIDTH", Float, p.softEdgeWidth),
    MRV_FIELD("SOFTEDGECURVE", Float, p.softEdgeCurve),
    MRV_FIELD("MASTERPREVIEWQUALITY", Float, p.previewQuality),
    MRV_FIELD("LAYERPREVIEWSTYLE", Int, p.previewStyle),
    MRV_FIELD("ENGINEACCURACY", Int, p.engineAccuracy),
    MRV_FIELD("TIMINGSOURCE", Int, p.timingSource),
    MRV_FIELD("AUTOPURGETIMER", Int, p.autoPurgeTimer),
    MRV_FIELD("AUTOPURGEMEMORY", Int, p.autoPurgeMemory),
    MRV_FIELD("SAVEMIXERSTATE", Bool, p.saveMixerState),
    MRV_FIELD("MIXERPAUSEMODE", Int, p.mixerPauseMode),
    MRV_FIELD("KEYSTONEX1", Float, p.keystone[0]),
    MRV_FIELD("KEYSTONEY1", Float, p.keystone[1]),
    MRV_FIELD("KEYSTONEX2", Float, p.keystone[2]),
    MRV_FIELD("KEYSTONEY2", Float, p.keystone[3]),
    MRV_FIELD("KEYSTONEX3", Float, p.keystone[4]),
    MRV_FIELD("KEYSTONEY3", Float, p.keystone[5]),
    MRV_FIELD("KEYSTONEX4", Float, p.keystone[6]),
    MRV_FIELD("KEYSTONEY4", Float, p.keystone[7]),
    MRV_FIELD("DISPLAYOUTPUTMODE", Int, p.displayOutputMode),
    MRV_FIELD("VIDEOMAPPINGRESOLUTIONX", Int, p.mappingWidth),
    MRV_FIELD("VIDEOMAPPINGRESOLUTIONY", Int, p.mappingHeight),
    MRV_FIELD("VIDEOMAPPINGGPUREFERENCES", Int, p.mappingGPUPreferences),
    MRV_FIELD("VIDEOMAPPINGGPUADAPTERPREFERENCE", Int, p.mappingGPUAdapter),
    MRV_FIELD("CONTEXTUALINFO", Bool, p.contextualInfo),
    MRV_FIELD("KEYBOARDBANKSOMNI", Bool, p.keyboardBanksOmni),
    MRV_FIELD("KEYBOARDBANKSCHANNEL", Int, p.keyboardBanksChannel),
    MRV_FIELD("OSCPORT", Int, p.oscPort),
    MRV_FIELD("OSCFEEDBACKENABLE", Bool, p.oscFeedbackEnable),
    MRV_FIELD("OSCFEEDBACKHOST", Text, p.oscFeedbackHost),
    MRV_FIELD("OSCFEEDBACKPORT", Int, p.oscFeedbackPort),
    MRV_FIELD("ENABLEOPENGLUI", Bool, p.enableOpenGLUI),
    MRV_FIELD("BINDADDRESS", Text, p.bindAddress),
    MRV_FIELD("DMXSERIALPORTS", Text, p.dmxSerialPorts),
};
#undef MRV_FIELD

// Produces the text Assign reads back. It takes the params by non-const reference only because the
// table's accessors do; nothing is changed.
std::wstring Format(PreferenceParams& p, const Field& f)
{
    void* m = f.member(p);
    wchar_t buffer[64];
    switch (f.kind)
    {
    case Int:
        std::swprintf(buffer, 64, L"%d", *static_cast<int*>(m));
        return buffer;
    case Float:
        // Fixed notation with six decimals, so finer differences are lost between saving and
        // loading.
        std::swprintf(buffer, 64, L"%f", static_cast<double>(*static_cast<float*>(m)));
        return buffer;
    case Bool:
    case StrictBool:
        // Both boolean kinds are written alike and differ only in how they are read.
        return *static_cast<bool*>(m) ? L"1" : L"0";
    case Text:
        return *static_cast<std::wstring*>(m);
    }
    return std::wstring();
}

// Reads one attribute's text into its member. Text that is no number gives 0 or false rather than
// keeping the previous value.
void Assign(PreferenceParams& p, const Field& f, const std::wstring& value)
{
    void* m = f.member(p);
    switch (f.kind)
    {
    case Int:
        *static_cast<int*>(m) = XmlText::ParseInt(value);
        break;
    case Float:
        *static_cast<float*>(m) = std::wcstof(value.c_str(), nullptr);
        break;
    // Any number but 0 is true here, while StrictBool accepts only 1: "2" switches a Bool on and a
    // StrictBool off.
    case Bool:
        *static_cast<bool*>(m) = XmlText::ParseInt(value) != 0;
        break;
    case StrictBool:
        *static_cast<bool*>(m) = XmlText::ParseInt(value) == 1;
        break;
    case Text:
        *static_cast<std::wstring*>(m) = value;
        break;
    }
}

// Strips blanks at both ends and keeps those inside; text of blanks alone becomes empty.
std::wstring Trim(const std::wstring& text)
{
    std::size_t begin = text.find_first_not_of(L" \t\r\n");
    if (begin == std::wstring::npos)
        return std::wstring();
    std::size_t end = text.find_last_not_of(L" \t\r\n");
    // Both positions are inclusive, hence the + 1: in " ab " they are 1 and 2, which gives a
    // length of 2.
    return text.substr(begin, end - begin + 1);
}
} // namespace

// Floats are compared exactly, without tolerance, and a NaN makes two sets differ even when one is
// a copy of the other. Device names are compared in order, so the same names in another order
// count as a change.
bool PreferenceParams::operator==(const PreferenceParams& o) const
{
    // Unordered is also false for a NaN on either side, unlike a NaN bit pattern compared whole.
    auto same = [](float a, float b) { return !std::isnan(a) && !std::isnan(b) && a == b; };
    // Four corners with an x and a y each, in the order of the KEYSTONE entries in the table.
    for (int i = 0; i < 8; ++i)
        if (!same(keystone[i], o.keystone[i]))
            return false;
    return displayOutputMode == o.displayOutputMode && selectedMonitor == o.selectedMonitor &&
           exclusiveMode == o.exclusiveMode && engineAccuracy == o.engineAccuracy &&
           timingSource == o.timingSource && fullScreenWidth == o.fullScreenWidth &&
           fullScreenHeight == o.fullScreenHeight && softEdgeX == o.softEdgeX && softEdgeY == o.softEdgeY &&
           same(softEdgeCurve, o.softEdgeCurve) && same(softEdgeWidth, o.softEdgeWidth) &&
           multiMonitorArrangement == o.multiMonitorArrangement && hideCursor == o.hideCursor &&
           hideMenubar == o.hideMenubar && same(previewQuality, o.previewQuality) &&
           previewStyle == o.previewStyle && saveMixerState == o.saveMixerState &&
           mixerPauseMode == o.mixerPauseMode && autoPurgeTimer == o.autoPurgeTimer &&
           autoPurgeMemory == o.autoPurgeMemory && inactiveMidiDevices == o.inactiveMidiDevices &&
           keyboardBanksOmni == o.keyboardBanksOmni && keyboardBanksChannel == o.keyboardBanksChannel &&
           oscPort == o.oscPort && displayOrder == o.displayOrder && fitToScreen == o.fitToScreen &&
           streamHost == o.streamHost && streamSpeed == o.streamSpeed && streamAudio == o.streamAudio &&
           streamMidi == o.streamMidi && oscFeedbackEnable == o.oscFeedbackEnable &&
           oscFeedbackHost == o.oscFeedbackHost && oscFeedbackPort == o.oscFeedbackPort &&
           audioBufferSize == o.audioBufferSize && same(masterVolume, o.masterVolume) &&
           audioDriverType == o.audioDriverType && audioInputDevice == o.audioInputDevice &&
           audioOutputDevice == o.audioOutputDevice && theme == o.theme &&
           contextualInfo == o.contextualInfo && avFoundation == o.avFoundation &&
           enableOpenGLUI == o.enableOpenGLUI &&
           // The OSC and discovery sockets are bound again when the engine restarts.
           bindAddress == o.bindAddress && alwaysStartLastProject == o.alwaysStartLastProject &&
           startFullScreen == o.startFullScreen;
}

Preferences::Preferences()
{
    // Gives the engine service a size from the defaults at once; Restore returns without
    // publishing one when there is no usable file.
    pushWorkingSize();
}

Preferences::~Preferences() = default;

// Picks the size by rising priority, each later rule replacing the earlier one. With 1280x720 as
// full-screen size and 1920x1200 as best resolution the result is 1920x1200; if either best side
// is -1 it is 1280x720. Mapping output gives 1920x1080 in both cases.
GPU::Vector2DI Preferences::GetWorkingSize() const
{
    GPU::Vector2DI size(params_.fullScreenWidth, params_.fullScreenHeight);
    if (params_.bestResWidth != -1 && params_.bestResHeight != -1)
        size = GPU::Vector2DI(params_.bestResWidth, params_.bestResHeight);
    if (params_.displayOutputMode == DisplayOutputMode_Mapping)
        size = GPU::Vector2DI(1920, 1080);
    return size;
}

// To be called after each change to the sizes or the output mode, since the service receives a
// value and does not look here for later changes.
void Preferences::pushWorkingSize()
{
    T_Singleton<GPUEnginePreferencesService>::Instance()->SetFullScreenSize(GetWorkingSize());
}

// Renames a file that could not be used, so that the next Save does not overwrite it with
// defaults. The first free name is taken: ".unreadable" is appended, then ".unreadable-2", and so
// on up to "-99". Without a file system, or with all of these names in use, the file stays where
// it is.
void Preferences::keepAside(const std::wstring& file)
{
    SysFileSystem* files = T_Installable<SysFileSystem>::Instance();
    if (!files)
        return;
    for (int n = 1; n < 100; ++n)
    {
        std::wstring aside = file + L".unreadable";
        if (n > 1)
            aside += L"-" + std::to_wstring(n);
        // Copies kept on earlier occasions are not replaced.
        if (Path(aside).Exists())
            continue;
        if (files->Rename(file.c_str(), aside.c_str()))
            Trace::UserLog(
                __FILE_NAME__, __LINE__,
                L"The preferences could not be read; the file was kept as %ls and the defaults are used",
                aside.c_str());
        else
            Trace::UserLog(__FILE_NAME__, __LINE__, L"The preferences could not be read nor kept aside: %ls",
                           file.c_str());
        // One attempt only: a failed rename is logged and no further name is tried.
        return;
    }
}

// Overlays the stored settings on the current values. The device and feedback lists are appended
// to, not replaced, so this is meant to run once on a newly constructed object. Listeners are not
// notified.
void Preferences::Restore()
{
    const std::wstring file = Path(kFile).GetPath();
    // No file is the normal first start: the defaults stay and nothing is logged.
    if (!Path(file).Exists())
        return;
    TiXmlDocument document;
    // The kept-aside line reports the failure; the parser's detail would only add noise.
    if (!XmlFile::Load(document, file, true))
    {
        keepAside(file);
        return;
    }
    TiXmlElement* root = nullptr;
    // The first element with the right name wins, and the loop stops there.
    for (TiXmlElement* e = document.FirstChildElement(); e && !root; e = e->NextSiblingElement())
        if (XmlText::HasName(*e, "MORVANE_preferences"))
            root = e;
    if (!root)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"could not find preferences master node");
        keepAside(file);
        return;
    }
    for (TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        if (XmlText::HasName(*child, "DATA"))
        {
            // Driven by the attributes present, in any order. A setting missing from the file
            // keeps its default, and an attribute that is not in the table is skipped without a
            // log line.
            for (TiXmlAttribute* a = child->FirstAttribute(); a; a = a->Next())
            {
                const std::string name = a->Name();
                const std::wstring value = XmlText::FromUtf8(a->Value());
                if (name == "INACTIVEMIDIDEVICES")
                {
                    // An older form: one attribute with the names between slashes.
                    std::size_t start = 0;
                    // Running up to and including size() lets the last piece be read and still
                    // ends the loop. "/Pad/ Keys/" splits into an empty piece, "Pad", " Keys" and
                    // another empty piece; trimming and the empty test leave "Pad" and "Keys".
                    while (start <= value.size())
                    {
                        std::size_t end = value.find(L'/', start);
                        if (end == std::wstring::npos)
                            end = value.size();
                        std::wstring piece = Trim(value.substr(start, end - start));
                        if (!piece.empty())
                            params_.inactiveMidiDevices.push_back(piece);
                        start = end + 1;
                    }
                    // This attribute is not in kFields, so the table search is skipped.
                    continue;
                }
                for (const Field& f : kFields)
                    if (name == f.key)
                    {
                        Assign(params_, f, value);
                        break;
                    }
            }
            // A stored 0 counts as 1, so each soft-edge count is never 0 after loading.
            if (params_.softEdgeX == 0)
                params_.softEdgeX = 1;
            if (params_.softEdgeY == 0)
                params_.softEdgeY = 1;
            // A fresh object supplies the fallback values. The checks wait until all attributes
            // are read, so they see the final numbers.
            const PreferenceParams defaults;
            KeepSizeSane(params_.fullScreenWidth, defaults.fullScreenWidth, "WIDTH", false);
            KeepSizeSane(params_.fullScreenHeight, defaults.fullScreenHeight, "HEIGHT", false);
            // -1 is legal for the two best-resolution sides, because GetWorkingSize reads it as
            // "not set"; the other sizes have no such value.
            KeepSizeSane(params_.bestResWidth, defaults.bestResWidth, "BESTRESWIDTH", true);
            KeepSizeSane(params_.bestResHeight, defaults.bestResHeight, "BESTRESHEIGHT", true);
            KeepSizeSane(params_.mappingWidth, defaults.mappingWidth, "VIDEOMAPPINGRESOLUTIONX", false);
            KeepSizeSane(params_.mappingHeight, defaults.mappingHeight, "VIDEOMAPPINGRESOLUTIONY", false);
        }
        else if (XmlText::HasName(*child, "INACTIVEMIDIDEVICES"))
        {
            for (TiXmlElement* d = child->FirstChildElement(); d; d = d->NextSiblingElement())
            {
                std::wstring name;
                // An element of another name, or a device without "NAME", is passed over and the
                // rest of the list is still read.
                if (XmlText::HasName(*d, "DEVICE") && XmlText::GetAttribute(*d, "NAME", name))
                    params_.inactiveMidiDevices.push_back(name);
            }
        }
        else if (XmlText::HasName(*child, "FEEDBACKMAPPING"))
        {
            for (TiXmlElement* f = child->FirstChildElement(); f; f = f->NextSiblingElement())
            {
                // Made anew for each element, so a value read from an incomplete entry cannot leak
                // into the next one. An entry counts only with both "FACTORY" and "INTERFACE".
                FeedbackMapping mapping;
                if (XmlText::HasName(*f, "FEEDBACK") &&
                    XmlText::GetAttribute(*f, "FACTORY", mapping.factory) &&
                    XmlText::GetAttribute(*f, "INTERFACE", mapping.interface))
                    params_.feedbackMappings.push_back(mapping);
            }
        }
        else
        {
            // An element this build does not know is logged and skipped, and loading continues.
            // Save builds its document from the members alone, so such an element is gone after
            // the next save.
            Trace::UserLog(__FILE_NAME__, __LINE__, L"unknown node");
        }
    }
    // The size published by the constructor came from the defaults and may be out of date now.
    pushWorkingSize();
}

// Builds the whole document from memory without reading the old file. Each element is filled
// before it is inserted, because the insertion takes a copy.
bool Preferences::Save()
{
    TiXmlDocument document;
    TiXmlElement root("MORVANE_preferences");
    TiXmlElement data("DATA");
    for (const Field& f : kFields)
        XmlText::SetAttribute(data, f.key, Format(params_, f));
    root.InsertEndChild(data);
    // Devices are written as child elements only; a list read from the older slash-separated
    // attribute changes to this form with the first save.
    TiXmlElement devices("INACTIVEMIDIDEVICES");
    for (const std::wstring& name : params_.inactiveMidiDevices)
    {
        TiXmlElement device("DEVICE");
        XmlText::SetAttribute(device, "NAME", name);
        devices.InsertEndChild(device);
    }
    root.InsertEndChild(devices);
    // An empty list still writes its element, which Restore reads as no entries.
    TiXmlElement feedback("FEEDBACKMAPPING");
    for (const FeedbackMapping& m : params_.feedbackMappings)
    {
        TiXmlElement element("FEEDBACK");
        XmlText::SetAttribute(element, "FACTORY", m.factory);
        XmlText::SetAttribute(element, "INTERFACE", m.interface);
        feedback.InsertEndChild(element);
    }
    root.InsertEndChild(feedback);
    document.InsertEndChild(root);
    return XmlFile::Save(document, kFile);
}

// Takes over a whole set of values. Listeners are told last, so they find both the new settings
// and the new engine size when they ask; nothing is written to disk here.
void Preferences::SetParams(const PreferenceParams& params)
{
    params_ = params;
    pushWorkingSize();
    notifier_.Notify(PreferencesNotifier::Kind_All);
}

// Hands the stored values to the engine: the full-screen size to the preferences service, the soft
// edges and keystone corners to the master control's variables.
void Preferences::InitEngineFromPreferences()
{
    GPU::Vector2DI size(params_.fullScreenWidth, params_.fullScreenHeight);
    if (params_.displayOutputMode == DisplayOutputMode_Mapping)
        size = GPU::Vector2DI(1920, 1080);
    T_Singleton<GPUEnginePreferencesService>::Instance()->SetFullScreenSize(size);

    MasterControl& master = *T_Singleton<MasterControl>::Instance();
    // The parameter accepts only an array of five characters, so an identifier that is not exactly
    // four characters plus the terminator does not compile. The soft-edge counts are passed on in
    // steps of 1/32: a softEdgeX of 16 sets 0.5.
    auto set = [&](const char(&id)[5], float value)
    {
        // A variable the master control does not have is skipped, and the remaining ones are still
        // set.
        if (ControlVariable* v = master.FindVariable(MakeFourCC(id)))
            v->SetFloat(value);
    };
    set("SESW", static_cast<float>(params_.softEdgeX) * 0.03125f);
    set("SESH", static_cast<float>(params_.softEdgeY) * 0.03125f);
    set("SEWD", params_.softEdgeWidth);
    set("SECV", params_.softEdgeCurve);
    set("TOLX", params_.keystone[0]);
    set("TOLY", params_.keystone[1]);
    set("TORX", params_.keystone[2]);
    set("TORY", params_.keystone[3]);
    set("BOLX", params_.keystone[4]);
    set("BOLY", params_.keystone[5]);
    set("BORX", params_.keystone[6]);
    set("BORY", params_.keystone[7]);
}

void Preferences::SetTessaplanarRenderTargetResolution(const GPU::Vector2DI& size)
{
    // Each side is raised to at least 1, as a render target cannot have an empty side: (0, 720) is
    // stored as (1, 720).
    GPU::Vector2DI stored(size.x < 1 ? 1 : size.x, size.y < 1 ? 1 : size.y);
    // Asking for the size already in use changes nothing and notifies nobody.
    if (size == GetVideoMappingRenderTargetResolution())
        return;
    params_.mappingWidth = stored.x;
    params_.mappingHeight = stored.y;
    notifier_.Notify(PreferencesNotifier::Kind_RenderTargetResolution);
}

// Listeners get a kind of their own for this change, so they can react to the adapter alone;
// setting the same adapter again stays silent.
void Preferences::SetVideoMappingGPUAdapterPreference(int adapter)
{
    if (adapter == params_.mappingGPUAdapter)
        return;
    params_.mappingGPUAdapter = adapter;
    notifier_.Notify(PreferencesNotifier::Kind_GPUAdapter);
}

// The list holds the devices switched off, so a device it does not name, such as one connected for
// the first time, counts as checked. Names must match exactly, including case, and a null name is
// reported as checked.
bool Preferences::IsMIDIDeviceChecked(const wchar_t* name) const
{
    if (!name)
        return true;
    for (const std::wstring& device : params_.inactiveMidiDevices)
        if (device == name)
            return false;
    return true;
}

// The monitor is stored by name and looked up on each call, so the answer follows the service's
// current state. The result is null when no monitor service is installed.
Monitor* Preferences::GetSelectedMonitor() const
{
    MonitorService* monitors = T_Installable<MonitorService>::Instance();
    return monitors ? monitors->GetByName(params_.selectedMonitor.c_str()) : nullptr;
}
