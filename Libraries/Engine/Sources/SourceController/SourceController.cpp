#include "SourceController/SourceController.h"

#include "Framework/EngineThread.h"
#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

#include "Effects/Processor.h"
#include "Framework/Breakpad.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Framework/ZelBitmap.h"
#include "GPU/RenderTargetPool.h"
#include "GPUService/BitmapTexture2D.h"
#include "GPUService/GPULevelService.h"
#include "GPUService/GPUSurface.h"
#include "GPUService/LittleTools.h"
#include "GPUService/Mapping.h"
#include "GPUService/Renderer.h"
#include "GPUService/Shader.h"
#include "GPUService/ShaderFactory.h"
#include "GPUService/ShaderParameter.h"
#include "GPUService/ShaderProgram.h"
#include "Services/VisualSources/MemoryManagedSourceService.h"
#include "Services/VisualSources/MoviePlayers/MoviePlayer.h"
#include "Services/VisualSources/MoviePlayers/UnseekableMoviePlayer.h"
#include "Services/VisualSources/VisualSource.h"
#include "Services/VisualSources/VisualSourceFrame.h"

namespace
{
constexpr double kEpsilon = 0.0001;
// A movie seen only in its preview falls behind when, over a window of this many seconds of
// triggers, at least half show a newest frame more than kLagFrames frames behind the position.
constexpr double kLagWindow = 1.0;
constexpr double kLagFrames = 2.0;
// Playing key pictures only, a player that names no next key picture is asked again after this.
constexpr double kKeyPicturePeriod = 0.2;

// The picture of a decoded frame: the texture the player delivered it in, else the upload of
// its bitmap (null when neither is there).
GPU::Texture2D* PictureOf(const SCFrame& frame, const BitmapUpload& upload)
{
    GPU::Texture2D* delivered = frame.playerFrame ? frame.playerFrame->GetEngineTexture() : nullptr;
    return delivered ? delivered : upload.GetTexture();
}

// The frame-blend program, shared by every controller; made and freed on the engine thread.
struct SharedShaders
{
    std::unique_ptr<GPU::PixelShader> shader;
    std::unique_ptr<GPU::ShaderProgram> program;
};

SharedShaders& Shared()
{
    // Never destroyed at exit: its GPU objects belong to a renderer gone by then.
    static SharedShaders* shaders = new SharedShaders;
    return *shaders;
}

int Level()
{
    return GPULevelService::Instance()->GetLevel();
}

// `value` brought into [low, high] by whole periods, in one step whatever the distance.
double WrapInto(double value, double low, double high, double period)
{
    if (period <= 0.0)
        return low;
    if (value < low)
        value += period * std::ceil((low - value) / period);
    if (value > high)
        value -= period * std::ceil((value - high) / period);
    return value;
}

MemoryManagedSourceService* Service()
{
    return T_Installable<MemoryManagedSourceService>::Instance();
}
} // namespace

SourceController::SourceController() = default;

SourceController::~SourceController()
{
    Close();
}

bool SourceController::Init(GPU::Renderer* renderer)
{
    renderer_ = renderer;
    framePeriod_ = 0.0;
    recentPeriodCount_ = 0;
    if (!renderer)
    {
        displayPeriod_ = 0.0166667;
        refreshKnown_ = false;
        return true;
    }
    const GPU::Vector2DF one(1.0f, 1.0f);
    if (Level() < 2)
    {
        surfaceA_ =
            new GPUSurface(*renderer, 1, GPU::MeshArraysConfiguration(false, false, {GPU::TCT_2D}), one, one);
        surfaceA_->GetMapping()->SetAlphaCombination(
            0, GPU::SamplerAlphaCombination(GPU::SAF_Replace, GPU::SAA_Texture, GPU::SAA_Texture,
                                            GPU::SAA_Texture));
        surfaceB_ =
            new GPUSurface(*renderer, 1, GPU::MeshArraysConfiguration(true, false, {GPU::TCT_2D}), one, one);
        surfaceB_->GetMapping()->SetAlphaCombination(
            0, GPU::SamplerAlphaCombination(GPU::SAF_Modulate, GPU::SAA_Texture, GPU::SAA_Previous,
                                            GPU::SAA_Texture));
    }
    else
        surfaceA_ = new GPUSurface(
            *renderer, 2, GPU::MeshArraysConfiguration(false, false, {GPU::TCT_2D, GPU::TCT_2D}), one, one);
    if (!surfaceA_ || surfaceA_->GetStatus() != 0 || (surfaceB_ && surfaceB_->GetStatus() != 0))
        return false;
    const int frequency = renderer->GetFrequency();
    refreshKnown_ = frequency > 0;
    displayPeriod_ = refreshKnown_ ? 1.0 / frequency : 0.0166667;
    return true;
}

bool SourceController::InitShaders(GPU::Renderer& renderer)
{
    if (Level() <= 1)
        return true;
    SharedShaders& s = Shared();
    std::wstring text = LittleTools::Instance()->ReadTextFile(Path(L"shaders:frameblend.psh"));
    if (text.empty())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Could not read %ls", L"shaders:frameblend.psh");
        return false;
    }
    s.shader.reset(
        ShaderFactory::CreatePixelShader(renderer, text, ShaderFactory::defaultPixelShaderProfile_));
    s.program.reset(s.shader && s.shader->GetStatus() == 0 ? ShaderFactory::CreateShaderProgram(*s.shader)
                                                           : nullptr);
    return s.program && s.program->GetStatus() == 0;
}

void SourceController::ReleaseShaders()
{
    Shared().program.reset();
    Shared().shader.reset();
}

void SourceController::reportException(const char* line) const
{
    const std::wstring path = source_ ? source_->GetPath().GetPath() : std::wstring(L"<null>");
    Trace::UserLogCurrentException(__FILE_NAME__, __LINE__, L"source", path.c_str());
    (void)line;
    Breakpad::Dump();
}

MoviePlayer* SourceController::player() const
{
    if (!source_)
        return nullptr;
    const VisualSourceType type = source_->GetType();
    if (type != VST_Movie && type != VST_Flash)
        return nullptr;
    return source_->GetMoviePlayer();
}

bool SourceController::isSeekableMovie() const
{
    MoviePlayer* movie = player();
    return movie && movie->IsSeekable();
}

void SourceController::startSource(VisualSource& source, bool synchronous)
{
    if (MemoryManagedSourceService* service = Service())
        service->StartSource(&source, synchronous);
    else
        source.Start(synchronous);
}

void SourceController::stopSource(VisualSource& source)
{
    if (MemoryManagedSourceService* service = Service())
        service->StopSource(&source);
    else
        source.Stop();
}

void SourceController::finishPendingRequest()
{
    if (!frameServer_.HasRequest())
        return;
    frameServer_.WaitForCompletion();
    if (SCFrame* frame = frameServer_.GetFrame())
        frame->inUse = false;
    frameServer_.ClearRequest();
    staleRequest_ = false;
}

void SourceController::freeFrame(SCFrame* frame)
{
    if (!frame)
        return;
    frame->inUse = false;
    // Its next picture is another one.
    if (frame == sharedTextureFrame_)
        sharedTextureFrame_ = nullptr;
}

void SourceController::emptyStack()
{
    for (SCFrame* frame : frameStack_)
        freeFrame(frame);
    frameStack_.clear();
    keyHoldUntil_ = -1.0;
}

void SourceController::SetPreviewOnly(bool previewOnly)
{
    MRV_ASSERT_ENGINE_THREAD();
    if (previewOnly == previewOnly_)
        return;
    previewOnly_ = previewOnly;
    forgetLag();
}

void SourceController::forgetLag()
{
    keyPicturesOnly_ = false;
    lagWindowStart_ = -1.0;
    lagTriggers_ = laggedTriggers_ = 0;
    keyHoldUntil_ = -1.0;
}

void SourceController::noteLag(double wanted)
{
    MoviePlayer* movie = player();
    if (!previewOnly_ || keyPicturesOnly_ || !movie || !forward() || frameStack_.empty())
        return;
    if (lagWindowStart_ < 0.0)
    {
        lagWindowStart_ = lastTriggerTime_;
        lagTriggers_ = laggedTriggers_ = 0;
    }
    ++lagTriggers_;
    if (wanted - frameStack_.back()->time > kLagFrames * movie->GetFrameDuration())
        ++laggedTriggers_;
    if (lastTriggerTime_ - lagWindowStart_ >= kLagWindow)
    {
        keyPicturesOnly_ = 2 * laggedTriggers_ >= lagTriggers_;
        lagWindowStart_ = -1.0;
    }
}

bool SourceController::askFor(MoviePlayer& movie, SCFrame& frame, double& time, bool notAfter)
{
    if (frame.playerFrame)
    {
        frame.playerFrame->keyPicturesOnly_ = keyPicturesOnly_ && forward();
        frame.playerFrame->newestNotAfter_ = notAfter;
        frame.playerFrame->nextKeyPosition_ = -1.0;
    }
    return frameServer_.SetRequest(movie, frame, time);
}

void SourceController::freePool()
{
    frameStack_.clear();
    // Every texture goes before the player frames it was made from, shared ones included.
    sharedUpload_.Release();
    sharedTextureFrame_ = nullptr;
    poolSharesTexture_ = poolMadeToShare_ = false;
    for (SCFrame* frame : framePool_)
        frame->upload.Release();
    for (SCFrame* frame : framePool_)
    {
        if (source_ && frame->playerFrame && !frame->sharesPlayerFrame)
            source_->ReleaseFrame(frame->playerFrame);
        delete frame;
    }
    framePool_.clear();
}

void SourceController::SetSource(VisualSource* source)
{
    if (source == source_)
        return;
    try
    {
        finishPendingRequest();
        if (source_)
            stopSource(*source_);
        emptyStack();
        freePool();
        texture_ = nullptr;
        bitmap_ = nullptr;
        blendTarget_.reset();
        source_ = source;
        if (!source)
            return;
        if (MoviePlayer* movie = player())
        {
            duration_ = movie->GetDuration();
            loopStart_ = 0.0;
            position_ = 0.0;
            movie->SetAudioPriority(timingSource_ == TS_AudioSync);
        }
        startSource(*source, true);
        forgetLag();
        endPassed_ = finished_ = frozen_ = false;
        lastTriggerTime_ = -1.0;
        direction_ = 1;
        position_ = 0.0;
        paused_ = false;
    }
    catch (...)
    {
        reportException("SetSource");
    }
}

void SourceController::SetPosition(double position)
{
    emptyStack();
    // A frame on its way was asked for at the old position.
    staleRequest_ = frameServer_.HasRequest();
    position_ = position;
    endPassed_ = finished_ = frozen_ = false;
    lastTriggerTime_ = -1.0;
}

void SourceController::Retrigger()
{
    if (!source_)
        return;
    try
    {
        finishPendingRequest();
        source_->Stop();
        emptyStack();
        freePool();
        source_->Start(true);
        forgetLag();
        finished_ = frozen_ = paused_ = endPassed_ = false;
        source_->SetPause(false);
        lastTriggerTime_ = -1.0;
        direction_ = 1;
        position_ = 0.0;
    }
    catch (...)
    {
        reportException("Retrigger");
    }
}

void SourceController::SetLoop(double first, double start, double end)
{
    firstStart_ = first;
    loopStart_ = start;
    loopEnd_ = end;
    MoviePlayer* movie = player();
    if (movie && !movie->IsSeekable())
        if (UnseekableMoviePlayer* stream = movie->GetUnseekablePlayer())
            stream->SetLoop(first, start, end);
}

void SourceController::SetSpeed(float speed)
{
    // Turning round, the frames decoded ahead lie behind: only the one shown stays, and a frame
    // on its way is not kept.
    if ((speed_ > 0.0f && speed < 0.0f) || (speed_ < 0.0f && speed > 0.0f))
    {
        while (frameStack_.size() > 1)
        {
            freeFrame(frameStack_.back());
            frameStack_.pop_back();
        }
        staleRequest_ = frameServer_.HasRequest();
    }
    speed_ = speed;
    MoviePlayer* movie = player();
    if (!movie)
        return;
    if (!movie->IsSeekable())
        if (UnseekableMoviePlayer* stream = movie->GetUnseekablePlayer())
            stream->SetSpeed(speed);
    movie->SetSpeedHint(static_cast<float>(direction_) * speed);
}

void SourceController::SetLoopingMode(int mode)
{
    if (mode == loopingMode_)
        return;
    if (MoviePlayer* movie = player())
    {
        if (movie->IsSeekable())
        {
            direction_ = 1;
            if (finished_)
            {
                // The clip had ended: it plays again from where the new mode takes it.
                finishPendingRequest();
                source_->Stop();
                emptyStack();
                freePool();
                source_->Start(true);
                finished_ = false;
            }
        }
        else if (UnseekableMoviePlayer* stream = movie->GetUnseekablePlayer())
            stream->SetLoopingMode(mode);
    }
    loopingMode_ = mode;
}

void SourceController::Pause(bool pause)
{
    if (pause == paused_)
        return;
    paused_ = pause;
    if (source_)
        source_->SetPause(pause);
}

void SourceController::SetVolume(float volume)
{
    if (source_)
        source_->SetVolume(volume);
}

SourceController::Step SourceController::ComputeMoviePosition(double x) const
{
    Step r;
    r.position = x;
    const double S = loopStart_, E = loopEnd_, F = firstStart_, D = duration_;
    const double v = direction_ * static_cast<double>(speed_);
    double lo, hi;
    if (endPassed_)
        lo = S, hi = E;
    else if (E >= S)
    {
        if (v > 0)
            lo = F, hi = E;
        else
            lo = S, hi = F;
    }
    else if (v > 0)
        lo = S, hi = F;
    else
        lo = F, hi = E;

    const double length = E - S;
    // What reaching a bound does in the current mode; `bound` is the position it stops at.
    auto atBound = [&](double bound, double wrappedTo)
    {
        switch (loopingMode_)
        {
        case LM_PingPong:
            r.position = bound;
            r.bounced = true;
            break;
        case LM_Loop:
            r.position = wrappedTo;
            r.wrapped = true;
            break;
        default:
            r.position = bound;
            (playOnceMode_ == 0 ? r.finished : r.frozen) = true;
            break;
        }
        r.passed = true;
    };

    bool done = false;
    if (hi >= lo)
    {
        if (x >= E - kEpsilon)
            atBound(hi, x - length);
        if (x < lo)
        {
            if (v < 0 && -x > D)
                r.position = 0.0, r.wrapped = done = true;
            else if (x > 0 && v > 0)
                r.position = D, r.wrapped = done = true;
            else if (v < 0 && x < E)
                atBound(lo, r.position + length);
        }
    }
    else
    {
        if (v > 0 && x > D)
            r.position = 0.0, r.wrapped = done = true;
        else if (x < 0 && v < 0)
            r.position = D, r.wrapped = done = true;
        else if (hi < x && x < lo && v > 0)
            atBound(hi, x - length);
        else if (hi < x && x < lo && v < 0)
            atBound(lo, x + length);
    }
    (void)done;

    // Into the interval, by whole loop lengths at once: a big step on a tiny loop costs the same
    // as a small one.
    if (length == 0.0)
        r.position = lo;
    else if (hi > lo)
        r.position = WrapInto(r.position, lo, hi, std::fabs(length));
    else if (D > 0.0)
    {
        r.position = std::fmod(r.position, D);
        if (r.position < 0.0)
            r.position += D;
    }
    else
        r.position = 0.0;
    return r;
}

void SourceController::Trigger(double time, bool)
{
    MRV_ASSERT_ENGINE_THREAD();
    if (finished_)
        return;
    if (lastTriggerTime_ != -1.0)
    {
        // The engine's own frame period: a controller shared by two layers is triggered twice
        // with the same time, and a gap of a second or more is a pause, not a frame.
        const double elapsed = time - lastTriggerTime_;
        if (elapsed > 0.0 && elapsed < 1.0)
        {
            framePeriod_ = framePeriod_ > 0.0 ? framePeriod_ * 0.75 + elapsed * 0.25 : elapsed;
            recentPeriods_[recentPeriodCount_++ % recentPeriods_.size()] = elapsed;
        }
    }
    if (!paused_ && lastTriggerTime_ != -1.0)
    {
        double dt = time - lastTriggerTime_;
        if (timingSource_ == TS_AudioSync && direction_ > 0 && source_ && source_->GetType() == VST_Movie &&
            source_->HasAudio() && dt < 0.3 && speed_ != 0.0f)
        {
            const double drift = source_->GetAudioDrift();
            if (std::fabs(drift) > 0.01 && std::fabs(drift) < 0.1)
            {
                const double correction = drift / (speed_ * 4.0);
                if (dt + correction < 0.0)
                {
                    source_->RememberAudioDriftForStatistics(-dt);
                    dt = 0.0;
                }
                else
                {
                    source_->RememberAudioDriftForStatistics(correction);
                    dt += correction;
                }
            }
        }
        double step;
        if (timingSource_ == TS_Display && displayPeriod_ > 0.0)
        {
            const double periods = std::floor(dt / displayPeriod_ + 0.45);
            step = periods * displayPeriod_ * speed_ * direction_;
        }
        else
            step = dt * speed_ * direction_;
        const Step r = ComputeMoviePosition(position_ + step);
        position_ = r.position;
        finished_ = r.finished;
        frozen_ = r.frozen;
        endPassed_ = endPassed_ || r.passed;
        if (r.bounced)
            direction_ = -direction_;
        if (r.wrapped || r.bounced || r.finished)
        {
            emptyStack();
            // A frame on its way was asked for before the wrap: kept, it would stand ahead of the
            // position until the next turn reached it (the end's picture held a whole loop).
            staleRequest_ = frameServer_.HasRequest();
        }
    }
    lastTriggerTime_ = time;
    if (!paused_ && !finished_ && isSeekableMovie())
    {
        player()->SetTimeHint(position_);
        // A frame decoded since the last frame goes into the stack now, so that the next one is
        // asked for before any layer's picture is resolved: every layer's decode then runs at
        // once, while the engine draws, and none waits for another's.
        takeCompletedRequest(false);
        noteLag(toPlayerTime(position_));
        prepareForTime(position_, false);
        predict();
    }
}

double SourceController::toPlayerTime(double time) const
{
    MoviePlayer* movie = player();
    const double playerDuration = movie ? movie->GetDuration() : 0.0;
    return duration_ > 0.0 && playerDuration > 0.0 ? time / duration_ * playerDuration : time;
}

double SourceController::fromPlayerTime(double time) const
{
    MoviePlayer* movie = player();
    const double playerDuration = movie ? movie->GetDuration() : 0.0;
    return duration_ > 0.0 && playerDuration > 0.0 ? time / playerDuration * duration_ : time;
}

void SourceController::prepareForTime(double time, bool predict)
{
    MoviePlayer* movie = player();
    if (!movie)
        return;
    const double wanted = toPlayerTime(time);
    double requested = wanted;
    const bool ahead = direction_ * speed_ >= 0.0f;
    // Dropping never empties the stack (the last frame stays until a newer one is there), so
    // a one-frame stack drops at the trigger too.
    const bool drop = speed_ != 0.0f && (!predict || frameStackSize_ == 1);
    if (drop)
        dropPassedFrames(wanted);

    // A last frame the wanted time has passed is shown until its successor is there, but it is no
    // frame ahead: it leaves room for the request.
    const int aheadCount = static_cast<int>(frameStack_.size()) - (lastFramePassed(wanted) ? 1 : 0);
    bool request = true;
    if (aheadCount >= frameStackSize_)
        request = false;
    // With frames in the stack the next one is asked for ahead, by the prediction; only an empty
    // stack asks for the frame of this very time.
    else if (!predict && !frameStack_.empty())
        request = false;
    else if (!frameStack_.empty())
    {
        const double frameDuration = movie->GetFrameDuration();
        const double last = fromPlayerTime(frameStack_.back()->time);
        const Step next = ComputeMoviePosition(last + (ahead ? 1.0 : -1.0) * fromPlayerTime(frameDuration));
        if (next.wrapped || next.bounced || next.finished || next.frozen)
            request = false;
        else
        {
            const double nextTime = toPlayerTime(next.position);
            if (ahead ? nextTime >= requested - kEpsilon : nextTime <= requested + kEpsilon)
                requested = nextTime;
        }
    }
    // Playing key pictures only, the next one is not there before its position.
    if (request && keyPicturesOnly_ && ahead && requested < keyHoldUntil_)
        request = false;
    if (request && !frameServer_.HasRequest())
        if (SCFrame* frame = allocateFrame())
        {
            // The frame predicted for the next trigger is the newest picture not after its time:
            // one nearer to it, but after it, would not be shown at that trigger and would hold
            // the stack for a frame.
            if (askFor(*movie, *frame, requested, predict && ahead))
                lastRequestTime_ = lastTriggerTime_;
            else
                freeFrame(frame);
        }
    if (lastRequestTime_ != -1.0 && lastTriggerTime_ - lastRequestTime_ > 0.1)
    {
        // Only a source with sound has audio work to do; the others would only queue behind the
        // decode on their worker.
        if (source_->HasAudio())
        {
            double zero = 0.0;
            source_->TriggerAudio(zero);
        }
        lastRequestTime_ = lastTriggerTime_;
    }
}

bool SourceController::dropPassedFrames(double wanted)
{
    MoviePlayer* movie = player();
    if (!movie || frameStack_.empty())
        return false;
    const bool ahead = direction_ * speed_ >= 0.0f;
    bool dropped = false;
    while (frameStack_.size() >= 2 &&
           (ahead ? wanted - frameStack_[1]->time >= -kEpsilon : wanted - frameStack_[1]->time <= kEpsilon))
    {
        freeFrame(frameStack_.front());
        frameStack_.pop_front();
        dropped = true;
    }
    return dropped;
}

bool SourceController::lastFramePassed(double wanted) const
{
    MoviePlayer* movie = player();
    if (!movie || frameStack_.empty())
        return false;
    const bool ahead = direction_ * speed_ >= 0.0f;
    const double frameDuration = movie->GetFrameDuration();
    const double t = frameStack_.back()->time;
    return ahead ? wanted - (t + frameDuration) > -kEpsilon : wanted - (t - frameDuration) < kEpsilon;
}

bool SourceController::wantsSharedTexture() const
{
    // A one-frame stack lets the frame shown go before the next one is drawn: its following
    // request would have to wait for that upload, a frame later than with a texture each.
    return !blending_ && frameStackSize_ == 2 && renderer_ && source_ && !source_->ProvidesTextures();
}

bool SourceController::pictureAwaitsUpload() const
{
    return poolSharesTexture_ &&
           std::any_of(frameStack_.begin(), frameStack_.end(),
                       [this](const SCFrame* frame) { return frame != sharedTextureFrame_; });
}

void SourceController::fillSharedTexture(SCFrame& frame)
{
    if (!poolSharesTexture_ || sharedTextureFrame_ == &frame || !sharedUpload_.GetTexture())
        return;
    source_->Lock();
    sharedUpload_.Upload();
    source_->Unlock();
    sharedTextureFrame_ = &frame;
}

size_t SourceController::GetFrameTextureCount() const
{
    const auto own =
        std::count_if(framePool_.begin(), framePool_.end(),
                      [](const SCFrame* frame) { return frame->upload.GetTexture() != nullptr; });
    return static_cast<size_t>(own) + (sharedUpload_.GetTexture() ? 1u : 0u);
}

SCFrame* SourceController::allocateFrame()
{
    // Once the frame the shared texture holds has left the stack nothing shows it any more (the
    // frame was drawn, or the layer was not): the next one goes up now, so that a layer that is
    // not drawn still moves on.
    if (pictureAwaitsUpload() && frameStack_.size() == 1)
        fillSharedTexture(*frameStack_.front());
    if (pictureAwaitsUpload())
        return nullptr;
    for (SCFrame* frame : framePool_)
        if (!frame->inUse)
        {
            frame->inUse = true;
            return frame;
        }
    // The frames decoded ahead are bounded: the stack's, and one on its way while the stack holds
    // only the frame shown. The player keeps its own pictures ahead in the decoder's format, a
    // third of a converted frame and its texture, so a request waits only for a conversion.
    if (!source_ || static_cast<int>(framePool_.size()) >= std::max(2, frameStackSize_))
        return nullptr;
    const bool uploads = !source_->ProvidesTextures() && renderer_;
    const unsigned long flags =
        source_->UseAppleTextureUpload() ? 0ul : static_cast<unsigned long>(GPU::TF_CopyPixels);
    const BitmapUpload::Options options{source_->HasAlphaChannel(), source_->GetDeInterlace(), flags};
    // Frames that are never blended show one at a time: one texture is enough for them all (8 MB
    // a layer at 1080p), filled when a frame comes to the front.
    if (framePool_.empty())
        poolMadeToShare_ = poolSharesTexture_ = uploads && wantsSharedTexture();
    auto* frame = new SCFrame;
    if (poolSharesTexture_ && !framePool_.empty())
    {
        frame->playerFrame = framePool_.front()->playerFrame;
        frame->sharesPlayerFrame = true;
    }
    // Frames uploaded from a bitmap share one player frame: the worker fills one request at a
    // time, and the renderer copies the pixels at each upload, so once uploaded a frame's picture
    // is its texture's and a converted picture a frame (8 MB at 1080p) would only wait for the
    // next request.
    else if (uploads && !frameServer_.HasRequest())
        for (SCFrame* other : framePool_)
            if (!other->sharesPlayerFrame && other->upload.GetTexture() && other->playerFrame->bitmap_)
            {
                if (frame->upload.Make(*renderer_, *other->playerFrame->bitmap_, options))
                {
                    frame->playerFrame = other->playerFrame;
                    frame->sharesPlayerFrame = true;
                }
                break;
            }
    if (!frame->playerFrame)
    {
        // A frame the player cannot fill would never complete a request.
        frame->playerFrame = source_->AllocateFrame();
        if (!frame->playerFrame)
        {
            delete frame;
            return nullptr;
        }
        if (uploads && frame->playerFrame->bitmap_)
            (poolSharesTexture_ ? sharedUpload_ : frame->upload)
                .Make(*renderer_, *frame->playerFrame->bitmap_, options);
        // Without the texture each frame keeps its picture in a player frame of its own (the
        // graph draws the bitmap).
        if (!sharedUpload_.GetTexture())
            poolSharesTexture_ = false;
    }
    frame->inUse = true;
    framePool_.push_back(frame);
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Added new frame, stack size is now %d",
                   static_cast<int>(framePool_.size()));
    return frame;
}

void SourceController::takeCompletedRequest(bool wait)
{
    if (!frameServer_.HasRequest())
        return;
    if (wait && frameStack_.empty() && !frameServer_.IsCompleted())
    {
        ++waits_;
        frameServer_.WaitForCompletion();
    }
    if (!frameServer_.IsCompleted())
        return;
    SCFrame* frame = frameServer_.GetFrame();
    // The grab that filled the frame wrote where its picture stands.
    const double time = frame && frame->playerFrame ? frame->playerFrame->position_ : 0.0;
    if (frame && frame->playerFrame && frame->playerFrame->keyPicturesOnly_ && !staleRequest_)
    {
        const double next = frame->playerFrame->nextKeyPosition_;
        keyHoldUntil_ = next > time ? next : time + kKeyPicturePeriod;
    }
    bool known = false;
    for (SCFrame* held : frameStack_)
        known = known || std::fabs(held->time - time) < kEpsilon;
    // A frame asked for before a change of direction may lie behind the stack: it is not kept.
    if (!frameStack_.empty() &&
        (forward() ? time < frameStack_.back()->time : time > frameStack_.back()->time))
        known = true;
    if (known || !frame || staleRequest_)
        freeFrame(frame);
    else
    {
        frame->time = time;
        // A frame the player delivered as a texture has nothing to upload; one of the shared
        // texture is uploaded when it is shown.
        if (frame->upload.GetTexture() && !frame->playerFrame->GetEngineTexture())
        {
            source_->Lock();
            frame->upload.Upload();
            source_->Unlock();
        }
        frameStack_.push_back(frame);
    }
    frameServer_.ClearRequest();
    staleRequest_ = false;
}

void SourceController::ResolveTexture(const RenderTargetProperties& properties)
{
    MRV_ASSERT_ENGINE_THREAD();
    texture_ = nullptr;
    bitmap_ = nullptr;
    if (!source_)
        return;
    if (!isSeekableMovie())
    {
        source_->Lock();
        texture_ = renderer_ ? source_->GetTexture(*renderer_) : nullptr;
        bitmap_ = source_->GetBitmap();
        source_->Unlock();
        // Sources that are no movie (cameras, generators, compositions) draw every frame anew.
        newPicture_ = newPicture_ || texture_ || bitmap_;
        return;
    }
    if (finished_)
        return;
    // A player delivering textures fills two in turn, too few for a third frame decoded ahead
    // (the two frames blended and the next): such a controller keeps it on bitmaps (its frames
    // are made again).
    if ((blending_ || frameStackSize_ > 2) && source_->ProvidesTextures())
    {
        finishPendingRequest();
        source_->ForceUsingBitmapAndNotTexture();
        freePool();
    }
    // Blending turned on or off, or another stack size: the frames are made again for it.
    if (!framePool_.empty() && poolMadeToShare_ != wantsSharedTexture())
    {
        finishPendingRequest();
        freePool();
    }
    // A late frame is not waited for while the stack holds one to show.
    takeCompletedRequest();
    MoviePlayer* movie = player();
    if (speed_ != 0.0f)
        dropPassedFrames(toPlayerTime(position_));
    // With nothing decoded at all (a start, a jump, a wrap), the frame for the position is asked
    // for, when none is on its way, and waited for.
    if (frameStack_.empty() && !frameServer_.HasRequest())
        if (SCFrame* frame = allocateFrame())
        {
            double at = toPlayerTime(position_);
            if (askFor(*movie, *frame, at))
                takeCompletedRequest();
            else
                freeFrame(frame);
        }
    chosenPosition_ = -1.0;
    choosePicture(properties);
    if ((texture_ || bitmap_) && chosenPosition_ != shownPosition_)
        newPicture_ = true;
    shownPosition_ = chosenPosition_;
    // The next frame is asked for now rather than after the frame: its decode then runs on the
    // worker while this frame is drawn.
    predict();
}

void SourceController::choosePicture(const RenderTargetProperties& properties)
{
    if (frameStack_.empty())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"!! NoTEX !!");
        return;
    }
    auto show = [this](SCFrame& frame)
    {
        chosenPosition_ = frame.time;
        BitmapUpload& upload = poolSharesTexture_ ? sharedUpload_ : frame.upload;
        // The player's frame still holds this frame's picture: no request was made since it came.
        fillSharedTexture(frame);
        texture_ = PictureOf(frame, upload);
        ZelBitmap* picture = upload.GetPicture();
        const bool delivered = frame.playerFrame && frame.playerFrame->GetEngineTexture();
        bitmap_ =
            frame.playerFrame && !delivered ? (picture ? picture : frame.playerFrame->bitmap_) : nullptr;
    };
    SCFrame& first = *frameStack_[0];
    if (frameStack_.size() == 1 || !blending_ || speed_ == 0.0f)
        return show(first);
    SCFrame& second = *frameStack_[1];
    const double o = toPlayerTime(position_);
    const double H = first.time, J = second.time;
    const bool ahead = forward();
    if (ahead ? o < H : o > H)
        return show(first);
    if (ahead ? o >= J - kEpsilon : o <= J + kEpsilon)
        return show(second);
    if (J == H || !first.upload.GetTexture() || !second.upload.GetTexture() || !renderer_)
        return show(first);
    chosenPosition_ = o;
    blendFrames(first, second, static_cast<float>((o - H) / (J - H)), properties);
    bitmap_ = first.playerFrame ? first.playerFrame->bitmap_ : nullptr;
}

void SourceController::blendFrames(SCFrame& first, SCFrame& second, float factor,
                                   const RenderTargetProperties& properties)
{
    SharedShaders& s = Shared();
    const bool shaded = Level() >= 2;
    if (shaded && !s.program)
        return (void)(texture_ = first.upload.GetTexture());
    blendTarget_ = RenderTargetPool::Instance()->Allocate(properties, RenderTargetPool::Contents::Uncleared);
    if (!blendTarget_ || !surfaceA_)
        return (void)(texture_ = first.upload.GetTexture());
    GPU::Renderer& renderer = *renderer_;
    try
    {
        GPU::SceneGuard scene(renderer);
        if (renderer.BeginScene(*blendTarget_) == 0)
        {
            if (shaded)
            {
                renderer.SetRenderState(GPU::RST_DepthTest, false);
                renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero));
                surfaceA_->SetTexture(0, *first.upload.GetTexture());
                surfaceA_->SetTexture(1, *second.upload.GetTexture());
                Processor::MatchFiltering(*surfaceA_->GetMapping(), 0, *first.upload.GetTexture(),
                                          properties.size);
                Processor::MatchFiltering(*surfaceA_->GetMapping(), 1, *second.upload.GetTexture(),
                                          properties.size);
                s.shader->SetParameter(GPU::ShaderFloat("factor", factor));
                renderer.BindShaderProgram(*s.program, false);
                surfaceA_->Display(properties.size);
            }
            else
            {
                renderer.SetBlending(GPU::BlendingSeparate(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero,
                                                           GPU::BSF_One, GPU::BDF_Zero));
                surfaceA_->SetTexture(0, *first.upload.GetTexture());
                surfaceA_->Display(properties.size);
                renderer.SetBlending(GPU::BlendingSeparate(
                    GPU::BF_Add, GPU::BSF_SrcAlpha, GPU::BDF_OneMinusSrcAlpha, GPU::BSF_One, GPU::BDF_One));
                surfaceB_->SetColor(GPU::Color(1.0f, 1.0f, 1.0f, factor));
                surfaceB_->SetTexture(0, *second.upload.GetTexture());
                surfaceB_->Display(properties.size);
            }
        }
        renderer.EndScene();
    }
    catch (...)
    {
        reportException("blend");
    }
    texture_ = blendTarget_.get();
}

void SourceController::TriggerPredict(double time, const RenderTargetProperties& properties)
{
    MRV_ASSERT_ENGINE_THREAD();
    if (!source_ || finished_)
        return;
    if (isSeekableMovie())
        return predict();
    source_->Trigger(time, &properties);
}

void SourceController::predict()
{
    if (speed_ == 0.0f || paused_ || finished_ || frameServer_.HasRequest())
        return;
    const Step next = ComputeMoviePosition(position_ + speed_ * direction_ * GetPredictionPeriod());
    if (!next.wrapped && !next.bounced && !next.finished)
        prepareForTime(next.position, true);
}

double SourceController::GetPredictionPeriod() const
{
    if (framePeriod_ <= 0.0 || (refreshKnown_ && framePeriod_ <= displayPeriod_))
        return displayPeriod_;
    // The frame asked for is to be due at the next trigger, also when that one comes early: the
    // engine's periods vary by a third and more, so the prediction takes the second shortest of
    // the last ones rather than their mean.
    const size_t known = std::min(recentPeriodCount_, recentPeriods_.size());
    if (known < recentPeriods_.size() / 2)
        return framePeriod_;
    std::array<double, 16> periods = recentPeriods_;
    std::nth_element(periods.begin(), periods.begin() + 1,
                     periods.begin() + static_cast<std::ptrdiff_t>(known));
    return refreshKnown_ ? std::max(periods[1], displayPeriod_) : periods[1];
}

bool SourceController::TakeNewPicture()
{
    const bool shown = newPicture_;
    newPicture_ = false;
    return shown;
}

void SourceController::Close()
{
    try
    {
        finishPendingRequest();
        emptyStack();
        blendTarget_.reset();
        delete surfaceA_;
        surfaceA_ = nullptr;
        delete surfaceB_;
        surfaceB_ = nullptr;
        if (source_)
            stopSource(*source_);
        freePool();
    }
    catch (...)
    {
        reportException("Close");
    }
    texture_ = nullptr;
    bitmap_ = nullptr;
    source_ = nullptr;
    renderer_ = nullptr;
}
