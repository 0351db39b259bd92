#pragma once

#include <array>
#include <deque>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "GPUService/RenderTarget2D.h"
#include "SourceController/FrameServer.h"
#include "SourceController/SCFrame.h"

class GPUSurface;
class MoviePlayer;
class VisualSource;
class ZelBitmap;
struct RenderTargetProperties;
namespace GPU
{
class Renderer;
class Texture2D;
} // namespace GPU

// Plays one visual source for the render graph. It keeps the playback position in seconds,
// advances it every frame by the elapsed time, the speed and the direction, applies the loop,
// ping-pong, play-once and freeze rules at the loop's bounds, and turns the position into a
// picture. A seekable movie is played from a small stack of frames decoded ahead on the player's
// worker, one request at a time through a FrameServer, and two frames may be blended around the
// position; every other source is asked for its current texture or bitmap.
//
// Thread: the engine thread only. The player's worker fills a requested frame; the controller
// reads it only once the request completed. Never waits for the worker while it holds a lock.
class SourceController
{
public:
    enum LoopingMode
    {
        LM_None = 0,
        LM_Loop = 1,
        LM_PingPong = 2
    };
    enum TimingSource
    {
        TS_SystemClock = 0,
        TS_Display = 1,
        TS_AudioSync = 2
    };

    // What one step of the position gives.
    struct Step
    {
        double position = 0.0;
        bool wrapped = false;
        bool finished = false;
        bool bounced = false;
        bool frozen = false;
        bool passed = false;
    };

    SourceController();
    ~SourceController();
    SourceController(const SourceController&) = delete;
    SourceController& operator=(const SourceController&) = delete;

    // Without a renderer nothing is drawn or uploaded (the display period is then 60 Hz).
    bool Init(GPU::Renderer* renderer);
    void Close();
    // The frame-blend program every controller shares ("shaders:frameblend.psh").
    static bool InitShaders(GPU::Renderer& renderer);
    static void ReleaseShaders();

    void SetSource(VisualSource* source);
    VisualSource* GetSource() const { return source_; }
    void Retrigger();
    void Pause(bool pause);
    bool IsPaused() const { return paused_; }
    bool IsFinished() const { return finished_; }
    bool IsFrozen() const { return frozen_; }

    void SetPosition(double position);
    double GetPosition() const { return position_; }
    double GetDuration() const { return duration_; }
    void SetLoop(double first, double start, double end);
    double GetLoopStart() const { return loopStart_; }
    double GetLoopEnd() const { return loopEnd_; }
    double GetLoopLength() const { return loopEnd_ - loopStart_; }
    void SetSpeed(float speed);
    float GetSpeed() const { return speed_; }
    int GetDirection() const { return direction_; }
    void SetLoopingMode(int mode);
    int GetLoopingMode() const { return loopingMode_; }
    void SetPlayOnceMode(int mode) { playOnceMode_ = mode; }
    int GetPlayOnceMode() const { return playOnceMode_; }
    void SetBlending(bool blending) { blending_ = blending; }
    bool GetBlending() const { return blending_; }
    void SetFrameStackSize(int size) { frameStackSize_ = size < 1 ? 1 : size; }
    int GetFrameStackSize() const { return frameStackSize_; }
    void SetTimingSource(int source) { timingSource_ = source; }
    int GetTimingSource() const { return timingSource_; }
    double GetDisplayPeriod() const { return displayPeriod_; }
    // How far ahead the next frame is asked for: the display's period, or the engine's own frame
    // period (the smoothed time between triggers) where the display's rate is unknown or the
    // engine runs slower than the display.
    double GetPredictionPeriod() const;
    // How often the controller waited for a decode: only when it had no decoded frame to show.
    long GetWaitCount() const { return waits_; }
    void SetVolume(float volume);

    // Advances the position to the frame time and asks for the frames it will need.
    void Trigger(double time, bool unused);
    // The picture of this frame, at the render layer's target properties.
    void ResolveTexture(const RenderTargetProperties& properties);
    // After the frame: prepares the next one.
    void TriggerPredict(double time, const RenderTargetProperties& properties);
    GPU::Texture2D* GetTexture() const { return texture_; }
    ZelBitmap* GetBitmap() const { return bitmap_; }
    // Whether a picture resolved since the last call differs from the one shown before it (another
    // frame of a movie, or a blend at another point; every picture of a source that is no movie),
    // and forgets it: a frame repeating every layer's picture shows nothing new.
    bool TakeNewPicture();
    bool HasNewPicture() const { return newPicture_; }

    // Where a step from the current state to `x` lands (no state changes).
    Step ComputeMoviePosition(double x) const;
    size_t GetFrameStackCount() const { return frameStack_.size(); }
    size_t GetFramePoolCount() const { return framePool_.size(); }
    // The textures the frames' pictures are uploaded into.
    size_t GetFrameTextureCount() const;
    bool HasPendingRequest() const { return frameServer_.HasRequest(); }
    // Whether the layer's picture is seen only in its preview: a layer above covers it in every
    // zone of the outputs. A movie seen only there whose decodes fall behind its position (over a
    // second, at least half the frames show a picture more than two frames old) is then played
    // forwards from its key pictures alone, one request per key picture, leaving the cores to
    // the layers that are seen; it plays every picture again once it is seen, or is restarted.
    void SetPreviewOnly(bool previewOnly);
    bool IsPreviewOnly() const { return previewOnly_; }
    bool IsPlayingKeyPicturesOnly() const { return keyPicturesOnly_; }

private:
    MoviePlayer* player() const; // the source as a movie or Flash movie, else null
    bool isSeekableMovie() const;
    void prepareForTime(double time, bool predict);
    // Asks for the frame one display period ahead, unless a request is on its way.
    void predict();
    // Drops the frames the wanted time (player's time base) has passed, as long as a newer one is
    // there to show: the last frame stays until another takes its place. True when any went.
    bool dropPassedFrames(double wanted);
    // The last frame of the stack is a frame duration behind the wanted time (player's time
    // base): it is still shown, but no longer counts as a frame decoded ahead.
    bool lastFramePassed(double wanted) const;
    SCFrame* allocateFrame();
    // Frames that are never blended show one at a time: they can share one texture.
    bool wantsSharedTexture() const;
    // A frame of a shared texture waits in the player's frame for its upload: the player must not
    // be asked to fill that frame again before.
    bool pictureAwaitsUpload() const;
    // Uploads the player's frame into the shared texture as the picture of `frame`.
    void fillSharedTexture(SCFrame& frame);
    void freeFrame(SCFrame* frame);
    void finishPendingRequest();
    void emptyStack();
    void freePool();
    // Takes the frame of a finished request into the stack; waits for it only when `wait` and
    // the stack is empty (nothing decoded to show).
    void takeCompletedRequest(bool wait = true);
    void choosePicture(const RenderTargetProperties& properties);
    void blendFrames(SCFrame& first, SCFrame& second, float factor, const RenderTargetProperties& properties);
    // Controller seconds into the player's time base and back.
    double toPlayerTime(double time) const;
    double fromPlayerTime(double time) const;
    bool forward() const { return direction_ * speed_ > 0.0f; }
    void startSource(VisualSource& source, bool synchronous);
    void stopSource(VisualSource& source);
    void reportException(const char* line) const;
    // Asks the player for `frame` at `time`, for key pictures only while the movie plays them, and
    // with `notAfter` for the newest picture not after the time rather than the nearest.
    bool askFor(MoviePlayer& movie, SCFrame& frame, double& time, bool notAfter = false);
    // At a trigger: how far the newest frame decoded lies behind the wanted time (player's time
    // base), over a window of triggers.
    void noteLag(double wanted);
    void forgetLag();

    std::wstring name_ = L"SourceController";
    GPU::Renderer* renderer_ = nullptr; // not owned
    VisualSource* source_ = nullptr;    // not owned
    double duration_ = 0.0;
    double firstStart_ = 0.0;
    double loopStart_ = 0.0;
    double loopEnd_ = 0.0;
    float speed_ = 1.0f;
    bool paused_ = false;
    int loopingMode_ = LM_Loop;
    FrameServer frameServer_;
    bool staleRequest_ = false; // the pending request was made before a jump
    double position_ = 0.0;
    double displayPeriod_ = 0.0;
    bool refreshKnown_ = false;              // the display reported its rate
    double framePeriod_ = 0.0;               // smoothed time between triggers; 0 until measured
    std::array<double, 16> recentPeriods_{}; // the last times between triggers, in a ring
    size_t recentPeriodCount_ = 0;
    long waits_ = 0;
    bool finished_ = false;
    bool frozen_ = false;
    int playOnceMode_ = 0;
    int direction_ = 0;
    bool blending_ = false;
    bool endPassed_ = false;
    boost::intrusive_ptr<GPU::RenderTarget2D> blendTarget_;
    GPU::Texture2D* texture_ = nullptr;
    GPUSurface* surfaceA_ = nullptr; // owned
    ZelBitmap* bitmap_ = nullptr;
    GPUSurface* surfaceB_ = nullptr; // owned; below GPU level 2
    int frameStackSize_ = 2;
    std::deque<SCFrame*> frameStack_; // in play order; frames of the pool
    std::vector<SCFrame*> framePool_; // owned
    // The pool's frames share one player frame and this texture: a frame's picture is uploaded
    // when it comes to the front of the stack, not when it arrives.
    bool poolSharesTexture_ = false;
    bool poolMadeToShare_ = false; // sharing was wanted when the pool's first frame was made
    BitmapUpload sharedUpload_;
    const SCFrame* sharedTextureFrame_ = nullptr; // whose picture the shared texture holds
    double chosenPosition_ = -1.0; // where the picture choosePicture took stands (player's time base)
    double shownPosition_ = -1.0;  // the same for the picture resolved before
    bool newPicture_ = false;
    double lastTriggerTime_ = -1.0;
    double lastRequestTime_ = -1.0;
    int timingSource_ = TS_AudioSync;
    bool previewOnly_ = false;
    bool keyPicturesOnly_ = false;
    double lagWindowStart_ = -1.0; // trigger time the window of lag counts began, -1 for none
    int lagTriggers_ = 0;
    int laggedTriggers_ = 0;
    // Playing key pictures only: no newer key picture is asked for before this position (player's
    // time base); -1 for none.
    double keyHoldUntil_ = -1.0;
};
