#pragma once

#include <string>
#include <vector>

#include "Framework/ObservableBase.h"
#include "Framework/ObservableData.h"
#include "Framework/T_Singleton.h"
#include "GPU/Common/Vector2DI.h"

class Monitor;

// One controller-feedback assignment: the kind of feedback device and the MIDI output it drives.
struct FeedbackMapping
{
    std::wstring factory;   // "FACTORY"
    std::wstring interface; // "INTERFACE"
    bool operator==(const FeedbackMapping& other) const = default;
};

// The machine-wide settings, one value record ("DATA" attributes in brackets).
struct PreferenceParams
{
    int displayOutputMode = 0;       // DISPLAYOUTPUTMODE: 0 own displays, 1 through the mapping program
    int mappingWidth = 800;          // VIDEOMAPPINGRESOLUTIONX
    int mappingHeight = 600;         // VIDEOMAPPINGRESOLUTIONY
    int mappingGPUPreferences = 0;   // VIDEOMAPPINGGPUREFERENCES: carried through the file
    int mappingGPUAdapter = -1;      // VIDEOMAPPINGGPUADAPTERPREFERENCE: -1 none
    std::wstring selectedMonitor;    // SELECTEDMONITOR: name from the display list
    bool exclusiveMode = true;       // EXCLUSIVEMODE
    int engineAccuracy = 1;          // ENGINEACCURACY: 0 minimal, 1 buffered, 2 frame blending
    int timingSource = 0;            // TIMINGSOURCE: 0 system clock, 1 display, 2 audio sync
    int fullScreenWidth = 800;       // WIDTH
    int fullScreenHeight = 600;      // HEIGHT
    int bestResWidth = -1;           // BESTRESWIDTH
    int bestResHeight = -1;          // BESTRESHEIGHT
    int softEdgeX = 1;               // SOFTEDGEX: screens side by side
    int softEdgeY = 1;               // SOFTEDGEY: screens stacked
    float softEdgeWidth = 0.2f;      // SOFTEDGEWIDTH
    float softEdgeCurve = 0.0f;      // SOFTEDGECURVE
    bool hideCursor = false;         // HIDECURSOR
    bool hideMenubar = false;        // HIDEMENUBAR
    bool fitToScreen = true;         // FITTOSCREEN
    int multiMonitorArrangement = 1; // MULTIMONARR
    std::wstring streamHost;         // VSTHOST: empty or "<No Connection>" for none
    int streamSpeed = 8;             // VSTSPEED
    bool streamAudio = true;         // VSTAUDIO
    bool streamMidi = true;          // VSTMIDI
    std::wstring audioDriverType;    // AUDIODRIVERTYPE
    std::wstring audioInputDevice;   // AUDIOINPUTDEVICE
    std::wstring audioOutputDevice;  // AUDIOOUTPUTDEVICE
    int audioBufferSize = 1024;      // AUDIOBUFFERSIZE
    float masterVolume = 0.5f;       // AUDIOMASTERVOLUME
    float previewQuality = 1.0f;     // MASTERPREVIEWQUALITY
    int previewStyle = 1;            // LAYERPREVIEWSTYLE: 0 off, 1 media, 2 full
    int displayOrder = 1;            // not stored
    int autoPurgeTimer = 15;         // AUTOPURGETIMER: minutes
    int autoPurgeMemory = 30;        // AUTOPURGEMEMORY: megabytes of free memory
    bool saveMixerState = true;      // SAVEMIXERSTATE
    int mixerPauseMode = 0;          // MIXERPAUSEMODE: 0 cut, 1 freeze
    float keystone[8] = {};          // KEYSTONEX1, KEYSTONEY1 .. KEYSTONEX4, KEYSTONEY4
    bool keyboardBanksOmni = true;   // KEYBOARDBANKSOMNI
    int keyboardBanksChannel = 1;    // KEYBOARDBANKSCHANNEL: 1..16
    std::vector<std::wstring> inactiveMidiDevices; // "INACTIVEMIDIDEVICES"
    std::vector<FeedbackMapping> feedbackMappings; // "FEEDBACKMAPPING"
    int oscPort = 7000;                            // OSCPORT
    bool oscFeedbackEnable = false;                // OSCFEEDBACKENABLE
    std::wstring oscFeedbackHost = L"localhost";   // OSCFEEDBACKHOST
    int oscFeedbackPort = 9000;                    // OSCFEEDBACKPORT
    bool contextualInfo = true;                    // CONTEXTUALINFO
    bool avFoundation = false;                     // not stored: the settings key "QTFIRST"
    std::wstring theme = L"Dark";                  // not stored
    bool enableOpenGLUI = false;                   // ENABLEOPENGLUI
    // BINDADDRESS: the local IPv4 address the OSC and discovery sockets listen on; empty is
    // every interface.
    std::wstring bindAddress;
    // DMXSERIALPORTS: serial ports to try for DMX interfaces besides those of their USB identity,
    // separated by ':'; read at start-up.
    std::wstring dmxSerialPorts;
    bool alwaysStartLastProject = false; // ALWAYSSTARTLASTPROJECT
    bool startFullScreen = false;        // STARTFULLSCREEN

    // Whether the preferences the engine reads are the same: every stored field but the mapping
    // program's resolution and adapter, the best resolution, the feedback rows and the DMX ports
    // (those take effect without an engine restart); the display order, the theme and the AV Foundation
    // choice take part. A float is equal only when neither is NaN.
    bool operator==(const PreferenceParams& other) const;
};

// The observable of preference changes; its data carries the kind of change.
class PreferencesNotifier : public ObservableBase<ObserverSmallVector>
{
public:
    enum Kind
    {
        Kind_All = 0,
        Kind_RenderTargetResolution = 2,
        Kind_GPUAdapter = 3
    };
    struct Data : public ObservableData
    {
        explicit Data(int k) : kind(k) {}
        int kind;
    };
    void Notify(int kind)
    {
        Data data(kind);
        SetChanged();
        NotifyObservers(&data);
    }
};

// The preferences: one record, read from and written to "prefs:Morvane_preferences.xml".
//
// Threads: members are written on the UI thread only (Restore, SetParams, the setters); the engine
// thread reads scalar members (display order, layer preview style, engine accuracy, timing source,
// preview quality, display output mode) without a lock while it renders, each a single aligned
// value written whole.
class Preferences : public T_Singleton<Preferences>
{
public:
    static constexpr const wchar_t* kFile = L"prefs:Morvane_preferences.xml";

    Preferences();
    ~Preferences() override;

    // Reads the file; a missing file leaves the defaults. A file that cannot be read is moved
    // aside (the log names where) so that the next save does not replace it.
    void Restore();
    // Writes the whole record, replacing the file only once the new one is complete; false (with
    // a log line) when it could not be written.
    bool Save();

    const PreferenceParams& GetParams() const { return params_; }
    void SetParams(const PreferenceParams& params);
    void InitEngineFromPreferences();
    void SetTessaplanarRenderTargetResolution(const GPU::Vector2DI& size);
    void SetVideoMappingGPUAdapterPreference(int adapter);
    bool IsMIDIDeviceChecked(const wchar_t* name) const;
    PreferencesNotifier& GetNotifier() { return notifier_; }

    int GetVideoMappingMode() const { return params_.displayOutputMode; }
    GPU::Vector2DI GetVideoMappingRenderTargetResolution() const
    {
        return GPU::Vector2DI(params_.mappingWidth, params_.mappingHeight);
    }
    int GetVideoMappingGPUAdapterPreference() const { return params_.mappingGPUAdapter; }
    std::wstring SelectedMonitor() const { return params_.selectedMonitor; }
    // The monitor the fullscreen output goes to: the display list's monitor of the selected name
    // (its last monitor when none has that name); null without monitors.
    Monitor* GetSelectedMonitor() const;
    bool ExclusiveMode() const { return params_.exclusiveMode; }
    int GetEngineAccuracy() const { return params_.engineAccuracy; }
    int GetTimingSource() const { return params_.timingSource; }
    int GetFullScreenWidth() const { return params_.fullScreenWidth; }
    int GetFullScreenHeight() const { return params_.fullScreenHeight; }
    int GetHorizontalScreenCount() const { return params_.softEdgeX; }
    int GetVerticalScreenCount() const { return params_.softEdgeY; }
    float GetSoftEdgeWidth() const { return params_.softEdgeWidth; }
    float GetSoftEdgeCurve() const { return params_.softEdgeCurve; }
    bool GetHideCursor() const { return params_.hideCursor; }
    bool GetHideMenubar() const { return params_.hideMenubar; }
    bool GetFitToScreen() const { return params_.fitToScreen; }
    std::wstring GetAudioDriverType() const { return params_.audioDriverType; }
    std::wstring GetAudioInputDevice() const { return params_.audioInputDevice; }
    std::wstring GetAudioOutputDevice() const { return params_.audioOutputDevice; }
    int GetAudioBufferSize() const { return params_.audioBufferSize; }
    float GetMasterVolume() const { return params_.masterVolume; }
    float GetPreviewQuality() const { return params_.previewQuality; }
    int GetPreviewStyle() const { return params_.previewStyle; }
    int GetDisplayOrder() const { return params_.displayOrder; }
    int GetAutoPurgeTimer() const { return params_.autoPurgeTimer; }
    int GetAutoPurgeMemory() const { return params_.autoPurgeMemory; }
    bool SaveMixerState() const { return params_.saveMixerState; }
    int GetMixerPauseMode() const { return params_.mixerPauseMode; }
    bool GetKeyboardBanksOmni() const { return params_.keyboardBanksOmni; }
    int GetKeyboardBanksChannel() const { return params_.keyboardBanksChannel; }
    const std::vector<FeedbackMapping>& GetFeedbackMapping() const { return params_.feedbackMappings; }
    int GetOSCPort() const { return params_.oscPort; }
    bool GetOSCFeedbackEnable() const { return params_.oscFeedbackEnable; }
    std::wstring GetOSCFeedbackHost() const { return params_.oscFeedbackHost; }
    int GetOSCFeedbackPort() const { return params_.oscFeedbackPort; }
    bool GetDisplayContextualInfo() const { return params_.contextualInfo; }
    bool GetAVFoundation() const { return params_.avFoundation; }
    void SetAVFoundation(bool on) { params_.avFoundation = on; }
    std::wstring GetTheme() const { return params_.theme; }
    bool GetEnableOpenGLUI() const { return params_.enableOpenGLUI; }
    const std::wstring& GetBindAddress() const { return params_.bindAddress; }
    const std::wstring& GetDMXSerialPorts() const { return params_.dmxSerialPorts; }
    bool GetAlwaysStartLastProject() const { return params_.alwaysStartLastProject; }
    bool GetStartFullScreen() const { return params_.startFullScreen; }

    // The size the GPU service works at: WIDTH x HEIGHT, the best-resolution pair when both are
    // set, 1920 x 1080 in display output mode 1.
    GPU::Vector2DI GetWorkingSize() const;

private:
    void pushWorkingSize();
    void keepAside(const std::wstring& file);

    PreferencesNotifier notifier_;
    PreferenceParams params_;
};
