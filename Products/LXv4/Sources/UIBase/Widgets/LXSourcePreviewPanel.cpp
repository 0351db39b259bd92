/*
 * Shows what the source previewer holds and lets the user control it. InitPanel looks up the
 * controls, binds their events and registers with the previewer; DestroyPanel undoes the
 * registration. User actions go out to PreviewerControl, either by direct calls or through its
 * play and stop variables. Changes come back through GUIUpdate, which refreshes texts, buttons and
 * cursor, and through ObserverUpdate, which keeps the play and stop buttons in step with their
 * variables. The preview window paints itself only while the engine is not running.
 */
#include "UIBase/Widgets/LXSourcePreviewPanel.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include <wx/dcclient.h>
#include <wx/xrc/xmlres.h>

#include "Application/DisplayerService.h"
#include "Application/EngineAdapter.h"
#include "Effects/EffectLibrary.h"
#include "Framework/FourCC.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Model/ControlVariable.h"
#include "Model/Mappings/MappingTarget.h"
#include "Model/PreviewerControl.h"
#include "Services/VisualSources/MoviePlayers/MoviePlayer.h"
#include "Services/VisualSources/VisualSource.h"
#include "Transitions/TransitionLibrary.h"
#include "UIBase/Browsers/BrowserSupport.h"
#include "UIBase/DnD/ZelCompositeDropTarget.h"
#include "UIBase/DnD/ZelRecieverDataObject.h"
#include "UIBase/Theme/ThemeManager.h"
#include "UIBase/Widgets/InformationManager.h"
#include "UIBase/Widgets/RUDPreviewPlaybackControl.h"
#include "UIBase/Widgets/RUDToggleButton.h"
#include "UIBase/Widgets/ZelRoundedPanel.h"
#include "UIBase/Widgets/ZelStaticText.h"

wxIMPLEMENT_DYNAMIC_CLASS(LXSourcePreview, ZelDeckPreview);
wxIMPLEMENT_DYNAMIC_CLASS(LXSourcePreviewPanel, ZelPanel);

wxBEGIN_EVENT_TABLE(LXSourcePreview, ZelDeckPreview) EVT_PAINT(LXSourcePreview::onPaint)
    EVT_SIZE(LXSourcePreview::onSize) EVT_ERASE_BACKGROUND(LXSourcePreview::onEraseBackground)
        EVT_ENTER_WINDOW(LXSourcePreview::onEnter) EVT_LEAVE_WINDOW(LXSourcePreview::onLeave)
            wxEND_EVENT_TABLE()

                namespace
{
    // These two ids serve twice: they find the previewer's variables, and they go into the mapping
    // targets of the play and stop buttons.
    constexpr int kPlayId = MakeFourCC("SPPL");
    constexpr int kStopId = MakeFourCC("SPST");
    constexpr int kPreviewRegion = 32;
    constexpr int kAutoPreviewRegion = 173;
    constexpr int kAudioRegion = 174;
    constexpr int kPlayRegion = 175;
    constexpr int kStopRegion = 176;
    constexpr int kEngineRunning = 2;
    const wchar_t* const kZeroTime = L"00:00:00";
    const Path kButtonFolder(L"bitmap:buttons/", false);

    // A null parent, an unknown id and a control of another class all end the same way: a log line
    // and a null result, which the caller has to test.
    template <class T> T* findIn(wxWindow * parent, const wchar_t* id)
    {
        T* found = parent ? dynamic_cast<T*>(parent->FindWindow(wxXmlResource::GetXRCID(id))) : nullptr;
        if (!found)
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Error: the source preview has no control \"%ls\"", id);
        return found;
    }

    // Every static text below the window gets the colour.
    void RecursiveSetStaticTextColour(wxWindow & window, const wxColour& colour)
    {
        wxString name;
        if (const wxClassInfo* info = window.GetClassInfo())
            name = info->GetClassName();
        if (name == wxS("ZelStaticText"))
        {
            if (auto* text = dynamic_cast<ZelStaticText*>(&window))
                text->SetTextColor(colour);
            return;
        }
        if (name == wxS("ZelStaticTextBitmap"))
        {
            if (auto* text = dynamic_cast<ZelStaticTextBitmap*>(&window))
                text->SetTextColor(colour);
            return;
        }
        for (wxWindow* child : window.GetChildren())
            RecursiveSetStaticTextColour(*child, colour);
    }

    // A text as large as its label, also for the sizer that places it.
    void fitText(ZelStaticTextBitmap * text)
    {
        if (!text)
            return;
        // wxWidgets caches the best size, so without this call the size of the former label or
        // font could come back.
        text->InvalidateBestSize();
        const wxSize best = text->GetBestSize();
        // The minimum size is what a sizer honours at the next Layout; SetSize below takes effect
        // at once.
        text->SetMinSize(best);
        text->SetSize(best);
    }
} // namespace

// The preview window -------------------------------------------------------------------------

LXSourcePreview::LXSourcePreview()
{
    // With this style wxWidgets does not clear the window before a paint event, so the picture
    // does not flicker between erasing and drawing.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

void LXSourcePreview::onPaint(wxPaintEvent&)
{
    // The paint DC must be created even when nothing is drawn: on Windows it is what validates the
    // region, and without it paint events would keep coming.
    wxPaintDC dc(this);
    // While the engine runs, the displayer draws the picture.
    if (EngineAdapter::Instance()->GetState() == kEngineRunning)
        return;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxBLACK_BRUSH);
    const wxSize size = GetClientSize();
    dc.DrawRectangle(0, 0, size.x, size.y);
}

void LXSourcePreview::onSize(wxSizeEvent& event)
{
    // The displayer draws into this window, so it is told of the new size; skipping the event
    // leaves the base class its own handling.
    if (DisplayerService* displayers = DisplayerService::Instance())
        displayers->NotifyResize();
    event.Skip();
}

void LXSourcePreview::onEnter(wxMouseEvent& event)
{
    InformationManager::Instance()->ProcessZoneEnter(*this, kPreviewRegion, -1.0f, false);
    event.Skip();
}

void LXSourcePreview::onLeave(wxMouseEvent& event)
{
    InformationManager::Instance()->ProcessZoneLeave(*this, kPreviewRegion);
    event.Skip();
}

// The panel -------------------------------------------------------------------------------------

LXSourcePreviewPanel::LXSourcePreviewPanel() : T_CallbackObserver<LXSourcePreviewPanel>(*this)
{
    Bind(wxEVT_CLOSE_WINDOW, &LXSourcePreviewPanel::onClose, this);
    Bind(wxEVT_SIZE, &LXSourcePreviewPanel::onSize, this);
    Bind(wxEVT_LEFT_DOWN, &LXSourcePreviewPanel::onLeftDown, this);
}

LXSourcePreviewPanel::~LXSourcePreviewPanel()
{
    // Ends the observation while the panel's members still exist. After a close event this has
    // already happened, and the call does nothing.
    DestroyPanel();
    // wxWidgets deletes the drop target here. It was made with a pointer to this panel, so it goes
    // before the panel's own part is destroyed.
    SetDropTarget(nullptr);
}

// 75.5 seconds become 1 minute, 15 whole seconds and 50 hundredths, shown as "01:15:50". The parts
// are cut off, not rounded, so no field can reach 60 seconds or 100 hundredths. Two digits are a
// minimum, and longer minutes widen the text.
std::wstring LXSourcePreviewPanel::FormatTime(double seconds)
{
    // The negated comparison also catches NaN, for which every ordering test is false. Infinity
    // passes it and is caught by the second test.
    if (!(seconds > 0.0) || !std::isfinite(seconds))
        seconds = 0.0;
    // Longer media claims stop at the largest time the field shows.
    seconds = std::min(seconds, 99999.0 * 60.0);
    const int minutes = static_cast<int>(std::floor(seconds / 60.0));
    const int wholeSeconds = static_cast<int>(std::floor(seconds - 60.0 * minutes));
    const int hundredths = static_cast<int>((seconds - std::floor(seconds)) * 100.0);
    wchar_t text[32];
    std::swprintf(text, 32, L"%02d:%02d:%02d", minutes, wholeSeconds, hundredths);
    return text;
}

// A 400 x 200 picture has ratio 2. In a 300 x 300 container 300 is not more than 600, so the width
// limits it: 300 x 150, placed at (0, 75). When the container is wider than the picture's shape,
// its height decides the width instead.
wxRect LXSourcePreviewPanel::FitRect(int width, int height, wxSize container)
{
    if (width <= 0 || height <= 0)
        return wxRect();
    const float ratio = static_cast<float>(width) / static_cast<float>(height);
    int w, h;
    if (container.x > container.y * ratio)
    {
        w = static_cast<int>(container.y * ratio);
        h = container.y - 5;
    }
    else
    {
        w = container.x;
        h = static_cast<int>(container.x / ratio);
    }
    // A container only a few pixels high would otherwise give a negative height, which wxRect and
    // SetSize do not take as a plain size.
    w = std::max(w, 0);
    h = std::max(h, 0);
    return wxRect((container.x - w) / 2, (container.y - h) / 2, w, h);
}

void LXSourcePreviewPanel::bindFocus(wxWindow& window, bool takesFocusOnPress)
{
    BrowserSupport::BindFocus(window);
    // Mouse presses do not propagate to parent windows in wxWidgets, so the panel's own onLeftDown
    // does not see a press on a child. Skipping the event leaves the child its normal reaction.
    if (takesFocusOnPress)
        window.Bind(wxEVT_LEFT_DOWN,
                    [this](wxMouseEvent& event)
                    {
                        SetFocus();
                        event.Skip();
                    });
}

bool LXSourcePreviewPanel::InitPanel(wxWindow* container)
{
    ZelPanel::Init();
    ThemeManager* theme = ThemeManager::Instance();
    const wxColour background = theme->GetColor(kThemeColorSourcePreview);
    const wxColour textColour = theme->GetReadableTextColor(background);
    BrowserSupport::BindFocus(*this);

    // All lookups run before the test below, so one call logs each missing control, not just the
    // first. Nothing has been bound or registered yet when it returns false.
    auto* subPanel = findIn<ZelRoundedPanel>(this, L"ID_SOURCE_PREVIEW_SUBPANEL");
    autoPreview_ = findIn<RUDToggleButton>(this, L"ID_SOURCE_PREVIEW_AUTO_PREVIEW");
    sourceText_ = findIn<ZelStaticTextBitmap>(container, L"ID_SOURCE_PREVIEW_SOURCE");
    auto* slash = findIn<ZelStaticTextBitmap>(container, L"ID_SOURCE_PREVIEW_MOVETIME_SLASH");
    currentText_ = findIn<ZelStaticTextBitmap>(container, L"ID_SOURCE_PREVIEW_MOVETIME_CURRENT");
    lengthText_ = findIn<ZelStaticTextBitmap>(container, L"ID_SOURCE_PREVIEW_MOVETIME_LENGTH");
    sizeText_ = findIn<ZelStaticTextBitmap>(container, L"ID_SOURCE_PREVIEW_SIZE");
    playerText_ = findIn<ZelStaticTextBitmap>(container, L"ID_SOURCE_PREVIEW_PLAYER");
    formatText_ = findIn<ZelStaticTextBitmap>(container, L"ID_SOURCE_PREVIEW_CODEC");
    playbackBar_ = findIn<RUDPreviewPlaybackControl>(container, L"ID_SOURCE_PREVIEW_PLAYBACKBAR");
    playButton_ = findIn<RUDSwitchToggleButton>(this, L"ID_SOURCE_PREVIEW_PLAYBUTTON");
    stopButton_ = findIn<RUDToggleButton>(this, L"ID_SOURCE_PREVIEW_STOPBUTTON");
    audioButton_ = findIn<RUDToggleButton>(this, L"ID_SOURCE_PREVIEW_AUDIOENABLE_BUTTON");
    container_ = findIn<ZelPanel>(container, L"ID_SOURCE_PREVIEW_BITMAP_CONTAINER");
    preview_ = findIn<LXSourcePreview>(this, L"ID_SOURCE_PREVIEW_BITMAP");
    if (!subPanel || !autoPreview_ || !sourceText_ || !slash || !currentText_ || !lengthText_ || !sizeText_ ||
        !playerText_ || !formatText_ || !playbackBar_ || !playButton_ || !stopButton_ || !audioButton_ ||
        !container_ || !preview_)
        return false;

    PreviewerControl* previewer = PreviewerControl::Instance();
    subPanel->SetMinSize(wxSize(-1, 180));
    subPanel->SetParentBackBuffer(this);
    wxColour centre = background;
    subPanel->SetCenterColors(centre, centre);

    autoPreview_->Init(kButtonFolder, L"preview-auto", kAutoPreviewRegion);
    autoPreview_->SetParentBackBuffer(this);
    // The previewer may be absent; the button then starts switched off, and the registration
    // further down is left out.
    autoPreview_->SetToggleValue(previewer && previewer->IsAutoPreviewEnabled());
    autoPreview_->SetMappingTarget(MappingTarget::ForControlPath(L"/spreview/AUTOPREV", MakeFourCC("SPAP")));
    autoPreview_->Bind(wxEVT_TOGGLEBUTTON, &LXSourcePreviewPanel::onAutoPreview, this);

    sourceText_->SetParentBackBuffer(this);
    bindFocus(*sourceText_, false);
    slash->SetLabel(wxS("/"));
    fitText(slash);
    slash->SetParentBackBuffer(this);
    for (ZelStaticTextBitmap* time : {currentText_, lengthText_})
    {
        time->SetLabel(kZeroTime);
        fitText(time);
        time->SetParentBackBuffer(this);
        bindFocus(*time, false);
    }
    sizeText_->SetParentBackBuffer(this);
    bindFocus(*sizeText_, true);
    // This label only lasts until updateSourceInfo at the end of this method replaces it.
    playerText_->SetLabel(wxS("FFMPEG"));
    fitText(playerText_);
    playerText_->SetParentBackBuffer(this);
    bindFocus(*playerText_, true);
    formatText_->SetParentBackBuffer(this);
    bindFocus(*formatText_, true);

    playbackBar_->Init(L"current_frame_up.png");
    playbackBar_->SetParentBackBuffer(this);
    bindFocus(*playbackBar_, false);
    playbackBar_->SetMappingTarget(MappingTarget::ForControlPath(L"/spreview/SPOS", MakeFourCC("SPPO")));
    // The bar reports a drag in three parts: page down for the press, changed for a new position,
    // page up for the release. The handlers pause, seek and resume playback accordingly.
    playbackBar_->Bind(wxEVT_SCROLL_CHANGED, &LXSourcePreviewPanel::onBarChanged, this);
    playbackBar_->Bind(wxEVT_SCROLL_PAGEDOWN, &LXSourcePreviewPanel::onBarPressed, this);
    playbackBar_->Bind(wxEVT_SCROLL_PAGEUP, &LXSourcePreviewPanel::onBarReleased, this);

    playButton_->Init(kButtonFolder, L"preview-play", L"preview-pause", kPlayRegion);
    playButton_->SetButtonMode(true);
    playButton_->SetParentBackBuffer(this);
    playButton_->SetBitmapChoice(0);
    bindFocus(*playButton_, false);
    playButton_->SetMappingTarget(MappingTarget::ForControlPath(L"/spreview/PLAY", kPlayId));
    playButton_->Bind(wxEVT_TOGGLEBUTTON, &LXSourcePreviewPanel::onPlay, this);

    stopButton_->Init(kButtonFolder, L"preview-stop", kStopRegion);
    stopButton_->SetButtonMode(true);
    stopButton_->SetParentBackBuffer(this);
    bindFocus(*stopButton_, false);
    stopButton_->SetMappingTarget(MappingTarget::ForControlPath(L"/spreview/STOP", kStopId));
    stopButton_->Bind(wxEVT_TOGGLEBUTTON, &LXSourcePreviewPanel::onStop, this);

    audioButton_->Init(kButtonFolder, L"preview-playmode", kAudioRegion);
    audioButton_->SetParentBackBuffer(this);
    audioButton_->SetMappingTarget(MappingTarget::ForControlPath(L"/spreview/AUDENBLED", MakeFourCC("SPAU")));
    audioButton_->Bind(wxEVT_TOGGLEBUTTON, &LXSourcePreviewPanel::onAudio, this);

    container_->SetBackgroundColour(background);
    bindFocus(*container_, false);
    preview_->SetBackgroundColour(background);
    bindFocus(*preview_, false);

    RecursiveSetStaticTextColour(*this, textColour);
    if (DisplayerService* displayers = DisplayerService::Instance())
        displayers->SetVisualPreviewDisplayer(preview_);
    // The flag keeps another InitPanel from registering a second time. Without a previewer it
    // stays false, so a later call can still register.
    if (!bound_ && previewer)
    {
        // The notifier and the variables are kept as pointers so that DestroyPanel unregisters
        // from the very objects used here, without asking for the previewer again. They must
        // therefore live until it has run.
        notifier_ = &previewer->GetUINotifier();
        RegisterCallback(*notifier_, &LXSourcePreviewPanel::GUIUpdate);
        playVariable_ = previewer->FindVariable(kPlayId);
        stopVariable_ = previewer->FindVariable(kStopId);
        for (ControlVariable* variable : {playVariable_, stopVariable_})
            if (variable)
                variable->AddObserver(*this);
        bound_ = true;
    }
    // The window takes ownership of the drop target.
    SetDropTarget(new ZelCompositeDropTarget(this));
    Layout();
    // Notifications only tell of changes, so the state the previewer already has is fetched once
    // here.
    updateSourceInfo();
    updatePlaybackWidgets();
    return true;
}

// Can be called repeatedly: the close handler and the destructor both do so, and the second call
// stops at the flag. The controls stay in place; only the observation ends.
void LXSourcePreviewPanel::DestroyPanel()
{
    if (!bound_)
        return;
    if (notifier_)
        UnregisterCallback(*notifier_);
    for (ControlVariable* variable : {playVariable_, stopVariable_})
        if (variable)
            variable->RemoveObserver(*this);
    notifier_ = nullptr;
    // ObserverUpdate compares against these pointers, so once they are null it no longer matches
    // any sender.
    playVariable_ = stopVariable_ = nullptr;
    bound_ = false;
}

void LXSourcePreviewPanel::onClose(wxCloseEvent& event)
{
    DestroyPanel();
    event.Skip();
}

void LXSourcePreviewPanel::fitTexts()
{
    // The program may give the texts its control font after the panel was built.
    for (ZelStaticTextBitmap* text :
         {lengthText_, currentText_, sourceText_, sizeText_, playerText_, formatText_})
        fitText(text);
}

void LXSourcePreviewPanel::onSize(wxSizeEvent& event)
{
    event.Skip();
    // The order matters: the texts give the sizer their new minimum sizes, Layout then sizes the
    // container, and the preview is fitted into the result. Fitting it earlier would use the old
    // container size.
    fitTexts();
    Layout();
    resizeSourcePreviewWidget();
}

void LXSourcePreviewPanel::onLeftDown(wxMouseEvent& event)
{
    SetFocus();
    event.Skip();
}

// Without a previewer or a variable of that id the value is dropped silently.
void LXSourcePreviewPanel::setVariable(int id, float value)
{
    if (PreviewerControl* previewer = PreviewerControl::Instance())
        if (ControlVariable* variable = previewer->FindVariable(id))
            variable->SetFloat(value);
}

// Acts like pressing and letting go of the stop button. The return to 0 leaves the variable at
// rest, so that the next stop is a change from 0 to 1 again.
void LXSourcePreviewPanel::StopPlayingPreview()
{
    setVariable(kStopId, 1.0f);
    setVariable(kStopId, 0.0f);
}

void LXSourcePreviewPanel::onAutoPreview(wxCommandEvent&)
{
    const bool on = autoPreview_->GetToggleValue();
    if (PreviewerControl* previewer = PreviewerControl::Instance())
        previewer->EnableAutoPreview(on);
    // Switching auto-preview off also ends a preview that is running; switching it on starts
    // nothing here.
    if (!on)
        StopPlayingPreview();
}

// The handler writes the variable instead of starting playback itself. The panel observes the same
// variable, so ObserverUpdate can bring the button in line when the value is changed from
// elsewhere.
void LXSourcePreviewPanel::onPlay(wxCommandEvent&)
{
    setVariable(kPlayId, playButton_->GetToggleValue() ? 1.0f : 0.0f);
}

void LXSourcePreviewPanel::onStop(wxCommandEvent&)
{
    setVariable(kStopId, stopButton_->GetToggleValue() ? 1.0f : 0.0f);
}

void LXSourcePreviewPanel::onAudio(wxCommandEvent&)
{
    if (PreviewerControl* previewer = PreviewerControl::Instance())
        previewer->EnableAudio(audioButton_->GetToggleValue());
}

// Playback pauses while the bar is held, and stayPaused_ carries over to the release whether it
// was running before. A preview that was playing resumes in onBarReleased; one that stood still
// only moves to the new position.
void LXSourcePreviewPanel::onBarPressed(wxScrollEvent&)
{
    PreviewerControl* previewer = PreviewerControl::Instance();
    if (!previewer)
        return;
    previewer->SetPositionSourcePreview(playbackBar_->GetCurrentFrame());
    // The state has to be read before the pause, which would change the answer.
    if (previewer->IsPlayingSourcePreview())
    {
        previewer->PauseSourcePreview();
        stayPaused_ = false;
    }
    else
        stayPaused_ = true;
}

void LXSourcePreviewPanel::onBarChanged(wxScrollEvent&)
{
    if (PreviewerControl* previewer = PreviewerControl::Instance())
        previewer->SetPositionSourcePreview(playbackBar_->GetCurrentFrame());
}

void LXSourcePreviewPanel::onBarReleased(wxScrollEvent&)
{
    PreviewerControl* previewer = PreviewerControl::Instance();
    if (!previewer)
        return;
    // The final position is set before playback starts, so that it resumes from where the bar was
    // let go.
    previewer->SetPositionSourcePreview(playbackBar_->GetCurrentFrame());
    if (!stayPaused_)
        previewer->StartSourcePreview();
}

// The cast also filters out a null pointer and data of other kinds. Each notification refreshes
// only what it concerns: a playback tick moves the cursor and leaves out the text fitting and
// layout of updateSourceInfo, which would be wasted work at that rate.
void LXSourcePreviewPanel::GUIUpdate(Observable&, ObservableData* data)
{
    auto* notification = dynamic_cast<PreviewerNotification*>(data);
    if (!notification)
        return;
    switch (notification->GetType())
    {
    case PreviewerNotification::NewContent:
        updateSourceInfo();
        updatePlaybackWidgets();
        updatePlaybackCursor();
        break;
    case PreviewerNotification::SettingsChanged:
        updateSourceInfo();
        updatePlaybackWidgets();
        break;
    case PreviewerNotification::PlaybackTick:
        updatePlaybackCursor();
        break;
    case PreviewerNotification::PlayStateChanged:
        updatePlaybackCursor();
        updatePlaybackWidgets();
        break;
    default:
        break;
    }
}

void LXSourcePreviewPanel::ObserverUpdate(Observable& observable, ObservableData*)
{
    // The sender is identified by address. The cast to Observable makes both sides pointers to the
    // same base, whose address can differ from that of the whole object.
    if (stopVariable_ && &observable == static_cast<Observable*>(stopVariable_) && stopButton_)
        stopButton_->SetToggleValue(stopVariable_->GetFloat() > 0.5f);
    else if (playVariable_ && &observable == static_cast<Observable*>(playVariable_) && playButton_)
        playButton_->SetToggleValue(playVariable_->GetFloat() > 0.5f);
}

bool LXSourcePreviewPanel::hasMovieLength(VisualSource& source)
{
    return source.GetType() == VST_Movie || source.GetType() == VST_Flash;
}

// A source that is not a MoviePlayer has length 0, and so has one that reports a negative length.
// With this order of arguments std::max also turns NaN into 0, so callers can test for a length
// above 0 before dividing.
double LXSourcePreviewPanel::durationOf(VisualSource& source)
{
    auto* movie = dynamic_cast<MoviePlayer*>(&source);
    return movie ? std::max(0.0, movie->GetDuration()) : 0.0;
}

void LXSourcePreviewPanel::setTimeTexts(const wchar_t* current, const wchar_t* length)
{
    if (currentText_)
        currentText_->SetLabel(current);
    if (lengthText_)
        lengthText_->SetLabel(length);
}

// Rebuilds the texts from the previewer's current source and sets whether the playback bar can be
// used. It does nothing until InitPanel has found the controls.
void LXSourcePreviewPanel::updateSourceInfo()
{
    if (!sourceText_)
        return;
    PreviewerControl* previewer = PreviewerControl::Instance();
    VisualSource* source = previewer ? previewer->GetSource() : nullptr;
    if (source)
    {
        sourceText_->SetLabel(previewer->GetTitle());
        // Size, player and format are shown for files only; effects, transitions and other kinds
        // blank the three fields.
        if (previewer->GetPreviewType() == SPT_File)
        {
            wchar_t text[4096];
            std::swprintf(text, 4096, L"Size: %d x %d", source->GetWidth(), source->GetHeight());
            sizeText_->SetLabel(text);
            const wchar_t* player = source->GetPlayerName();
            // A null string must not reach %ls, so a missing player name or format becomes an
            // empty text.
            std::swprintf(text, 4096, L"Player: %ls", player ? player : L"");
            playerText_->SetLabel(text);
            const wchar_t* info = source->GetInfo();
            std::swprintf(text, 4096, L"Format: %ls", info ? info : L"");
            formatText_->SetLabel(text);
        }
        else
            for (ZelStaticTextBitmap* text : {sizeText_, playerText_, formatText_})
                text->SetLabel(wxS(" "));
        if (hasMovieLength(*source))
        {
            length_ = durationOf(*source);
            lengthText_->SetLabel(FormatTime(length_));
            lengthText_->Enable(true);
            currentText_->Enable(true);
        }
        else
            setTimeTexts(kZeroTime, kZeroTime);
        const SourcePreviewType type = previewer->GetPreviewType();
        // Files and transitions have a position to move through. An effect has none, so its bar
        // goes to the start and is switched off. For other types the bar is left as it was.
        if (type == SPT_File || type == SPT_Transition)
            playbackBar_->SetActive(true);
        else if (type == SPT_Effect)
        {
            playbackBar_->SetCurrentFrame(0.0f);
            playbackBar_->SetActive(false);
        }
    }
    else
    {
        for (ZelStaticTextBitmap* text : {sourceText_, sizeText_, playerText_, formatText_})
            text->SetLabel(wxS(" "));
        setTimeTexts(kZeroTime, kZeroTime);
        currentText_->Enable(false);
        lengthText_->Enable(false);
        playbackBar_->SetCurrentFrame(0.0f);
        playbackBar_->SetActive(false);
    }
    // The labels have just changed, so their sizes are measured again before Layout places them.
    fitTexts();
    resizeSourcePreviewWidget();
    Layout();
}

void LXSourcePreviewPanel::updatePlaybackWidgets()
{
    if (!playButton_)
        return;
    PreviewerControl* previewer = PreviewerControl::Instance();
    VisualSource* source = previewer ? previewer->GetSource() : nullptr;
    audioButton_->SetToggleValue(previewer && previewer->IsAudioEnabled());
    if (source)
    {
        const SourcePreviewState state = previewer->GetPlayState();
        preview_->Show(state == SPS_Playing || state == SPS_Paused);
        const bool playing = state == SPS_Playing;
        const bool pressed = playButton_->GetToggleValue();
        // The picture depends on the play state and the toggle together: choice 1 when they
        // differ, choice 0 when they agree. Playing with the button pressed gives 0, and so does
        // not playing with it released; playing with it released gives 1.
        playButton_->SetBitmapChoice(playing != pressed ? 1 : 0);
        playButton_->SetActive(true);
        stopButton_->SetActive(true);
    }
    else
    {
        playButton_->SetBitmapChoice(1);
        playButton_->SetActive(false);
        stopButton_->SetActive(false);
        preview_->Hide();
    }
}

// Fits the preview window to the source's proportions inside the container. A source without width
// or height hides it, since there is no ratio to compute. Otherwise it is visible only while
// playing or paused.
void LXSourcePreviewPanel::resizeSourcePreviewWidget()
{
    if (!preview_)
        return;
    PreviewerControl* previewer = PreviewerControl::Instance();
    VisualSource* source = previewer ? previewer->GetSource() : nullptr;
    if (!source || source->GetWidth() <= 0 || source->GetHeight() <= 0)
    {
        preview_->Hide();
        return;
    }
    const SourcePreviewState state = previewer->GetPlayState();
    preview_->Show(state == SPS_Playing || state == SPS_Paused);
    preview_->SetSize(
        FitRect(source->GetWidth(), source->GetHeight(), container_ ? container_->GetSize() : wxSize(1, 1)));
}

// Moves the bar and the time text to the previewer's current time. Without a source, or when
// neither playing nor paused, both go back to zero.
void LXSourcePreviewPanel::updatePlaybackCursor()
{
    if (!playbackBar_)
        return;
    PreviewerControl* previewer = PreviewerControl::Instance();
    VisualSource* source = previewer ? previewer->GetSource() : nullptr;
    const SourcePreviewState state = previewer ? previewer->GetPlayState() : SPS_Stopped;
    if (!source || (state != SPS_Playing && state != SPS_Paused))
    {
        playbackBar_->SetCurrentFrame(0.0f);
        setTimeTexts(kZeroTime, kZeroTime);
        return;
    }
    if (!hasMovieLength(*source))
    {
        // For a transition the current time is used as the bar position directly, with no length
        // to divide by. Other sources without a movie length leave the bar alone.
        if (previewer->GetPreviewType() == SPT_Transition)
            playbackBar_->SetCurrentFrame(static_cast<float>(previewer->GetCurrentTime()));
        return;
    }
    // Until the source is initialised the widgets keep what they show, instead of taking a time
    // and length from it too early.
    if (!source->IsInitialised())
        return;
    const double time = std::max(0.0, previewer->GetCurrentTime());
    const double duration = durationOf(*source);
    currentText_->SetLabel(FormatTime(time));
    // The bar runs on a fraction of the length: 30 seconds of 120 put it at 0.25. An unknown
    // length of 0 keeps it at the start and avoids a division by zero.
    playbackBar_->SetCurrentFrame(duration > 0.0 ? static_cast<float>(time / duration) : 0.0f);
    if (duration != length_)
    {
        length_ = duration;
        lengthText_->SetLabel(FormatTime(duration));
    }
}

// Starts a preview of whatever was dropped, provided the previewer exists and is enabled;
// otherwise the drop has no effect. Transfer types without a case are ignored.
void LXSourcePreviewPanel::HandleDrop(ZelRecieverDataObject& data)
{
    PreviewerControl* previewer = PreviewerControl::Instance();
    if (!previewer || !previewer->IsEnabled())
        return;
    switch (data.GetTransferType())
    {
    case ZelTransferDataType_Path:
        previewer->SetSourcePreview_FromFile(Path(data.GetText()), SPO_File);
        break;
    case ZelTransferDataType_FileList:
        // Only the first file of a dropped list is previewed, and an empty list is ignored.
        if (data.GetFileCount() > 0)
            previewer->SetSourcePreview_FromFile(Path(data.GetFileNames()[0].ToStdWstring()), SPO_File);
        break;
    case ZelTransferDataType_Effect:
        // Effects and transitions arrive by name and are looked up in their libraries; a name that
        // is not found leaves the current preview as it is.
        if (Effect* effect = EffectLibrary::Instance()->FindByName(data.GetText().c_str()))
            previewer->SetSourcePreview_FromEffect(*effect);
        break;
    case ZelTransferDataType_Transition:
        if (Transition* transition = TransitionLibrary::Instance()->FindByName(data.GetText().c_str()))
            previewer->SetSourcePreview_FromTransition(*transition);
        break;
    default:
        break;
    }
}
