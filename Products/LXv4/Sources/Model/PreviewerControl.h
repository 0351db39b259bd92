#pragma once

#include <string>

#include "Framework/ObservableData.h"
#include "Framework/T_Installable.h"

class ControlVariable;
class Effect;
class Observable;
class Path;
class Transition;
class VisualSource;

// Where a previewed path came from; it chooses the title the previewer gives it.
enum ESourcePreviewOrigin_FileType
{
    SPO_File = 1,           // "File: %ls"
    SPO_Generator = 2,      // "Generator: %ls"
    SPO_QuartzComposer = 3, // "Quartz Composer: %ls"
    SPO_NetworkStream = 4,  // "Network Stream: %ls"
    SPO_Camera = 5,         // "Camera: %ls"
    SPO_FlashText = 6,      // "Flash Text: %ls"
    SPO_Visual = 7          // "Visual: %ls", a visual of the project's library
};

// What is previewed.
enum SourcePreviewType
{
    SPT_None = 0,
    SPT_File = 1,
    SPT_Effect = 2,
    SPT_Transition = 3
};

enum SourcePreviewState
{
    SPS_Stopped = 1,
    SPS_Playing = 2,
    SPS_Paused = 3
};

// The type of a notification of the previewer's user-interface notifier.
class PreviewerNotification : public ObservableData
{
public:
    enum Type
    {
        NewContent = 0,
        SettingsChanged = 1, // auto preview, audio
        PlaybackTick = 2,
        PlayStateChanged = 3
    };
    explicit PreviewerNotification(int type) : type_(type) {}
    int GetType() const { return type_; }

private:
    int type_;
};

// The source previewer as the browsers and the previewer panel use it: it loads what they ask for,
// plays it through its own render graph and tells its user-interface notifier what changed. The
// program installs the previewer; without one nothing is previewed and the browsers still drag.
// UI thread only (its notifier calls its observers on the UI tick).
class PreviewerControl : public T_Installable<PreviewerControl>
{
public:
    ~PreviewerControl() override = default;

    // While disabled, requests to preview something are ignored.
    virtual bool IsEnabled() = 0;
    // The previewed source, or null (also for an effect or a transition without a picture).
    virtual VisualSource* GetSource() = 0;
    // Whether the preview draws this source (its picture, or a transition's other picture): the
    // visual library keeps such a source when it purges what nothing uses.
    virtual bool ShowsSource(const VisualSource* source) { return source && source == GetSource(); }
    virtual SourcePreviewType GetPreviewType() = 0;
    virtual SourcePreviewState GetPlayState() = 0;
    bool IsPlayingSourcePreview() { return GetPlayState() == SPS_Playing; }
    // Also stored in the settings ("AUTO_PREVIEW_ENABLED").
    virtual bool IsAutoPreviewEnabled() = 0;
    virtual void EnableAutoPreview(bool on) = 0;
    virtual bool IsAudioEnabled() = 0;
    virtual void EnableAudio(bool on) = 0;
    // "File: %ls", "Effect: %ls" …
    virtual std::wstring GetTitle() = 0;
    // Seconds into the previewed item.
    virtual double GetCurrentTime() = 0;
    // "SPPL" (play) and "SPST" (stop): the previewer acts on their changes.
    virtual ControlVariable* FindVariable(int id) = 0;

    // A relative position, 0 to 1.
    virtual void SetPositionSourcePreview(float position) = 0;
    virtual void StartSourcePreview() = 0;
    virtual void PauseSourcePreview() = 0;
    virtual void StopSourcePreview() = 0;
    // Whether a browser has the keyboard focus; losing it starts the time after which automatic
    // previews stop.
    virtual void SetFocusToVisualPreview(bool focused) = 0;

    virtual void SetSourcePreview_FromFile(const Path& path, ESourcePreviewOrigin_FileType origin) = 0;
    virtual void SetSourcePreview_FromEffect(Effect& effect) = 0;
    virtual void SetSourcePreview_FromTransition(Transition& transition) = 0;

    // Notifies with a PreviewerNotification.
    virtual Observable& GetUINotifier() = 0;

    // While inactive (its page of the information notebook hidden) the previewer ignores start and
    // pause requests. Active from the start.
    virtual void SetActive(bool active) { active_ = active; }
    virtual bool IsActive() { return active_; }

private:
    bool active_ = true;
};
