/*
 * Drives the source controller that plays a layer's visual source, frame by frame. BeforeFrame
 * attaches the right controller, then perFrame gathers speed, loop and time code into a Playback
 * and sends it on as controller commands. ResolvePicture picks the frame's texture at most once,
 * ProcessFrame puts it on the output pin, and AfterFrame lets the controller prepare ahead. The
 * times kept at the end of BeforeFrame are what the next frame's time-code smoothing and seek test
 * compare against, so the calls must keep this order. Exceptions from the per-frame controller
 * work are reported and do not leave the element.
 */
#include "Graph/RUDSourceElement.h"
#include "Model/ApplicationModes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <limits>

#include "Framework/Breakpad.h"
#include "Framework/TimeService.h"
#include "Framework/Trace.h"
#include "GPU/RenderLayerListEngine.h"
#include "Graph/RUDGraph.h"
#include "Graph/TimeCodeReader.h"
#include "Model/FourCC.h"
#include "Model/Layer.h"
#include "Model/LayerList.h"
#include "Model/MasterControl.h"
#include "Model/ModelHost.h"
#include "Model/Preferences.h"
#include "Services/VisualSources/VisualSource.h"
#include "SourceController/SourceController.h"
#include "SourceController/SourceControllerService.h"

namespace
{
// Relaxed order is enough because the flag guards no other data. setSource reads it while setting
// up a controller, so a change does not reach one that is already attached through this path.
std::atomic<bool> gFullscreen{false};

bool IsMovieType(VisualSource* source)
{
    const VisualSourceType type = source->GetType();
    return type == VST_Movie || type == VST_Flash;
}

// The fallback stands in for a variable the layer does not have, so a missing volume or fade
// counts as the value the caller passes.
float Value(Layer& layer, int id, float fallback)
{
    WatchedVariable* variable = layer.FindVariable(id);
    return variable ? variable->GetFloat() : fallback;
}
} // namespace

RUDSourceElement::RUDSourceElement(Layer& layer, RenderLayerEngine** renderLayer)
    : RUDElement(layer, NameFor(L"RUDSourceElement", layer)), out_(AddPin(PD_Output)),
      renderLayer_(renderLayer)
{
    scratch_.Init(6);
}

RUDSourceElement::~RUDSourceElement()
{
    // The service can be gone before the last element is, so its existence is checked before the
    // controller is given back.
    if (controller_ && SourceControllerService::Exists())
        SourceControllerService::Instance()->Release(controller_);
    controller_ = nullptr;
}

void RUDSourceElement::SetFullscreen(bool fullscreen)
{
    gFullscreen.store(fullscreen, std::memory_order_relaxed);
}

bool RUDSourceElement::IsFullscreen()
{
    return gFullscreen.load(std::memory_order_relaxed);
}

VisualSource* RUDSourceElement::GetSource() const
{
    return controller_ ? controller_->GetSource() : nullptr;
}

bool RUDSourceElement::Init(GraphInitParams& params)
{
    return RUDElement::Init(params);
}

// Attaches the controller ahead of the first frame. A layer without a source still starts
// successfully.
bool RUDSourceElement::Start(double&)
{
    bool restarted = false;
    setSource(layer_.GetSource(), &restarted);
    return true;
}

void RUDSourceElement::Stop()
{
    setSource(nullptr, nullptr);
}

void RUDSourceElement::Close()
{
    ClosePins();
    setSource(nullptr, nullptr);
}

// Call it only from inside a catch block, because it logs the exception being handled at that
// moment.
void RUDSourceElement::report() const
{
    VisualSource* source = GetSource();
    const std::wstring path = source ? source->GetPath().GetPath() : std::wstring(L"<null>");
    Trace::UserLogCurrentException(__FILE_NAME__, __LINE__, L"source", path.c_str());
    Breakpad::Dump();
}

void RUDSourceElement::setSource(VisualSource* source, bool* restarted)
{
    // The same source keeps its controller and its playback state, and the caller's restarted flag
    // is left untouched.
    if (source == GetSource())
        return;
    SourceControllerService* service = SourceControllerService::Instance();
    RUDLayerElement* element =
        RUDGraph::Exists() ? RUDGraph::Instance()->GetLayerElement(layer_.GetIndex()) : nullptr;
    if (controller_)
        service->Release(controller_);
    controller_ = nullptr;
    // The layer element holds the same controller pointer, so it is cleared before a new
    // controller is requested and also when there is no new source.
    if (element)
        element->SetSourceController(nullptr);
    if (!source)
        return;
    bool reused = false;
    controller_ = service->Allocate(source, &reused);
    // A reused controller is already in use for playback, so it is not reported as restarted and
    // perFrame does not move it to the loop's start for that reason.
    if (restarted)
        *restarted = !reused;
    controller_->SetSource(source);
    if (element)
        element->SetSourceController(controller_);
    if (source->HasEditableText())
        source->SetText(layer_.GetText().c_str());
    // Loop points are stored as fractions of the duration: 0.25 and 0.75 of a 40 second movie
    // become 10 and 30 seconds.
    const double d = controller_->GetDuration();
    controller_->SetLoop(layer_.GetMovieLoopStart() * d, layer_.GetMovieLoopStart() * d,
                         layer_.GetMovieLoopEnd() * d);
    Preferences* preferences = Preferences::Instance();
    controller_->SetTimingSource(IsFullscreen() ? preferences->GetTimingSource() : 0);
    // Higher accuracy keeps more frames, 1, 2 or 3, and only the highest level blends between
    // them. Any other value leaves the controller's settings as they are.
    switch (preferences->GetEngineAccuracy())
    {
    case 0:
        controller_->SetBlending(false);
        controller_->SetFrameStackSize(1);
        break;
    case 1:
        controller_->SetBlending(false);
        controller_->SetFrameStackSize(2);
        break;
    case 2:
        controller_->SetBlending(true);
        controller_->SetFrameStackSize(3);
        break;
    default:
        break;
    }
}

void RUDSourceElement::BeforeFrame(double& time)
{
    // Kept aside because perFrame may replace the time with the time code's, while the smoothing
    // needs the graph's own clock from frame to frame.
    const double graphTime = time;
    restarted_ = false;
    VisualSource* source = layer_.GetSource();
    bool retrigger = false;
    if (source != GetSource())
        setSource(source, &restarted_);
    else
        retrigger = source && layer_.IsTriggered() && IsMovieType(source);
    // The trigger is used up here even when the source is no movie and nothing restarts; otherwise
    // it would still be set on a later frame. It is cleared on the layer in the list, which needs
    // the model lock.
    if (layer_.IsTriggered())
    {
        ModelLock lock(false);
        LayerList::Instance()->GetLayer(layer_.GetIndex()).ClearTriggered();
    }
    if (source && controller_)
    {
        try
        {
            perFrame(time, source, retrigger);
        }
        catch (...)
        {
            report();
        }
    }
    // Stored only after perFrame, which still needs the previous frame's pair.
    lastGraphTime_ = graphTime;
    lastTime_ = time;
    out_->ClearUpdate();
    idle_ = !(source && layer_.IsRunning()) || layer_.IsPaused();
    // Lets ResolvePicture work once more for the new frame.
    resolved_ = false;
}

float RUDSourceElement::playSpeed(double now)
{
    // The scratch wheel drives the movie while it turns; otherwise the speed control does.
    float v = 0.0f;
    // After a restart the wheel's present position becomes the baseline, so the distance it moved
    // before does not count as scratching.
    if (restarted_)
        scratch_.Reset(layer_.GetMovieScratch(), now);
    else
        v = layer_.GetMovieScratchSensitivity() * scratch_.ProcessSpeed(layer_.GetMovieScratch(), now);
    return v == 0.0f ? layer_.GetMovieSpeed() : v;
}

void RUDSourceElement::setLoop(Playback& p)
{
    SourceController& c = *controller_;
    const double dur = c.GetDuration();
    p.loopStart = layer_.GetMovieLoopStart() * dur;
    p.loopEnd = layer_.GetMovieLoopEnd() * dur;
    p.position = p.loopStart;
    c.SetLoop(p.loopStart, p.loopStart, p.loopEnd);

    const float loopPosition = layer_.GetMovieLoopPosition();
    // On a restart the control's value is only remembered. Afterwards the movie seeks just when
    // the control moves, so a resting control does not hold playback in place.
    if (restarted_)
        lastLoopPosition_ = loopPosition;
    else if (loopPosition != lastLoopPosition_)
    {
        // A loop whose end lies before its start runs through the end of the movie. With a
        // duration of 60, start 50 and end 10, its length is 10 - 50 + 60 = 20; control value 0.75
        // gives 15 + 50 = 65, which the wrap below turns into 5.
        double x =
            loopPosition * (p.loopEnd - p.loopStart + (p.loopEnd < p.loopStart ? dur : 0.0)) + p.loopStart;
        if (x > dur)
            x -= dur;
        c.SetPosition(x);
        lastLoopPosition_ = loopPosition;
    }
}

void RUDSourceElement::followTimeCode(Playback& p, double& time)
{
    I_TimeCodeReader* reader = I_TimeCodeReader::Get();
    if (!reader || p.mode != LayerPlaybackMode_TimeCode)
        return;
    const double graphTime = time;
    // The offset holds seconds in the hundreds and frames in the last two digits. 1210 is 12
    // seconds and 10 frames, or 12.4 seconds at 25 frames a second; a frame part beyond the rate
    // is held at its last frame.
    const double offset = layer_.GetTimeCodeOffset() * 0.01;
    const double whole = std::floor(offset);
    const double frames = std::floor((offset - whole) * 100.0 + 0.5);
    // A reader that reports no rate yet counts as 25 frames a second, never as a division by 0.
    const int rate = reader->GetFrameRate();
    const double fps = rate > 0 ? rate : 25.0;
    double speed = 1.0;
    const double last = reader->GetLastTime(speed);
    double target = std::max(0.0, last - (whole + std::min(fps - 1.0, frames) / fps));
    // Where the previous frame's position has moved to by now: a code that runs at the clock's
    // pace is then followed frame for frame, and only its drift is smoothed.
    const double prev = restarted_ ? target : lastTime_ + (graphTime - lastGraphTime_);
    // Makes the seek test in applyMode see no jump on a restart, where restartAt has already set
    // the position.
    if (restarted_)
        lastTime_ = target;
    p.tolerance = 3.0 / fps;
    const double diff = std::fabs(prev - target);
    // Drift below ten frames is closed gradually; a larger one is taken at once as a jump of the
    // code. At 25 frames a second, drift up to 0.01 s closes fully, 0.1 s moves by about 0.0146 s,
    // and no step exceeds 0.09 s.
    if (diff < 10.0 / fps)
    {
        const double J = 0.25 / fps;
        const double K = std::max(0.0, diff - J);
        const double step =
            std::min(0.75 * p.tolerance, K * std::pow(0.1 * fps * K, 2.0) + std::min(J, diff));
        target = target >= prev ? prev + step : prev - step;
    }
    p.target = target;
    // This is the caller's frame time, so whatever runs after BeforeFrame sees the time code
    // instead of the graph's clock.
    time = target;
    p.position = std::min(p.loopEnd, p.loopStart + target);
}

// Maps a playback mode to where its restart begins. Ping-pong counts as forward because it sets
// out that way, and a mode not in the table, such as those showing one frame, is Still.
RUDSourceElement::Run RUDSourceElement::RunOf(int mode)
{
    static constexpr struct
    {
        int mode;
        Run run;
    } kRuns[] = {
        {LayerPlaybackMode_LoopForward, Run::Forward},
        {LayerPlaybackMode_OnceForward, Run::Forward},
        {LayerPlaybackMode_PingPong, Run::Forward},
        {LayerPlaybackMode_OnceForwardFreeze, Run::Forward},
        {LayerPlaybackMode_LoopBackward, Run::Backward},
        {LayerPlaybackMode_OnceBackward, Run::Backward},
        {LayerPlaybackMode_OnceBackwardFreeze, Run::Backward},
        {LayerPlaybackMode_TimeCode, Run::TimeCode},
        {LayerPlaybackMode_RandomPosition, Run::Random},
    };
    for (const auto& entry : kRuns)
        if (entry.mode == mode)
            return entry.run;
    return Run::Still;
}

// Puts a restarted movie at the end of the loop it will play away from. Backward modes negate the
// speed in applyMode, so a negative speed there plays forward and begins at the loop's start.
void RUDSourceElement::restartAt(const Playback& p)
{
    SourceController& c = *controller_;
    switch (RunOf(p.mode))
    {
    case Run::Forward:
        c.SetPosition(p.speed > 0.0f ? p.loopStart : p.loopEnd);
        break;
    case Run::Backward:
        c.SetPosition(p.speed < 0.0f ? p.loopStart : p.loopEnd);
        break;
    case Run::TimeCode:
        c.SetPosition(p.position);
        break;
    case Run::Random:
        // The lowest double makes the time since the last jump huge, so applyMode picks a new
        // position in this same frame.
        lastRandomJump_ = std::numeric_limits<double>::lowest();
        break;
    case Run::Still:
        break;
    }
}

void RUDSourceElement::passLayerValues(VisualSource& source)
{
    if (source.HasEditableText())
        source.SetText(layer_.GetText().c_str());
    if (const int count = source.GetParameterCount())
    {
        const float* parameters = layer_.GetEffectParamArray();
        // At most four values are passed, however many parameters the source reports; a source
        // with six keeps its own last two.
        for (int i = 0; i < std::min(count, 4); ++i)
            source.SetParameter(static_cast<unsigned>(i), parameters[i]);
    }
    if (source.HasAudio())
        updateVolume();
}

void RUDSourceElement::perFrame(double& time, VisualSource* source, bool retrigger)
{
    SourceController& c = *controller_;
    // Resuming a movie that had finished while paused plays it again. This has to be asked before
    // the Pause call below changes the controller's state.
    if (!layer_.IsPaused() && c.IsPaused() && c.IsFinished())
        retrigger = true;
    c.Pause(layer_.IsPaused());
    sourceTiming_.TickStart();

    Playback p;
    p.speed = playSpeed(TimeService::Instance()->GetTime());
    p.mode = layer_.GetMovieLoopMode();
    // The loop must be known before the time code is followed, since the code's position is placed
    // inside it and capped at its end.
    setLoop(p);
    followTimeCode(p, time);

    // A movie that ended in one mode starts again from where the new mode begins.
    const bool modeChanged = p.mode != lastMode_;
    const bool atEnd = c.IsFinished() || c.IsFrozen();
    if (modeChanged && atEnd)
    {
        const Run run = RunOf(p.mode);
        // The still and random modes get no position from restartAt, so for them this is what
        // brings a finished movie back to the loop's start.
        c.SetPosition(run == Run::TimeCode ? p.position : run == Run::Backward ? p.loopEnd : p.loopStart);
    }
    if (retrigger || (modeChanged && atEnd))
    {
        // The pin is given its new picture in ProcessFrame; the old frames go with the retrigger.
        restarted_ = true;
        c.Retrigger();
    }
    else if (c.IsFinished())
    {
        ModelLock lock(false);
        LayerList::Instance()->GetLayer(layer_.GetIndex()).OnFinishedVisual();
    }
    // Also true when setSource has just attached a controller that was not reused. It comes before
    // applyMode, so the mode's own seeks have the last word.
    if (restarted_)
        restartAt(p);
    applyMode(p.mode, p.speed, p.loopStart, p.loopEnd, p.position, p.target, p.tolerance, time);
    passLayerValues(*source);

    // Caught here as well as in BeforeFrame, so that a failing Trigger still reaches TickStop.
    try
    {
        c.Trigger(time, false);
    }
    catch (...)
    {
        report();
    }
    sourceTiming_.TickStop();
}

void RUDSourceElement::applyMode(int mode, float v, double ls, double le, double pos, double target,
                                 double tolerance, double time)
{
    SourceController& c = *controller_;
    lastMode_ = mode;
    // The freeze, time-code and random modes pass 1 as the play-once mode, the plain once modes 0.
    // Looping is switched off in all of them.
    auto once = [&](int playOnce, float speed)
    {
        c.SetLoopingMode(SourceController::LM_None);
        c.SetPlayOnceMode(playOnce);
        c.SetSpeed(speed);
    };
    // Showing one frame: the position is set only when it moved, so the decoded frame stays.
    auto show = [&](double at)
    {
        c.SetSpeed(0.0f);
        if (c.GetPosition() != at)
            c.SetPosition(at);
    };
    switch (mode)
    {
    case LayerPlaybackMode_LoopForward:
        c.SetLoopingMode(SourceController::LM_Loop);
        c.SetSpeed(v);
        break;
    case LayerPlaybackMode_OnceForward:
        once(0, v);
        break;
    case LayerPlaybackMode_LoopBackward:
        c.SetLoopingMode(SourceController::LM_Loop);
        c.SetSpeed(-v);
        break;
    case LayerPlaybackMode_OnceBackward:
        once(0, -v);
        break;
    case LayerPlaybackMode_PingPong:
        c.SetLoopingMode(SourceController::LM_PingPong);
        c.SetSpeed(v);
        break;
    case LayerPlaybackMode_ShowInFrame:
        show(ls);
        break;
    case LayerPlaybackMode_ShowLastFrame:
        show(le);
        break;
    case LayerPlaybackMode_OnceForwardFreeze:
        once(1, v);
        break;
    case LayerPlaybackMode_OnceBackwardFreeze:
        once(1, -v);
        break;
    case LayerPlaybackMode_TimeCode:
        once(1, v);
        // The movie runs at its own speed and is sought only when the code leaps. At 25 frames a
        // second the tolerance is 0.12 s; a 60 Hz frame adds 0.017 s and smoothing at most 0.09 s,
        // so normal running stays below it.
        if (std::fabs(target - lastTime_) > tolerance)
            c.SetPosition(pos);
        break;
    case LayerPlaybackMode_RandomPosition:
        once(1, v);
        // Jumps lie more than 0.3 s of frame time apart. The absolute difference also allows one
        // after the time has gone backwards.
        if (std::fabs(time - lastRandomJump_) > 0.3)
        {
            const double r = std::rand() / 2147483648.0;
            // A movie shorter than 0.3 s of play at this speed would give a negative position, so
            // it is held at 0.
            c.SetPosition(std::max(0.0, (c.GetDuration() - 0.3 * v) * r));
            lastRandomJump_ = time;
        }
        break;
    default:
        break;
    }
}

void RUDSourceElement::updateVolume()
{
    if (!MasterControl::Exists())
        return;
    const int index = layer_.GetIndex();
    const int output = RUDGraph::Exists() ? RUDGraph::Instance()->FindOutputLayerIdForLayer(index) : 0;
    const float cf = MasterControl::Instance()->GetCrossFadeControl(output).GetValue();
    const bool mixer = ModelHost::Get().GetMode() == ApplicationMode_Mixer;
    const float transparency = layer_.GetTransparency();
    const float volume = Value(layer_, VarID::MOVIEAUDIOVOLUME, 1.0f);
    // The layer's fade variable affects the volume outside mixer mode only.
    const float base = mixer ? 1.0f : Value(layer_, VarID::FADE, 1.0f);
    float level;
    // The crossfader acts on decks A and B along an exponential curve. Deck A has a factor of
    // about 0.95 at 0, 0.78 at 0.5 and 0 at 1, and deck B mirrors it; the master deck ignores the
    // crossfader.
    switch (layer_.GetDeck())
    {
    case DeckSelector_A:
        level = transparency * (1.0f - std::exp(-3.0f * (1.0f - cf))) * volume;
        break;
    case DeckSelector_B:
        level = transparency * (1.0f - std::exp(-3.0f * cf)) * volume;
        break;
    case DeckSelector_Master:
        level = base * transparency * volume;
        break;
    default:
        level = base;
        break;
    }
    // A frozen movie keeps showing a picture but must not be heard.
    if (controller_->IsFrozen())
        level = 0.0f;
    controller_->SetVolume(level);
}

void RUDSourceElement::ResolvePicture()
{
    if (resolved_)
        return;
    // Set before the checks and the call, so a skipped or failed attempt is not repeated within
    // the frame.
    resolved_ = true;
    RenderLayerEngine* renderLayer = renderLayer_ ? *renderLayer_ : nullptr;
    if (idle_ || !renderLayer || !controller_ || controller_->IsFinished())
        return;
    secondCounter_.TickStart();
    try
    {
        controller_->ResolveTexture(renderLayer->GetRenderTargetProperties());
    }
    catch (...)
    {
        report();
    }
    secondCounter_.TickStop();
}

void RUDSourceElement::ProcessFrame()
{
    RenderLayerEngine* renderLayer = renderLayer_ ? *renderLayer_ : nullptr;
    if (idle_ || !renderLayer || !controller_ || controller_->IsFinished())
    {
        out_->SetTexture(nullptr);
        return;
    }
    // Does nothing if the graph has already asked for this frame's picture.
    ResolvePicture();
    if (ZelBitmap* bitmap = controller_->GetBitmap())
        out_->SetContent(bitmap, controller_->GetTexture());
    else
        out_->SetTexture(controller_->GetTexture());
    restarted_ = false;
}

void RUDSourceElement::AfterFrame()
{
    RenderLayerEngine* renderLayer = renderLayer_ ? *renderLayer_ : nullptr;
    if (!controller_ || !renderLayer)
        return;
    try
    {
        // The prediction starts from the time the frame was played at, which in time-code mode is
        // the smoothed code and not the graph's clock.
        controller_->TriggerPredict(lastTime_, renderLayer->GetRenderTargetProperties());
    }
    catch (...)
    {
        report();
    }
}
