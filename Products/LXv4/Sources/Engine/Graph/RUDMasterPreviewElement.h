#pragma once

#include "Graph/Base/GraphElement.h"
#include "Graph/RUDSharedBitmapPin.h"

// Chooses between a layer's deck A and deck B mixes by the master section's preview deck; with
// the master channel selected it leaves its output as it was. Engine thread only.
class RUDMasterPreviewSwitcherElement : public GraphElement
{
public:
    RUDMasterPreviewSwitcherElement();
    bool Init(GraphInitParams& params) override;
    void Close() override { ClosePins(); }
    bool Start(double&) override { return true; }
    void Stop() override {}
    void BeforeFrame(double&) override {}
    void ProcessFrame() override;
    void AfterFrame() override {}

    RUDSharedBitmapPin* GetPinInA() const { return inA_; }
    RUDSharedBitmapPin* GetPinInB() const { return inB_; }
    RUDSharedBitmapPin* GetPinOut() const { return out_; }

private:
    RUDSharedBitmapPin* inA_;
    RUDSharedBitmapPin* inB_;
    RUDSharedBitmapPin* out_;
};

// The layer's master preview: its final output (input A), or in mixer mode with a deck selected
// for the preview, the switcher's choice (input B). Terminal; the main graph reads its output
// after the frame. Engine thread only.
class RUDMasterPreviewElement : public GraphElement
{
public:
    RUDMasterPreviewElement();
    bool Init(GraphInitParams& params) override;
    void Close() override { ClosePins(); }
    bool Start(double&) override { return true; }
    void Stop() override {}
    void BeforeFrame(double&) override {}
    void ProcessFrame() override;
    void AfterFrame() override {}
    bool IsTerminal() override { return true; }

    RUDSharedBitmapPin* GetPinInA() const { return inA_; }
    RUDSharedBitmapPin* GetPinInB() const { return inB_; }
    RUDSharedBitmapPin* GetPinOut() const { return out_; }

private:
    RUDSharedBitmapPin* inA_;
    RUDSharedBitmapPin* inB_;
    RUDSharedBitmapPin* out_;
};
