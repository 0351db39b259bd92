#pragma once

#include <deque>
#include <string>

#include "Framework/ObservableBase.h"
#include "Framework/Observer.h"
#include "Model/PreviewerControl.h"
#include "Model/PreviewerData.h"

class ControlNode;
class VisualLibraryEvent;
namespace LXv4
{
class Cell;
}

// The source previewer's model: what is previewed (a file or pseudo path, an effect on demo
// picture A, a transition from demo picture B to A, or a cell), the play state, the wanted
// position, audio, automatic previews and the title. Its controls are the control variables under
// "/spreview", so controllers can drive them. The record shared with the preview graph is
// `GetData()`, guarded by the previewer mutex (see PreviewerData).
// UI thread only (Init, the requests, Trigger on the main window's tick, the variables' reactions).
class LXPreviewerControl : public PreviewerControl, public Observer
{
public:
    // Paths longer than this are refused with a log line.
    static constexpr std::size_t kMaxPathLength = 4096;
    // The title is cut to this many characters.
    static constexpr std::size_t kMaxTitleLength = 1024;
    static constexpr double kFocusLostStopDelay = 0.5;

    LXPreviewerControl();
    ~LXPreviewerControl() override;

    // Creates "/spreview" with its five variables and reads "AUTO_PREVIEW_ENABLED"; true.
    bool Init();
    void Close();
    void EnablePreviewerControl(bool enable);
    void StopAndClearSourcePreview();
    // The cell is previewed with its visual, effect, colour, mask and transition over the
    // transparency background; its values are copied into the record on every tick while it plays.
    void SetSourcePreview_FromCell(LXv4::Cell& cell);
    void SetLoopMode(int mode) { data_.playbackMode = mode; }
    // The main window's tick.
    void Trigger(double& time);
    PreviewerData& GetData() { return data_; }
    bool HasFocus() const { return hasFocus_; }
    bool IsInitialised() const { return initialised_; }

    // PreviewerControl
    bool IsEnabled() override { return enabled_; }
    VisualSource* GetSource() override;
    bool ShowsSource(const VisualSource* source) override;
    SourcePreviewType GetPreviewType() override;
    SourcePreviewState GetPlayState() override;
    bool IsAutoPreviewEnabled() override { return autoPreview_; }
    void EnableAutoPreview(bool on) override;
    bool IsAudioEnabled() override { return audio_; }
    void EnableAudio(bool on) override;
    std::wstring GetTitle() override { return title_; }
    double GetCurrentTime() override;
    ControlVariable* FindVariable(int id) override;
    void SetPositionSourcePreview(float position) override;
    void StartSourcePreview() override;
    void PauseSourcePreview() override;
    void StopSourcePreview() override;
    void SetFocusToVisualPreview(bool focused) override;
    void SetSourcePreview_FromFile(const Path& path, ESourcePreviewOrigin_FileType origin) override;
    void SetSourcePreview_FromEffect(Effect& effect) override;
    void SetSourcePreview_FromTransition(Transition& transition) override;
    Observable& GetUINotifier() override { return notifier_; }

    void ObserverUpdate(Observable& observable, ObservableData* data) override;

    // The title of a previewed path of that origin.
    static std::wstring TitleFor(const Path& path, ESourcePreviewOrigin_FileType origin);

private:
    void notify(int kind);
    void setTitle(const std::wstring& title);
    // The common opening of every request: focus, no visual, stopped.
    void beginRequest();
    // Loads a demo picture as the previewer's own visual.
    static VisualSource* demoPicture(const wchar_t* path);
    void startIfLoaded();
    void pulseStop();
    // A source the preview draws that leaves the visual library clears the preview, before the
    // library closes it.
    void visualLibraryChanged(const VisualLibraryEvent& event);
    ControlVariable& addVariable(const wchar_t* name, int id, float defaultValue, const wchar_t* label,
                                 ControlNode& node);

    bool enabled_ = false;
    PreviewerData data_;
    bool autoPreview_ = true;
    bool audio_ = false;
    bool initialised_ = true;
    std::wstring title_;
    bool hasFocus_ = true;
    double focusLostTime_ = 0.0;
    ObservableBase<ObserverSmallVector> notifier_;
    ControlVariable* position_ = nullptr;
    ControlVariable* play_ = nullptr;
    ControlVariable* stop_ = nullptr;
    ControlVariable* audioVariable_ = nullptr;
    ControlVariable* autoPreviewVariable_ = nullptr;
    bool muted_ = false;
    bool observingLibrary_ = false;
    std::deque<ControlVariable> variables_; // at most 16; never moved
};
