/*
 * Turns requests from the UI and from five control variables into one playback record, data_,
 * which is shared with the engine under a lock. A request empties the record in beginRequest,
 * fills it with new content and ends in startIfLoaded, which sets it playing. Changes of the
 * variables arrive in ObserverUpdate, and Trigger does the recurring work: ticks, fresh cell
 * values, the stop after lost focus and the end of playback. Listeners hear of changes through
 * notify. When the library drops a previewed visual, the preview is cleared.
 */
#include "Model/LXPreviewerControl.h"

#include <cwchar>

#include "Framework/FourCC.h"
#include "Framework/Path.h"
#include "Framework/SetupData.h"
#include "Framework/TimeService.h"
#include "Framework/Trace.h"
#include "Model/Cell.h"
#include "Model/Control/AssignableControlNode.h"
#include "Model/Control/ControlNode.h"
#include "Model/Control/ControlRoom.h"
#include "Model/ControlVariable.h"
#include "Model/ModelHost.h"
#include "Model/VisualLibrary.h"

namespace
{
constexpr int kPositionId = MakeFourCC("SPPO");
constexpr int kPlayId = MakeFourCC("SPPL");
constexpr int kStopId = MakeFourCC("SPST");
constexpr int kAudioId = MakeFourCC("SPAU");
constexpr int kAutoPreviewId = MakeFourCC("SPAP");
constexpr int kMaxVariables = 16;
const wchar_t* const kAutoPreviewKey = L"AUTO_PREVIEW_ENABLED";

// The text after a pseudo path's scheme, or the whole text when it is not longer than the scheme.
std::wstring After(const std::wstring& text, std::size_t prefix)
{
    // With a prefix of 8, a text of 12 characters gives its last 4, while one of 8 comes back
    // whole, so a text that is not empty never yields an empty title.
    return text.size() > prefix ? text.substr(prefix) : text;
}

// A file name without its extension of three letters, or the whole name when it is that short.
std::wstring WithoutExtension(const std::wstring& name)
{
    // Cuts by count without looking for the dot: "clip.mov" gives "clip", and ".mov" stays whole.
    return name.size() >= 5 ? name.substr(0, name.size() - 4) : name;
}

// Parameters 1 to 4 to zero, then to the defaults of those the effect or transition has.
template <class GetDefault> void DefaultParameters(int count, float (&parameters)[4], GetDefault getDefault)
{
    // A count of 2 gives two defaults and two zeros, so nothing from an earlier effect remains; a
    // count above 4 uses the first four.
    for (int i = 0; i < 4; ++i)
        parameters[i] = i < count ? getDefault(i) : 0.0f;
}
} // namespace

LXPreviewerControl::LXPreviewerControl() = default;

LXPreviewerControl::~LXPreviewerControl()
{
    // Takes this object off the library's and the variables' observer lists before it goes.
    Close();
}

std::wstring LXPreviewerControl::TitleFor(const Path& path, ESourcePreviewOrigin_FileType origin)
{
    const std::wstring full = path.GetPath();
    const wchar_t* name = path.GetName();
    // Building a wstring from a null pointer is undefined, so a missing name becomes an empty one.
    const std::wstring file = name ? name : L"";
    switch (origin)
    {
    case SPO_File:
        return L"File: " + full;
    case SPO_Generator:
        return L"Generator: " + After(full, 11);
    case SPO_QuartzComposer:
        return L"Quartz Composer: " + WithoutExtension(file);
    case SPO_NetworkStream:
        return L"Network Stream: " + After(full, 15);
    case SPO_Camera:
        return L"Camera: " + After(full, 8);
    case SPO_FlashText:
        return L"Flash Text: " + WithoutExtension(file);
    default:
        return L"Visual: " + full;
    }
}

ControlVariable& LXPreviewerControl::addVariable(const wchar_t* name, int id, float defaultValue,
                                                 const wchar_t* label, ControlNode& node)
{
    // Init keeps pointers to these elements, and the channels and observers refer to them too, so
    // the container must not move its elements when it grows.
    ControlVariable& v = variables_.emplace_back(name, id, PropertyGroup_LayerState, defaultValue, label);
    auto* leaf = new AssignableControlNode(name, &node, label);
    leaf->SetDefaultValue(defaultValue);
    v.Attach(*leaf);
    // Observed last, so the setup above is not taken for a command.
    v.AddObserver(*this);
    return v;
}

bool LXPreviewerControl::Init()
{
    // The variables exist from the first Init until Close, so a second call adds no duplicates.
    if (!variables_.empty())
        return true;
    data_.Reset();
    ControlNode& root = ControlRoom::Instance()->GetRoot();
    ControlNode* node = root.FindChild(L"/spreview", false);
    if (!node)
        node = new ControlNode(L"spreview", &root, L"Source Preview");
    position_ = &addVariable(L"SPOS", kPositionId, 0.0f, L"Visual Position", *node);
    play_ = &addVariable(L"PLAY", kPlayId, 0.0f, L"Play/Pause Preview", *node);
    stop_ = &addVariable(L"STOP", kStopId, 0.0f, L"Stop Preview", *node);
    // A value above 0.5 on this variable toggles the sound in ObserverUpdate.
    audioVariable_ = &addVariable(L"AUDENBLED", kAudioId, 0.0f, L"Preview Loop Mode", *node);
    autoPreviewVariable_ = &addVariable(L"AUTOPREV", kAutoPreviewId, 1.0f, L"Auto Preview On/Off", *node);
    static_assert(kMaxVariables >= 5, "the previewer's variables fit");
    initialised_ = true;
    bool stored = true;
    // Auto preview is on when no setting can be read.
    autoPreview_ = SetupData::Instance()->ReadBool(kAutoPreviewKey, stored) ? stored : true;
    // Needed to learn when a previewed visual leaves the library, since the record holds only its
    // pointer.
    VisualLibrary::Instance()->AddObserver(*this);
    observingLibrary_ = true;
    return true;
}

void LXPreviewerControl::Close()
{
    // The record is emptied first, so that the engine has no visual to play while the rest is
    // taken down.
    PreviewerData::Lock();
    data_.visual = nullptr;
    data_.playbackMode = 0;
    data_.state = PreviewerData::ST_Stopped;
    PreviewerData::Unlock();
    if (observingLibrary_ && VisualLibrary::Exists())
        VisualLibrary::Instance()->RemoveObserver(*this);
    observingLibrary_ = false;
    // These point into variables_ and must not outlive its elements; pulseStop and the setters
    // test them for null.
    position_ = play_ = stop_ = audioVariable_ = autoPreviewVariable_ = nullptr;
    for (ControlVariable& v : variables_)
    {
        v.RemoveObserver(*this);
        v.Detach();
    }
    variables_.clear();
}

void LXPreviewerControl::notify(int kind)
{
    // Lives on the stack, so listeners may not keep its address.
    PreviewerNotification data(kind);
    notifier_.SetChanged();
    notifier_.NotifyObservers(&data);
}

void LXPreviewerControl::setTitle(const std::wstring& title)
{
    title_ = title.size() > kMaxTitleLength ? title.substr(0, kMaxTitleLength) : title;
}

void LXPreviewerControl::EnablePreviewerControl(bool enable)
{
    // Clears only on the change from enabled to disabled. Enabling again does not bring the old
    // content back.
    if (enabled_ && !enable)
        StopAndClearSourcePreview();
    enabled_ = enable;
}

void LXPreviewerControl::StopAndClearSourcePreview()
{
    title_.clear();
    // One locked section for all the fields, so that code taking the lock never sees a
    // half-cleared record.
    PreviewerData::Lock();
    data_.visual = nullptr;
    data_.playbackMode = 0;
    data_.state = PreviewerData::ST_Stopped;
    data_.Reset();
    PreviewerData::Unlock();
    // Sent after the unlock, because a listener may call GetCurrentTime, which takes the same
    // lock.
    notify(PreviewerNotification::NewContent);
}

// First step of each preview request: it takes the focus and empties the record, so the old
// content does not play on while the new one is being loaded.
void LXPreviewerControl::beginRequest()
{
    hasFocus_ = true;
    PreviewerData::Lock();
    data_.visual = nullptr;
    data_.playbackMode = 0;
    data_.state = PreviewerData::ST_Stopped;
    PreviewerData::Unlock();
}

VisualSource* LXPreviewerControl::demoPicture(const wchar_t* path)
{
    return VisualLibrary::Instance()->GetVisual(Path(path), false, true);
}

void LXPreviewerControl::startIfLoaded()
{
    data_.volume = audio_ ? 1.0f : 0.0f;
    // Without a visual the state stays stopped, as beginRequest left it. The notification below
    // goes out in both cases, so the window can still show the new title.
    if (initialised_ && data_.visual)
    {
        PreviewerData::Lock();
        data_.playbackMode = 0;
        data_.state = PreviewerData::ST_Playing;
        PreviewerData::Unlock();
    }
    notify(PreviewerNotification::NewContent);
}

void LXPreviewerControl::SetSourcePreview_FromFile(const Path& path, ESourcePreviewOrigin_FileType origin)
{
    if (!enabled_)
        return;
    const std::size_t length = std::wcslen(path.GetPath());
    // Refused before beginRequest, so a preview that is already running goes on.
    if (length > kMaxPathLength)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Source preview: a path of %d characters is refused",
                       static_cast<int>(length));
        return;
    }
    beginRequest();
    setTitle(TitleFor(path, origin));
    // Fetched before taking the lock, so that a slow load does not hold up the engine.
    VisualSource* visual = VisualLibrary::Instance()->GetVisual(path, false, true);
    PreviewerData::Lock();
    // Reset comes before the new fields, which it would otherwise wipe out.
    data_.Reset();
    data_.contentKind = PreviewerData::CK_Visual;
    data_.visual = visual;
    PreviewerData::Unlock();
    startIfLoaded();
}

void LXPreviewerControl::SetSourcePreview_FromEffect(Effect& effect)
{
    if (!enabled_)
        return;
    beginRequest();
    ModelHost& host = ModelHost::Get();
    setTitle(L"Effect: " + host.GetEffectName(&effect));
    // An effect has no picture of its own, so a bundled one serves as its input.
    VisualSource* picture = demoPicture(L"bitmap:previewpicture1.jpg");
    PreviewerData::Lock();
    data_.Reset();
    data_.visual = picture;
    // Only the address is kept, so the effect must live as long as the record names it.
    data_.effect = &effect;
    DefaultParameters(host.GetEffectParameterCount(&effect), data_.effectParameters,
                      [&](int i) { return host.GetEffectParameterDefault(&effect, i); });
    data_.contentKind = PreviewerData::CK_Effect;
    PreviewerData::Unlock();
    startIfLoaded();
}

void LXPreviewerControl::SetSourcePreview_FromTransition(Transition& transition)
{
    if (!enabled_)
        return;
    beginRequest();
    ModelHost& host = ModelHost::Get();
    setTitle(L"Transition: " + host.GetTransitionName(&transition));
    // A transition needs two pictures, but startIfLoaded tests only the first to decide whether to
    // play.
    VisualSource* a = demoPicture(L"bitmap:previewpicture1.jpg");
    VisualSource* b = demoPicture(L"bitmap:previewpicture2.jpg");
    PreviewerData::Lock();
    data_.Reset();
    data_.visual = a;
    data_.secondVisual = b;
    data_.effect = nullptr;
    data_.transition = &transition;
    DefaultParameters(host.GetTransitionParameterCount(&transition), data_.transitionParameters,
                      [&](int i) { return host.GetTransitionParameterDefault(&transition, i); });
    data_.contentKind = PreviewerData::CK_Transition;
    PreviewerData::Unlock();
    startIfLoaded();
}

void LXPreviewerControl::SetSourcePreview_FromCell(LXv4::Cell& cell)
{
    if (!enabled_)
        return;
    beginRequest();
    // Indices count from 0 and titles from 1: the cell with index 0 is shown as "Cell: 1".
    setTitle(L"Cell: " + std::to_wstring(cell.GetCellIndex() + 1));
    PreviewerData::Lock();
    data_.Reset();
    // Trigger repeats this copy while the preview plays or is paused, but without the Reset.
    data_.CopyFrom(cell);
    PreviewerData::Unlock();
    startIfLoaded();
}

void LXPreviewerControl::StartSourcePreview()
{
    // Hidden behind the information page: requests wait until the page shows again.
    if (!initialised_ || !IsActive())
        return;
    PreviewerData::Lock();
    data_.playbackMode = 0;
    data_.state = PreviewerData::ST_Playing;
    // An end mark left from the last run would make Trigger stop the new one at its next call.
    data_.ended = false;
    PreviewerData::Unlock();
    notify(PreviewerNotification::PlayStateChanged);
}

void LXPreviewerControl::PauseSourcePreview()
{
    // Hidden behind the information page: requests wait until the page shows again.
    if (!initialised_ || !IsActive())
        return;
    PreviewerData::Lock();
    // Paused still counts as active in Trigger, so a paused preview is also stopped after the
    // focus has been lost for long enough.
    data_.state = PreviewerData::ST_Paused;
    data_.ended = false;
    PreviewerData::Unlock();
    notify(PreviewerNotification::PlayStateChanged);
}

void LXPreviewerControl::pulseStop()
{
    if (!stop_)
        return;
    // Works like a press and release of the stop button: the 1 reaches ObserverUpdate, which stops
    // playback, and the attached channel follows. Going back to 0 makes the next press a change
    // again.
    stop_->SetFloat(1.0f);
    stop_->SetFloat(0.0f);
}

void LXPreviewerControl::StopSourcePreview()
{
    pulseStop();
}

void LXPreviewerControl::SetPositionSourcePreview(float position)
{
    // Goes through the variable, so the attached channel follows; ObserverUpdate then passes the
    // value to the record. Ignored while the variables do not exist.
    if (position_)
        position_->SetFloat(position);
}

void LXPreviewerControl::SetFocusToVisualPreview(bool focused)
{
    // The time is taken only when the focus is really lost; repeated calls with false do not put
    // off the stop.
    if (!focused && hasFocus_)
        focusLostTime_ = TimeService::Instance()->GetTime();
    hasFocus_ = focused;
}

void LXPreviewerControl::EnableAutoPreview(bool on)
{
    if (autoPreviewVariable_)
    {
        // ObserverUpdate would take the 1.0 as a press and toggle the setting. Muted, the write
        // leaves autoPreview_ alone, and it is set directly below.
        muted_ = true;
        autoPreviewVariable_->SetFloat(1.0f);
        muted_ = false;
    }
    const bool changed = autoPreview_ != on;
    autoPreview_ = on;
    // Listeners hear only of a real change, while the setting is saved on each call.
    if (changed)
        notify(PreviewerNotification::SettingsChanged);
    SetupData::Instance()->SaveBool(kAutoPreviewKey, on);
}

void LXPreviewerControl::EnableAudio(bool on)
{
    if (audioVariable_)
    {
        // Muted for the same reason as in EnableAutoPreview: the 1.0 would toggle audio_.
        muted_ = true;
        audioVariable_->SetFloat(1.0f);
        muted_ = false;
    }
    audio_ = on;
    data_.volume = on ? 1.0f : 0.0f;
}

VisualSource* LXPreviewerControl::GetSource()
{
    return data_.visual;
}

// A null source never matches, even though the record's own pointers are often null.
bool LXPreviewerControl::ShowsSource(const VisualSource* source)
{
    // Both pictures are written only here, on the UI thread.
    return source && (source == data_.visual || source == data_.secondVisual);
}

SourcePreviewType LXPreviewerControl::GetPreviewType()
{
    switch (data_.contentKind)
    {
    case PreviewerData::CK_Visual:
    // A cell preview is reported as a file.
    case PreviewerData::CK_Cell:
        return SPT_File;
    case PreviewerData::CK_Effect:
        return SPT_Effect;
    case PreviewerData::CK_Transition:
        return SPT_Transition;
    default:
        return SPT_None;
    }
}

SourcePreviewState LXPreviewerControl::GetPlayState()
{
    // The cast relies on both enumerations giving the same numbers to the same states.
    return static_cast<SourcePreviewState>(data_.state);
}

double LXPreviewerControl::GetCurrentTime()
{
    // Locked because the record is shared with the engine.
    PreviewerData::Lock();
    const double position = data_.position;
    PreviewerData::Unlock();
    return position;
}

// Gives null before Init and after Close, when the list is empty.
ControlVariable* LXPreviewerControl::FindVariable(int id)
{
    for (ControlVariable& v : variables_)
        if (v.GetID() == id)
            return &v;
    return nullptr;
}

void LXPreviewerControl::visualLibraryChanged(const VisualLibraryEvent& event)
{
    bool gone = false;
    if (event.GetKind() == VisualLibraryEvent_Removed)
        gone = ShowsSource(event.GetSource());
    else if (event.GetKind() == VisualLibraryEvent_Reloaded)
    {
        // A reset removes every file without naming them.
        VisualLibrary& library = *VisualLibrary::Instance();
        // A picture that the library still has after the reload does not end the preview; one
        // missing picture of the two is enough to do so.
        gone = (data_.visual && !library.FindItem(data_.visual)) ||
               (data_.secondVisual && !library.FindItem(data_.secondVisual));
    }
    if (!gone)
        return;
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Source preview: the previewed visual left the library");
    StopAndClearSourcePreview();
}

void LXPreviewerControl::ObserverUpdate(Observable& observable, ObservableData* data)
{
    // Library events are handled before the test of enabled_ and muted_, so a removed visual is
    // dropped in those states too.
    if (auto* event = dynamic_cast<VisualLibraryEvent*>(data))
    {
        visualLibraryChanged(*event);
        return;
    }
    auto* variable = dynamic_cast<ControlVariable*>(&observable);
    if (!enabled_ || muted_ || !variable)
        return;
    // Any accepted command counts as focus, including the pulses sent by pulseStop.
    hasFocus_ = true;
    const float value = variable->GetFloat();
    switch (variable->GetID())
    {
    case kPlayId:
        // Only the press toggles between playing and paused; the release just tells the listeners.
        if (value > 0.5f && initialised_)
        {
            if (data_.state == PreviewerData::ST_Playing)
                PauseSourcePreview();
            else
                StartSourcePreview();
        }
        else if (value <= 0.5f)
            notify(PreviewerNotification::PlayStateChanged);
        break;
    case kStopId:
        // Acts on the press, but listeners are told on the release as well.
        if (value > 0.5f)
        {
            PreviewerData::Lock();
            data_.state = PreviewerData::ST_Stopped;
            data_.ended = false;
            PreviewerData::Unlock();
        }
        notify(PreviewerNotification::PlayStateChanged);
        break;
    case kPositionId:
        // The same position reported twice does not ask for a second jump.
        if (value != data_.wantedPosition)
            data_.positionChanged = true;
        data_.wantedPosition = value;
        break;
    case kAudioId:
        // The variable is a push button and not the state: each value above 0.5 flips audio_, and
        // the return to 0 does nothing.
        if (value > 0.5f)
        {
            audio_ = !audio_;
            data_.volume = audio_ ? 1.0f : 0.0f;
            notify(PreviewerNotification::PlayStateChanged);
        }
        break;
    case kAutoPreviewId:
        // Flips on the press only, in the same way as the sound.
        if (value > 0.5f)
        {
            autoPreview_ = !autoPreview_;
            notify(PreviewerNotification::SettingsChanged);
        }
        break;
    default:
        break;
    }
}

void LXPreviewerControl::Trigger(double&)
{
    if (!enabled_)
        return;
    const bool active = data_.IsPlayingOrPaused();
    if (data_.visual && active)
        notify(PreviewerNotification::PlaybackTick);
    // Asked again because a listener may have stopped the preview during the tick.
    if (!data_.IsPlayingOrPaused())
        return;
    // The engine reads only the record: a previewed cell's current values are copied here.
    if (data_.contentKind == PreviewerData::CK_Cell && data_.cell)
    {
        PreviewerData::Lock();
        data_.CopyFrom(*data_.cell);
        PreviewerData::Unlock();
    }
    // Focus keeps playbackMode at 0. Without focus, only a preview in that mode is stopped, once
    // kFocusLostStopDelay has passed.
    if (hasFocus_)
        data_.playbackMode = 0;
    else if (data_.playbackMode == 0 &&
             TimeService::Instance()->GetTime() - focusLostTime_ > kFocusLostStopDelay)
        pulseStop();
    // The pulse above may just have stopped the preview.
    if (!data_.IsPlayingOrPaused())
        return;
    PreviewerData::Lock();
    // Copied so that the pulse can follow after the unlock: it runs into ObserverUpdate, which
    // takes the same lock.
    const bool ended = data_.ended;
    if (ended)
    {
        data_.state = PreviewerData::ST_Stopped;
        data_.ended = false;
        data_.playbackMode = 0;
    }
    PreviewerData::Unlock();
    // The state is already stopped here; the pulse brings the variable, its channel and the
    // listeners along.
    if (ended)
        pulseStop();
}
