#pragma once

#include <string>

#include <wx/gdicmn.h>

#include "Framework/Observer.h"
#include "Framework/T_CallbackObserver.h"
#include "UIBase/DnD/ZelDropWindow.h"
#include "UIBase/Widgets/ZelDeckPreview.h"
#include "UIBase/Widgets/ZelPanel.h"

class ControlVariable;
class RUDPreviewPlaybackControl;
class RUDSwitchToggleButton;
class RUDToggleButton;
class VisualSource;
class ZelStaticTextBitmap;
class wxScrollEvent;

// The window the source previewer's displayer draws into ("ID_SOURCE_PREVIEW_BITMAP"): black
// while the engine does not run, nothing of its own while it does. GUI thread only.
class LXSourcePreview : public ZelDeckPreview
{
public:
    LXSourcePreview();

private:
    void onPaint(wxPaintEvent& event);
    void onSize(wxSizeEvent& event);
    void onEraseBackground(wxEraseEvent&) {}
    void onEnter(wxMouseEvent& event);
    void onLeave(wxMouseEvent& event);

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(LXSourcePreview);
    wxDECLARE_EVENT_TABLE();
};

// The source previewer's page: the title, size, player and format of what is previewed, its
// length and the current time, a playback bar and the play, stop, auto-preview and audio buttons.
// It follows the previewer through its notifications and its "SPPL" and "SPST" variables, and
// previews what is dropped on it. GUI thread only.
class LXSourcePreviewPanel : public ZelPanel,
                             public ZelDropWindow,
                             public T_CallbackObserver<LXSourcePreviewPanel>,
                             public Observer
{
public:
    LXSourcePreviewPanel();
    ~LXSourcePreviewPanel() override;

    // The texts, the playback bar and the preview container are looked up in container (the
    // window holding the notebook), the rest in the panel. False, with a log line, when a control
    // is missing.
    bool InitPanel(wxWindow* container);
    void DestroyPanel();
    void StopPlayingPreview();
    void HandleDrop(ZelRecieverDataObject& data) override;
    void ObserverUpdate(Observable& observable, ObservableData* data) override;
    void GUIUpdate(Observable& observable, ObservableData* data);

    void updateSourceInfo();
    void updatePlaybackWidgets();
    void updatePlaybackCursor();
    void resizeSourcePreviewWidget();

    bool IsBound() const { return bound_; }
    ZelStaticTextBitmap* GetLengthText() const { return lengthText_; }
    ZelStaticTextBitmap* GetCurrentTimeText() const { return currentText_; }
    ZelStaticTextBitmap* GetSizeText() const { return sizeText_; }
    ZelStaticTextBitmap* GetPlayerText() const { return playerText_; }
    ZelStaticTextBitmap* GetFormatText() const { return formatText_; }
    ZelStaticTextBitmap* GetSourceText() const { return sourceText_; }
    RUDPreviewPlaybackControl* GetPlaybackBar() const { return playbackBar_; }
    LXSourcePreview* GetPreviewWindow() const { return preview_; }

    // "%02d:%02d:%02d" of minutes, seconds and hundredths; negative and unusable times are 0.
    static std::wstring FormatTime(double seconds);
    // Where a picture of width x height goes in a container: as large as fits, centred; an empty
    // rectangle for a picture without area.
    static wxRect FitRect(int width, int height, wxSize container);

private:
    static bool hasMovieLength(VisualSource& source);
    static double durationOf(VisualSource& source);
    void setTimeTexts(const wchar_t* current, const wchar_t* length);
    void fitTexts();
    void setVariable(int id, float value);
    void bindFocus(wxWindow& window, bool takesFocusOnPress);
    void onSize(wxSizeEvent& event);
    void onClose(wxCloseEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onAutoPreview(wxCommandEvent& event);
    void onPlay(wxCommandEvent& event);
    void onStop(wxCommandEvent& event);
    void onAudio(wxCommandEvent& event);
    void onBarChanged(wxScrollEvent& event);
    void onBarPressed(wxScrollEvent& event);
    void onBarReleased(wxScrollEvent& event);

    RUDToggleButton* autoPreview_ = nullptr;
    ZelStaticTextBitmap* sourceText_ = nullptr;
    LXSourcePreview* preview_ = nullptr;
    ZelPanel* container_ = nullptr;
    RUDPreviewPlaybackControl* playbackBar_ = nullptr;
    ZelStaticTextBitmap* lengthText_ = nullptr;
    ZelStaticTextBitmap* currentText_ = nullptr;
    ZelStaticTextBitmap* sizeText_ = nullptr;
    ZelStaticTextBitmap* playerText_ = nullptr;
    ZelStaticTextBitmap* formatText_ = nullptr;
    RUDSwitchToggleButton* playButton_ = nullptr;
    RUDToggleButton* stopButton_ = nullptr;
    RUDToggleButton* audioButton_ = nullptr;
    bool stayPaused_ = false;
    bool bound_ = false;
    double length_ = 0.0;
    // The previewer and the variables observed while bound.
    Observable* notifier_ = nullptr;
    ControlVariable* playVariable_ = nullptr;
    ControlVariable* stopVariable_ = nullptr;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(LXSourcePreviewPanel);
};
