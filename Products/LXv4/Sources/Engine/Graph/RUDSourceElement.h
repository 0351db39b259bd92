#pragma once

#include "Graph/FPSCounter.h"
#include "Graph/RUDElement.h"
#include "Graph/ScratchWheelControl.h"

class SourceController;
class VisualSource;
struct RenderLayerEngine;

// The first element of a layer: turns the layer's playback controls (speed, scratch, playback
// mode, loop, loop position, time-code offset, trigger, pause) into commands for the source
// controller that plays the layer's visual source, sets the source's volume from the layer's
// transparency, deck and crossfader, and asks the controller to advance. The picture is resolved
// when the output pin is read, at the render layer's size; a finished play-once movie is reported
// to the live layer. In time-code mode it replaces the frame time that the later children of the
// layer see. Engine thread only.
class RUDSourceElement : public RUDElement
{
public:
    RUDSourceElement(Layer& layer, RenderLayerEngine** renderLayer);
    ~RUDSourceElement() override;

    bool Init(GraphInitParams& params) override;
    void Close() override;
    bool Start(double& time) override;
    void Stop() override;
    void BeforeFrame(double& time) override;
    void ProcessFrame() override;
    // Chooses the frame's picture (once a frame; ProcessFrame does it when nothing asked before),
    // so that the graph knows before drawing whether any layer shows a new one.
    void ResolvePicture();
    void AfterFrame() override;

    RUDSharedBitmapPin* GetPin() const { return out_; }
    RUDSharedBitmapPin* GetPinOut() const { return out_; }
    VisualSource* GetSource() const;
    SourceController* GetController() const { return controller_; }
    bool IsIdle() const { return idle_; }
    double GetLastTime() const { return lastTime_; }

    // Whether a fullscreen output is active (its timing source then applies); set by the engine.
    static void SetFullscreen(bool fullscreen);
    static bool IsFullscreen();

private:
    // Where the movie plays this frame: its mode, speed, loop in seconds and, in time-code mode,
    // the position the code asks for.
    struct Playback
    {
        int mode = 0;
        float speed = 0.0f;
        double loopStart = 0.0, loopEnd = 0.0;
        double position = 0.0; // the loop's start, or the time code's place in the loop
        double target = 0.0;   // the time code's smoothed time
        double tolerance = 0.01;
    };
    // How a playback mode moves through the loop, which says where a restart begins.
    enum class Run
    {
        Forward,
        Backward,
        Still,
        TimeCode,
        Random
    };
    static Run RunOf(int mode);

    void setSource(VisualSource* source, bool* restarted);
    // The frame's steps, in order: speed, loop, time code, restart, mode, the layer's values.
    void perFrame(double& time, VisualSource* source, bool retrigger);
    float playSpeed(double now);
    void setLoop(Playback& playback);
    void followTimeCode(Playback& playback, double& time);
    void restartAt(const Playback& playback);
    void passLayerValues(VisualSource& source);
    void applyMode(int mode, float speed, double loopStart, double loopEnd, double position, double target,
                   double tolerance, double time);
    void updateVolume();
    void report() const;

    RUDSharedBitmapPin* out_;
    bool restarted_ = false;
    FPSCounter sourceTiming_;
    FPSCounter secondCounter_;
    int lastMode_ = -1;
    double lastTime_ = 0.0;
    double lastGraphTime_ = 0.0; // the graph's own time of the previous frame
    double lastRandomJump_ = 0.0;
    bool idle_ = true;
    bool resolved_ = false;
    SourceController* controller_ = nullptr; // shared through the controller service
    float lastLoopPosition_ = 0.0f;
    ScratchWheelControl scratch_;
    RenderLayerEngine** renderLayer_;
};
